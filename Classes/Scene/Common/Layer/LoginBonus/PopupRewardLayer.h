// The reward-get popup (node name "PopupRewardLayer"): a dim over the screen, a light turning slowly behind the reward's
// picture, a 620x250 message frame with a centred text and an OK button. The login-bonus
// day grid builds it closed and opens it with the "bonus_get" animation once today's
// stamp has landed; the town shows a cleared event's reward with it at once.
//
//   auto* popup = PopupRewardLayer::create();
//   popup->setPopup(image, "イベントクリア報酬GET!!\n「" + name + "」を手に入れました", onOk, false, 27);
//   parent->addChild(popup, 1000000);
//
// Layout (design space): the dim (z 1) and the content layer (z 2) on the popup; in the
// content the light at (360, 640) z 2, the frame at (360, 205) z 3, the picture at
// (360, 640), the text at (360, 250) and the OK menu at (360, 170), all z 4. The
// "bonus_get" player of the login bonus sits on the popup itself at (360, 895), z 3.
//
// Closed, content and dim are at scale 0. Opening turns the light 180 degrees every 5.5 s
// for as long as the popup lives, grows the content to full size in 0.1 s and sets the
// dim to scale 10 at once. OK fades the popup node for 0.15 s (its children do not take
// its opacity, so the content stays in view), runs onOk and removes the popup; later
// taps on OK are ignored, so onOk runs once. The popup plays no sound.
//
// From onEnter on the popup swallows every touch, open or closed; its OK menu, a child,
// still gets its tap. The caller adds it where it wants it; it never adds itself.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "2d/Layer.h"

namespace vantor {
class EventListenerTouchOneByOne;
class Label;
class Menu;
class Sprite;
}
namespace ss {
class Player;
}

class PopupRewardLayer : public vantor::Layer {
public:
    static constexpr const char* kLightPicture = "init/LoginBonus/animation/light.png";
    static constexpr const char* kShadowPicture = "init/Common/back_shadow50.png";
    static constexpr const char* kFramePicture = "init/Common/popup_620_250.png";
    static constexpr const char* kOkPicture = "init/Common/bt_ok.png";
    static constexpr const char* kBonusGetData = "init/LoginBonus/animation/bonus_get.ssbp";
    static constexpr const char* kBonusGetAnimation = "bonus_get/anime_1";
    /// Seconds for each half turn of the light.
    static constexpr float kLightHalfTurn = 5.5f;
    static constexpr float kOpenDuration = 0.1f;
    static constexpr float kCloseDuration = 0.15f;

    VANTOR_CREATE_FUNC(PopupRewardLayer)
    ~PopupRewardLayer() override;
    void onEnter() override;
    bool init() override;
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchCancelled(vantor::Touch* touch, vantor::Event* event) override;

    void initEventListener();
    /// Builds the popup; message may hold line breaks and onOk may be empty. Without
    /// loginBonus it opens at once (startAction); with it it stays closed until
    /// startActionLoginBonus. A picture that does not load leaves its place empty.
    void setPopup(const std::string& imagePath, const std::string& message, const std::function<void()>& onOk,
                  bool loginBonus, float fontSize);
    /// Opens the popup.
    void startAction();
    /// Opens the popup and plays "bonus_get" once above it.
    void startActionLoginBonus();

    /// What setPopup was given.
    const std::string& getMessage() const { return _message; }
    const std::string& getImagePath() const { return _image_path; }

    // --- for the owners' tests ---
    vantor::Layer* getContentLayer() const { return _content_layer; }
    vantor::Sprite* getLight() const { return _light; }
    vantor::Sprite* getShadow() const { return _shadow; }
    vantor::Label* getMessageLabel() const { return _message_label; }
    vantor::Menu* getOkMenu() const { return _ok_menu; }
    ss::Player* getBonusGetPlayer() const { return _bonus_get_player; }

protected:
    PopupRewardLayer() = default;

private:
    void close(const std::function<void()>& onOk);

    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
    // Children of the popup (or of its content); the tree owns them.
    vantor::Layer* _content_layer = nullptr;
    vantor::Sprite* _light = nullptr;
    vantor::Sprite* _shadow = nullptr;
    vantor::Label* _message_label = nullptr;
    vantor::Menu* _ok_menu = nullptr;
    ss::Player* _bonus_get_player = nullptr;
    std::string _message;
    std::string _image_path;
    bool _closing = false;
};
