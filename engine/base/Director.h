// The director: the one per process object that owns the running scene, the scheduler,
// the action manager, the window metrics and the frame loop.
//
// One frame, mainLoop(dt), in this order:
//   1. a pending scene switch is applied (replaceScene never switches inside the
//      caller's stack);
//   2. the main-thread hand-over queue is drained (HTTP replies, socket events, Java results);
//   3. timers: per-frame updates, then interval timers;
//   4. actions;
//   5. frame steps (animation players register here with addFrameStep);
//   6. the draw traversal: Renderer::beginFrame(), visit of the running scene (a
//      transition visits its scenes), Renderer::endFrame();
//   7. post-draw hooks (render-texture saves and screen captures register here);
//   8. the autorelease pool drains.
// Work of phases 1 and 2 counts as arrived between frames: timers and actions it starts
// are stepped from phase 3 / 4 of the same frame. See Scheduler.h and Action.h.
//
// Scenes: runWithScene starts the first scene at once (entry, then
// onEnterTransitionDidFinish). replaceScene takes effect at the start of the next frame:
// the old scene exits, is cleaned up and released, the new one enters and then gets
// onEnterTransitionDidFinish. Through a TransitionFade the new scene enters when the
// fade starts, the old one keeps running until the fade ends; at the start of the frame
// after the fade's time has run out the old scene exits and is cleaned up, and the new
// scene gets onEnterTransitionDidFinish and becomes the running scene. A later
// replaceScene before the switch wins over an earlier one.
//
// Window metrics: design resolution 720x1280 with the fixed-height policy: the window
// is 1280 high and frame width x 1280 / frame height wide; the visible size is the
// window size and the visible origin (0, 0).
//
// resetInstance() tears the director down (scenes exit and are released, timers and
// actions dropped) so every test starts from a fresh one.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "math/Math.h"

namespace vantor {

class ActionManager;
class EventDispatcher;
class GLView;
class Scene;
class Scheduler;

enum class ResolutionPolicy {
    /// The design height fills the frame height; the width follows the frame's aspect.
    FIXED_HEIGHT,
};

class Director {
public:
    static Director* getInstance();
    /// Tears down the instance (see the header comment); the next getInstance() makes a new one.
    static void resetInstance();
    /// True while an instance exists.
    static bool hasInstance();

    // --- Scenes ---
    /// Starts the first scene at once. With a scene already running it replaces it.
    void runWithScene(Scene* scene);
    /// Replaces the running scene at the start of the next frame (a TransitionFade
    /// wrapping the new scene fades to it).
    void replaceScene(Scene* scene);
    /// The running scene (a transition while one runs).
    Scene* getRunningScene() const;
    /// True while a transition is the running scene.
    bool isInTransition() const;

    // --- Frame loop ---
    /// Runs one frame of dt seconds (see the header comment). Does nothing while the
    /// animation is stopped.
    void mainLoop(float dt);
    /// Test helper: runs frames of frameDt until seconds have passed; the last frame is
    /// shortened to land on seconds exactly. Returns the number of frames run.
    int advance(float seconds, float frameDt = 1.f / 60.f);
    /// Frames run so far.
    uint64_t getTotalFrames() const { return totalFrames_; }
    /// dt of the frame running or last run.
    float getDeltaTime() const { return deltaTime_; }

    void setAnimationInterval(float interval) { animationInterval_ = interval; }
    float getAnimationInterval() const { return animationInterval_; }
    /// While stopped the host steps no frames (and mainLoop does nothing).
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }

    void setDisplayStats(bool display) { displayStats_ = display; }
    bool isDisplayStats() const { return displayStats_; }

    /// Steps run with dt in the frame-step phase, in the order they were added. Adding
    /// under a key that is already present replaces that step in place.
    void addFrameStep(const void* key, std::function<void(float)> step);
    void removeFrameStep(const void* key);
    /// Hooks run after the draw traversal, in the order they were added; same key rules.
    void addPostDrawHook(const void* key, std::function<void()> hook);
    void removePostDrawHook(const void* key);

    // --- Caches ---
    /// Callbacks run by purgeCachedData (the texture and sprite-frame caches drop what
    /// no live node uses); same key rules.
    void addPurgeCachedDataHook(const void* key, std::function<void()> hook);
    void removePurgeCachedDataHook(const void* key);
    void purgeCachedData();

    // --- GL view and window metrics ---
    void setOpenGLView(GLView* view) { glView_ = view; }
    GLView* getOpenGLView() const { return glView_; }

    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return designSize_; }
    /// The frame (screen) size in pixels; set by the host and tests.
    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return frameSize_; }
    /// The window size in design units.
    const Size& getWinSize() const { return winSize_; }
    Size getVisibleSize() const { return winSize_; }
    Vec2 getVisibleOrigin() const { return Vec2::ZERO; }

    // --- Model-view matrix stack (the draw traversal keeps the drawing node's transform on top) ---
    void pushModelViewMatrix();
    void loadModelViewMatrix(const Mat4& matrix);
    void popModelViewMatrix();
    const Mat4& getModelViewMatrix() const { return modelView_.back(); }
    size_t getModelViewDepth() const { return modelView_.size(); }

    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    /// Touch dispatch (see input/EventDispatcher.h).
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_.get(); }

    ~Director();

private:
    Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    void applyPendingScene();
    void shutdown();
    void updateWinSize();

    template <class F>
    struct Hook {
        const void* key;
        F fn;
        bool removed = false;
    };
    template <class F>
    static void addHook(std::vector<std::shared_ptr<Hook<F>>>& list, const void* key, F fn);
    template <class F>
    static void removeHook(std::vector<std::shared_ptr<Hook<F>>>& list, const void* key);

    Scene* runningScene_ = nullptr;  // retained
    Scene* nextScene_ = nullptr;     // retained
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> eventDispatcher_;
    GLView* glView_ = nullptr;

    float animationInterval_ = 1.f / 60.f;
    bool animating_ = true;
    bool displayStats_ = false;
    uint64_t totalFrames_ = 0;
    float deltaTime_ = 0.f;

    Size designSize_{720.f, 1280.f};
    Size frameSize_{720.f, 1280.f};
    Size winSize_{720.f, 1280.f};

    std::vector<Mat4> modelView_{Mat4()};
    std::vector<std::shared_ptr<Hook<std::function<void(float)>>>> frameSteps_;
    std::vector<std::shared_ptr<Hook<std::function<void()>>>> postDrawHooks_;
    std::vector<std::shared_ptr<Hook<std::function<void()>>>> purgeHooks_;
};

} // namespace vantor
