/*
 * Drives the program frame by frame and owns the scene that is shown. Scene changes are parked in
 * nextScene_ and carried out at the start of mainLoop(), which then runs timers, actions, frame
 * steps, drawing and post-draw hooks before it drains the autorelease pool. The director holds one
 * count on each of runningScene_ and nextScene_, and applying a switch moves the pending count
 * over. Hook lists are copied before they are run, with a shared removed flag, so callbacks may
 * add or remove hooks while a phase is under way.
 */
#include "base/Director.h"

#include <algorithm>

#include "2d/Camera.h"
#include "2d/Scene.h"
#include "2d/Transition.h"
#include "actions/ActionManager.h"
#include "base/Log.h"
#include "base/MainThreadQueue.h"
#include "base/Ref.h"
#include "base/Scheduler.h"
#include "base/ThreadCheck.h"
#include "input/EventDispatcher.h"
#include "renderer/Renderer.h"

namespace vantor {
namespace {
Director* g_director = nullptr;
} // namespace

Director* Director::getInstance() {
    if (!g_director) g_director = new Director();
    return g_director;
}

bool Director::hasInstance() { return g_director != nullptr; }

void Director::resetInstance() {
    if (!g_director) return;
    // g_director stays set through the shutdown and the drain, so exit code that calls
    // getInstance() gets this director and does not create a second one.
    g_director->shutdown();
    // Nodes waiting in the pool die now, while the director they were made under still exists.
    AutoreleasePool::instance().drain();
    delete g_director;
    g_director = nullptr;
    Camera::setVisitingCamera(nullptr);
}

Director::Director()
    : scheduler_(new Scheduler()), actionManager_(new ActionManager()), eventDispatcher_(new EventDispatcher()) {}

Director::~Director() = default;

void Director::shutdown() {
    // A pending scene was not entered by the director, so it is only released, without onExit() or
    // cleanup().
    if (nextScene_) {
        Scene* next = nextScene_;
        nextScene_ = nullptr;
        next->release();
    }
    if (runningScene_) {
        Scene* old = runningScene_;
        // Cleared before the exit callbacks run, so during them getRunningScene() returns null.
        runningScene_ = nullptr;
        if (old->isRunning()) old->onExit();
        old->cleanup();
        old->release();
    }
    actionManager_->removeAllActions();
    scheduler_->unscheduleAll();
    eventDispatcher_->removeAllEventListeners();
    frameSteps_.clear();
    postDrawHooks_.clear();
    purgeHooks_.clear();
}

// --- Scenes ---

void Director::runWithScene(Scene* scene) {
    if (!assertLog(scene != nullptr, "Director::runWithScene: scene must not be null")) return;
    if (runningScene_ || nextScene_) {
        assertLog(false, "Director::runWithScene: a scene is already running; replacing it");
        replaceScene(scene);
        return;
    }
    scene->retain();
    runningScene_ = scene;
    scene->onEnter();
    // A transition gets no finish call here; its incoming scene gets one when it is promoted.
    // onEnter() runs scene code, so the pointer is checked again before going on.
    if (!dynamic_cast<TransitionScene*>(scene) && runningScene_ == scene) scene->onEnterTransitionDidFinish();
}

void Director::replaceScene(Scene* scene) {
    checkMainThread("Director::replaceScene");
    if (!assertLog(scene != nullptr, "Director::replaceScene: scene must not be null")) return;
    // Asking again for the pending scene must not add a second count, since only one is given
    // back.
    if (scene == nextScene_) return;
    scene->retain();
    if (nextScene_) nextScene_->release();
    nextScene_ = scene;
}

Scene* Director::getRunningScene() const { return runningScene_; }

bool Director::isInTransition() const { return dynamic_cast<TransitionScene*>(runningScene_) != nullptr; }

void Director::applyPendingScene() {
    if (!nextScene_) return;
    Scene* next = nextScene_;  // its count moves to runningScene_
    nextScene_ = nullptr;
    Scene* old = runningScene_;
    // The running scene was requested again: it carries on untouched and the extra count from
    // replaceScene() is dropped.
    if (next == old) {
        next->release();
        return;
    }
    auto* oldTransition = dynamic_cast<TransitionScene*>(old);
    auto* nextTransition = dynamic_cast<TransitionScene*>(next);

    // Only a request for the transition's own, already entered scene counts as promotion; any
    // other request takes the general path below.
    if (oldTransition && oldTransition->getInScene() == next && next->isRunning()) {
        // The fade's time ran out: its incoming scene becomes the running scene.
        runningScene_ = next;
        oldTransition->setPromotingInScene();
        oldTransition->onExit();
        oldTransition->cleanup();
        next->onEnterTransitionDidFinish();
        // next survives this release because it holds the count taken in replaceScene().
        oldTransition->release();
        return;
    }

    // A fade requested during another fade does not come here; the old transition is then exited
    // like a plain scene.
    if (nextTransition && old && !oldTransition) {
        // A fade starts: the old scene keeps running inside it until the fade ends.
        nextTransition->adoptOutScene(old);
        runningScene_ = next;
        next->onEnter();
        // Gives up the director's count only after the transition has adopted the scene. The
        // finish call is left to the promotion case above.
        old->release();
        return;
    }

    if (old) {
        if (old->isRunning()) old->onExit();
        old->cleanup();
    }
    runningScene_ = next;
    next->onEnter();
    if (!nextTransition && runningScene_ == next) next->onEnterTransitionDidFinish();
    // Released last, so the old scene still exists while the new one enters.
    if (old) old->release();
}

// --- Frame loop ---

void Director::mainLoop(float dt) {
    checkMainThread("Director::mainLoop");
    if (!animating_) return;
    ++totalFrames_;
    deltaTime_ = dt;

    applyPendingScene();
    MainThreadQueue::instance().drain();

    // Both frame marks are set before either update, so an action started by a timer in this frame
    // gets its first step in the next one.
    scheduler_->beginFrame();
    actionManager_->beginFrame();
    scheduler_->update(dt);
    actionManager_->update(dt);

    // Steps added during this loop are not in the copy and first run next frame; one removed by an
    // earlier step is skipped through its flag.
    auto steps = frameSteps_;
    for (auto& s : steps)
        if (!s->removed) s->fn(dt);

    Renderer& renderer = Renderer::instance();
    renderer.beginFrame();
    if (runningScene_) {
        // Holds the scene for the whole visit, even if the director's own count is released
        // meanwhile.
        RefPtr<Scene> hold(runningScene_);
        hold->visit(&renderer, Mat4(), 0);
    }
    renderer.endFrame();

    auto hooks = postDrawHooks_;
    for (auto& h : hooks)
        if (!h->removed) h->fn();

    AutoreleasePool::instance().drain();
}

int Director::advance(float seconds, float frameDt) {
    if (!assertLog(frameDt > 0.f, "Director::advance: frameDt must be positive")) return 0;
    int frames = 0;
    double remaining = seconds;
    // A remainder below a thousandth of a frame is rounding, not a frame.
    while (remaining > frameDt * 1e-3) {
        // advance(0.05, 0.02) runs 0.02, 0.02 and 0.01, so 3 frames. A remainder just short of
        // frameDt is rounded up to a full frame, which avoids a tiny extra one.
        float dt = remaining + frameDt * 1e-3 >= frameDt ? frameDt : static_cast<float>(remaining);
        mainLoop(dt);
        remaining -= dt;
        ++frames;
    }
    return frames;
}

template <class F>
void Director::addHook(std::vector<std::shared_ptr<Hook<F>>>& list, const void* key, F fn) {
    for (auto& h : list)
        if (h->key == key && !h->removed) {
            // The Hook object is shared with any copy being run, so a replaced function takes
            // effect there at once and keeps its place in the order.
            h->fn = std::move(fn);
            return;
        }
    auto h = std::make_shared<Hook<F>>();
    h->key = key;
    h->fn = std::move(fn);
    list.push_back(h);
}

template <class F>
void Director::removeHook(std::vector<std::shared_ptr<Hook<F>>>& list, const void* key) {
    // Marked before erasing, because a running phase may still hold this hook in its copy of the
    // list.
    for (auto& h : list)
        if (h->key == key) h->removed = true;
    list.erase(std::remove_if(list.begin(), list.end(), [](const std::shared_ptr<Hook<F>>& h) { return h->removed; }),
               list.end());
}

void Director::addFrameStep(const void* key, std::function<void(float)> step) {
    // An empty function is ignored, so the loops can call fn unchecked; a step already under that
    // key stays.
    if (step) addHook(frameSteps_, key, std::move(step));
}

void Director::removeFrameStep(const void* key) { removeHook(frameSteps_, key); }

void Director::addPostDrawHook(const void* key, std::function<void()> hook) {
    if (hook) addHook(postDrawHooks_, key, std::move(hook));
}

void Director::removePostDrawHook(const void* key) { removeHook(postDrawHooks_, key); }

void Director::addPurgeCachedDataHook(const void* key, std::function<void()> hook) {
    if (hook) addHook(purgeHooks_, key, std::move(hook));
}

void Director::removePurgeCachedDataHook(const void* key) { removeHook(purgeHooks_, key); }

void Director::purgeCachedData() {
    auto hooks = purgeHooks_;
    for (auto& h : hooks)
        if (!h->removed) h->fn();
}

// --- Window metrics ---

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy) {
    if (!assertLog(width > 0.f && height > 0.f, "Director::setDesignResolutionSize: size must be positive")) return;
    designSize_ = Size(width, height);
    updateWinSize();
}

void Director::setFrameSize(float width, float height) {
    if (!assertLog(width > 0.f && height > 0.f, "Director::setFrameSize: size must be positive")) return;
    frameSize_ = Size(width, height);
    updateWinSize();
}

// A 1080x2160 frame with design height 1280 gives a width of 1080 * 1280 / 2160 = 640. Both
// setters refuse sizes that are not positive, which keeps the division valid.
void Director::updateWinSize() {
    // Fixed height: the design height fills the frame; the width follows the aspect.
    winSize_ = Size(frameSize_.width * designSize_.height / frameSize_.height, designSize_.height);
}

// --- Model-view stack ---

void Director::pushModelViewMatrix() { modelView_.push_back(modelView_.back()); }

void Director::loadModelViewMatrix(const Mat4& matrix) { modelView_.back() = matrix; }

void Director::popModelViewMatrix() {
    // The bottom matrix is never popped, so back() is valid for the push, load and get calls.
    if (!assertLog(modelView_.size() > 1, "Director::popModelViewMatrix: the stack is empty")) return;
    modelView_.pop_back();
}

} // namespace vantor
