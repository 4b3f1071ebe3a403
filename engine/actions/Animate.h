// The frame animation action: plays an Animation on a sprite.
//
// Its duration is frames x delay x loops. The first frame is shown when the action
// starts; frame k of a loop from k x delay after the loop's start; the last step
// shows the last frame. When the animation
// restores the original frame, the sprite gets back the frame it had at the start
// when the action stops (at its end, or when it is stopped or its node cleaned up).
// In a repeat, every cycle starts from the first frame. On a node that is not a
// sprite it does nothing (after an engine assertion line at start).
#pragma once

#include "actions/ActionInterval.h"

namespace vantor {

class Animation;
class SpriteFrame;
class Sprite;

class Animate : public ActionInterval {
public:
    /// Null for a null animation.
    static Animate* create(Animation* animation);

    Animation* getAnimation() const { return animation_.get(); }

    Animate* clone() const override;
    /// The frames in reverse order.
    Animate* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    ~Animate() override;

protected:
    Animate();
    bool initWithAnimation(Animation* animation);

private:
    RefPtr<Animation> animation_;
    RefPtr<SpriteFrame> originalFrame_;
    Sprite* sprite_ = nullptr;
    long shownIndex_ = -1;  // frame step last shown (loop x frames + frame)
};

} // namespace vantor
