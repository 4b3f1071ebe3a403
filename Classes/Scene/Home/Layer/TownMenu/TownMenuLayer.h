// The launcher at the right edge of the town screen (the town scene's child z 3, tag
// 18): a strip "init/Main/TownMenuLayer/bk_launcher.png" that slides in from the right
// (closed at (786, 640), open at (656, 640), 0.15 s) when its tab is tapped and back when
// it is tapped again. It holds, top to bottom, the screenshot button (the capture keeps
// the town layer and its children visible), the motion button, which opens the motion
// picker on the town scene (z 6, tag 6), and the channel button, which opens the channel
// list (z 3, tag 11), each one at a time, with the stored channel number over the channel
// button (tag 1).
//
// Main thread only.
#pragma once

#include "2d/Layer.h"
#include "Tools/QelVector.h"
#include "math/Math.h"

namespace vantor {
class EventListenerTouchOneByOne;
class Sprite;
}
class TownScene;

class TownMenuLayer : public vantor::Layer {
public:
    enum OpenType : int { kOpen = 0, kClosed = 1 };
    static constexpr int kChannelListTag = 11, kChannelListZ = 3;
    static constexpr int kMotionTag = 6, kMotionZ = 6;
    static constexpr int kChannelLabelTag = 1;
    static constexpr int kClosedTabTag = 2, kOpenTabTag = 3;
    static constexpr float kMoveDuration = 0.15f;

    static TownMenuLayer* create(TownScene* scene);
    virtual bool init(TownScene* scene);
    void onEnter() override;
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchCancelled(vantor::Touch* touch, vantor::Event* event) override;

    void initEventListener();
    void createBg();
    void createOpenButton();
    void createMenuButton();
    vantor::Node* createMotionButton();
    vantor::Node* createChannelListButton();
    /// Shows the stored "channel_no" over the channel button.
    void setChannelNo();
    void changeMenuMove();
    void menuMove(const vantor::Vec2& target, OpenType state);

    vantor::Sprite* getStrip() const { return _strip; }
    OpenType getOpenType() const { return _open_type; }
    bool isMoving() const { return _moving; }

protected:
    TownMenuLayer() = default;

private:
    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
    QelVector<vantor::Vec2> _button_positions;
    float _button_spacing = 130.f;
    float _button_x = 67.f;
    vantor::Vec2 _open_position{656.f, 640.f};
    vantor::Vec2 _closed_position{786.f, 640.f};
    TownScene* _scene = nullptr;
    vantor::Sprite* _strip = nullptr;
    bool _moving = false;
    OpenType _open_type = kClosed;
};
