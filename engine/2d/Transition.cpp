/*
 * Runs two scenes inside a third one for a set time. Entering starts the incoming scene, update
 * counts the time and asks the director for the final switch, and visit draws one of the two
 * scenes depending on the half reached. The director must set promoting_ before the transition
 * exits, because onExit and cleanup otherwise take the incoming scene down too.
 */
#include "2d/Transition.h"

#include <algorithm>

#include "actions/Action.h"
#include "base/Director.h"
#include "base/Log.h"

namespace vantor {

TransitionScene::~TransitionScene() = default;

bool TransitionScene::initWithDuration(float duration, Scene* scene) {
    if (!assertLog(scene != nullptr, "a transition needs a scene to go to")) return false;
    if (!Scene::init()) return false;
    // A negative duration becomes 0, which shows the incoming scene at once and finishes in the
    // first update.
    duration_ = std::max(0.f, duration);
    inScene_.reset(scene);
    return true;
}

bool TransitionScene::isInSceneShown() const { return elapsed_ * 2.0 + kActionTimeEpsilon >= duration_; }

void TransitionScene::onEnter() {
    Scene::onEnter();
    scheduleUpdate();
    if (inScene_ && !inScene_->isRunning()) inScene_->onEnter();
}

void TransitionScene::onExit() {
    Scene::onExit();
    if (outScene_ && outScene_->isRunning()) outScene_->onExit();
    // A promoted scene goes on running after the transition, so it must not be exited here; if
    // something else replaces the transition, both scenes have to exit.
    if (!promoting_ && inScene_ && inScene_->isRunning()) inScene_->onExit();
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    if (outScene_) outScene_->cleanup();
    if (!promoting_ && inScene_) inScene_->cleanup();
}

void TransitionScene::update(float dt) {
    // The switch happens later than the request, so further updates must not request it again.
    if (finished_) return;
    // Capped at the duration: with 1 second and steps of 0.4 the time goes 0.4, 0.8, 1.0.
    elapsed_ = std::min<double>(duration_, elapsed_ + dt);
    if (elapsed_ + kActionTimeEpsilon >= duration_) {
        finished_ = true;
        unscheduleUpdate();
        Director::getInstance()->replaceScene(inScene_.get());
    }
}

void TransitionScene::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!isVisible()) return;
    Scene::visit(renderer, parentTransform, parentFlags);
    Scene* shown = isInSceneShown() ? inScene_.get() : outScene_.get();
    if (shown) shown->visit(renderer, parentTransform, parentFlags);
}

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    auto* t = new TransitionFade();
    return autoreleaseIfInit(t, t->initWithDuration(duration, scene, color));
}

bool TransitionFade::initWithDuration(float duration, Scene* scene, const Color3B& color) {
    if (!TransitionScene::initWithDuration(duration, scene)) return false;
    color_ = color;
    return true;
}

uint8_t TransitionFade::getFadeOpacity() const {
    float d = getDuration();
    // Avoids dividing by a zero half below.
    if (d <= 0.f) return 0;
    float half = d / 2.f;
    float e = getElapsed();
    // For 1 second, 0.25 gives 0.25 / 0.5 = 0.5 and 0.75 gives the same on the way down; both are
    // cut to 127, and the middle gives 255.
    float cover = e < half ? e / half : std::max(0.f, (d - e) / half);
    return static_cast<uint8_t>(std::min(1.f, cover) * 255.f);
}

} // namespace vantor
