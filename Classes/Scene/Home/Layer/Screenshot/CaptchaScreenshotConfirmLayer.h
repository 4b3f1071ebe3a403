// The window over the town after a capture of the camera button (CaptchaScreenshotButton):
// a shade, the capture on a white card that shrinks and rises into the upper half, and the
// share window with the four share buttons and the cancel button.
//
// Children, with z-order and tag: the shade (0, 0: black, opacity 128), the card (1, 1:
// white, the capture flipped with a 10 point margin; from (360, 640) it scales to 0.63 and
// moves to (360, 800) in 0.5 s, both easing out exponentially), the frame
// "init/Common/Share/fl_700_346.png" (3, 3) at (360, 200). On the frame (z 4, tag 4), at
// height 188: other apps at x 170, Facebook 290, Twitter 410, LINE 530, each sharing the
// text "メッセージ", the game's web site address (AppSettings::getWebSiteUrl) and the capture
// file, Facebook and Twitter for the town event "screenshot_posting"; the cancel button
// "init/Common/bt_cancel.png" at (frame width / 2, 80).
//
// Sharing leaves the window open. Cancel (a touch that ends at most 30 points from where it
// began): "タッチ", "init/SE/button.mp3", TownLayer::checkEventClear (a share has marked a
// "screenshot_posting" event cleared: the town reports it now) and the window goes. Every
// other touch is swallowed, so nothing below it can be reached while it is open.
//
// The capture button adds it to the town layer's parent (the town scene) at z 10000. The
// window is built at each entry into the scene. Main thread only.
#pragma once

#include <string>

#include "2d/Layer.h"
#include "base/Ref.h"

namespace vantor {
class Texture2D;
class Sprite;
} // namespace vantor

class TownLayer;

class CaptchaScreenshotConfirmLayer : public vantor::Layer {
public:
    static constexpr int kBackgroundTag = 0;
    static constexpr int kCardTag = 1;
    static constexpr int kFrameTag = 3;
    static constexpr int kButtonTag = 4;
    static constexpr const char* kEventType = "screenshot_posting";
    static constexpr const char* kMessage = "メッセージ";
    static constexpr float kMargin = 10.f;

    /// Null (after logging "target is null") when the texture is null.
    static CaptchaScreenshotConfirmLayer* create(vantor::Texture2D* texture, std::string path, TownLayer* townLayer);
    virtual bool init(vantor::Texture2D* texture, std::string path, TownLayer* townLayer);
    /// The touch listener that swallows every touch.
    void initEventListener();
    void setup(vantor::Texture2D* texture, const std::string& path, TownLayer* townLayer);
    void createBackground();
    void createScreenshotSprite(vantor::Texture2D* texture);
    void createShareButtonWindow(const std::string& path);

    vantor::Sprite* getCard() const;
    vantor::Sprite* getFrame() const;
    /// The frame's cancel button (null before the window is built).
    vantor::Node* getCancelButton() const { return _cancel_button; }

protected:
    CaptchaScreenshotConfirmLayer() = default;

private:
    TownLayer* townLayer = nullptr;
    vantor::Node* _cancel_button = nullptr;  // child of the frame
};
