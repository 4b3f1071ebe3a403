// Scene transitions: a transition is a scene that shows the outgoing scene and then the
// incoming one over its duration, and then hands over to the incoming scene.
//
// Director::replaceScene(TransitionFade::create(1.0f, next)) fades: when the switch is
// applied the transition becomes the running scene, takes the old scene as its outgoing
// scene (which keeps running and is drawn for the first half) and makes the new scene
// enter (drawn for the second half). Its time counts from the frame of the switch;
// when the duration has run out it asks the director to make the new scene the running
// one, which happens at the start of the next frame: the old scene exits and is
// cleaned up, the new scene gets onEnterTransitionDidFinish.
//
// The fade colour's cover is readable (getFadeOpacity: 0 -> 255 over the first half,
// 255 -> 0 over the second); the overlay itself is not drawn.
#pragma once

#include "2d/Scene.h"

namespace vantor {

class TransitionScene : public Scene {
public:
    Scene* getInScene() const { return inScene_.get(); }
    Scene* getOutScene() const { return outScene_.get(); }
    float getDuration() const { return duration_; }
    /// Time counted so far, 0 .. duration.
    float getElapsed() const { return static_cast<float>(elapsed_); }
    /// True once the duration has run out (the hand-over is pending or done).
    bool isFinished() const { return finished_; }
    /// True while the incoming scene is the one drawn (second half).
    bool isInSceneShown() const;

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void update(float dt) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    ~TransitionScene() override;

protected:
    TransitionScene() = default;
    bool initWithDuration(float duration, Scene* scene);

private:
    friend class Director;
    /// The director hands over the scene that was running when the switch applied.
    void adoptOutScene(Scene* scene) { outScene_.reset(scene); }
    /// The director is promoting the incoming scene: exit and clean up only the outgoing one.
    void setPromotingInScene() { promoting_ = true; }

    RefPtr<Scene> inScene_;
    RefPtr<Scene> outScene_;
    float duration_ = 0.f;
    double elapsed_ = 0.0;
    bool finished_ = false;
    bool promoting_ = false;
};

/// Fades the outgoing scene to a colour (black by default), then the incoming one from it.
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color = Color3B::BLACK);

    const Color3B& getFadeColor() const { return color_; }
    /// The colour cover's opacity in the current frame.
    uint8_t getFadeOpacity() const;

protected:
    TransitionFade() = default;
    bool initWithDuration(float duration, Scene* scene, const Color3B& color);

private:
    Color3B color_ = Color3B::BLACK;
};

} // namespace vantor
