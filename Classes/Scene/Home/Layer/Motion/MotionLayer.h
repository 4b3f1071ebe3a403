// The motion picker over the town: a shade and eight motion buttons that fly out of one
// point, (640, 900), into a grid of two rows, x = 90 + 180 (i mod 4), y 1035 then 875:
//   "joy", "bow", "cheer", "bye" / "laugh", "angry", "surprised", "comedy"
// (pictures "init/Main/Motion/Buttons/bt_motion_<name>.png"). Lifting a finger over a
// button asks canTouch; when it says yes, onMotion gets the button's name, the button
// sound plays and the picker closes. A touch anywhere else closes it without a motion and
// is claimed, so the town below never sees it.
//
// Closing shrinks the buttons back into the gather point in 0.1 s (the shade stays) and
// then removes the layer from its parent; it runs once, and once it has begun no button
// chooses a motion any more, so one picker gives at most one motion.
//
// The town menu creates it and adds it to the town scene; the creator keeps no pointer
// to it. Children: the shade (z 0, no tag) and the buttons (z 0, tag 0). Main thread only.
#pragma once

#include <functional>
#include <string>

#include "2d/Layer.h"
#include "base/Ref.h"
#include "input/EventListener.h"

class MotionLayer : public vantor::Layer {
public:
    using CanTouchCallback = std::function<bool()>;
    using MotionCallback = std::function<void(std::string)>;

    static constexpr int kButtonTag = 0;
    static constexpr int kMotionCount = 8;
    /// The motion names, in button order.
    static const char* const kMotionNames[kMotionCount];

    /// Null when init fails.
    static MotionLayer* create(CanTouchCallback canTouch, MotionCallback onMotion);
    virtual bool init(CanTouchCallback canTouch, MotionCallback onMotion);
    void onEnter() override;

    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchCancelled(vantor::Touch* touch, vantor::Event* event) override;

    void initEventListener();
    void createMenuList();
    /// onMotion(name), then removeButtons.
    void onExecMotion(const std::string& name);
    /// Starts closing, once.
    void removeButtons();

    bool isClosing() const { return _closing; }
    const vantor::Vec2& getGatherPoint() const { return _gather_point; }

protected:
    MotionLayer() = default;

private:
    MotionCallback _on_motion;
    CanTouchCallback _can_touch;
    vantor::Vec2 _gather_point;
    vantor::RefPtr<vantor::EventListenerTouchOneByOne> _touch_listener;
    bool _closing = false;
};
