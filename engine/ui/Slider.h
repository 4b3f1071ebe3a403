// The slider widget: a bar, a progress bar over its left part and a ball, with a whole
// percent from 0 to 100.
//
// Layout: the content size is the bar picture's size; the progress bar shows the left
// percent of its picture from the bar's left edge; the ball's centre sits at
// (width x percent / 100, height / 2).
//
// Touch (the rules of Widget): the hit area is the bar's box and the ball's box. A claimed
// touch sends ON_SLIDEBALL_DOWN, then moves the ball to the finger; every move follows the
// finger; the percent is the finger's x across the bar, cut toward zero, kept in 0..100,
// and each change sends ON_PERCENTAGE_CHANGED. Lifting the finger sends ON_SLIDEBALL_UP
// (wherever it lifts); a cancelled touch ON_SLIDEBALL_CANCEL. The ball shows its pressed
// picture while the finger is down. setPercent from code sends nothing.
#pragma once

#include <functional>
#include <string>

#include "ui/Widget.h"

namespace vantor {

class Sprite;

class Slider : public Widget {
public:
    enum class EventType { ON_PERCENTAGE_CHANGED, ON_SLIDEBALL_DOWN, ON_SLIDEBALL_UP, ON_SLIDEBALL_CANCEL };
    using EventCallback = std::function<void(Ref* sender, EventType type)>;

    /// An empty slider; load its pictures with the load functions.
    static Slider* create();
    /// A bar and a ball picture.
    static Slider* create(const std::string& bar, const std::string& ball, TextureResType type = TextureResType::LOCAL);
    bool init() override;

    void loadBarTexture(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadProgressBarTexture(const std::string& name, TextureResType type = TextureResType::LOCAL);
    /// Normal, pressed and disabled ball pictures ("" = none).
    void loadSlidBallTextures(const std::string& normal, const std::string& pressed = std::string(),
                              const std::string& disabled = std::string(), TextureResType type = TextureResType::LOCAL);

    /// Kept in 0..100; sends nothing.
    void setPercent(int percent);
    int getPercent() const { return percent_; }
    void addEventListener(const EventCallback& callback) { eventCallback_ = callback; }

    bool hitTest(const Vec2& worldPoint) const override;

    Sprite* getBarSprite() const { return bar_; }
    Sprite* getProgressBarSprite() const { return progress_; }
    Sprite* getBallNormalSprite() const { return ballNormal_; }
    Sprite* getBallPressedSprite() const { return ballPressed_; }
    /// Where the ball's centre is, in the slider's own coordinates.
    Vec2 getBallPosition() const;

protected:
    Slider() = default;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void onPressStateChangedToNormal() override { showBall(false); }
    void onPressStateChangedToPressed() override { showBall(true); }
    void onPressStateChangedToDisabled() override { showBall(false); }

private:
    Sprite* load(Sprite* old, const std::string& name, TextureResType type, int z);
    void layout();
    void showBall(bool pressed);
    void sendEvent(EventType type);
    /// Follows the finger; sends ON_PERCENTAGE_CHANGED when the percent changed.
    void followFinger(const Vec2& worldPoint);

    Sprite* bar_ = nullptr;  // children
    Sprite* progress_ = nullptr;
    Sprite* ballNormal_ = nullptr;
    Sprite* ballPressed_ = nullptr;
    Sprite* ballDisabled_ = nullptr;
    Rect progressRect_;  // the progress picture's whole rectangle
    int percent_ = 0;
    EventCallback eventCallback_;
};

} // namespace vantor
