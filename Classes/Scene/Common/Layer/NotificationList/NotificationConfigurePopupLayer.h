// The switches of the push notices about the player's posts: one pair (on, off) for
// comments and one for likes, opened by the notification list's settings button at z 7,
// tag 6. Each value is an int in the key-value store, 0 on and 1 off ("notification_flg_comment",
// "notification_flg_like"; a missing key reads 0, so both are on until switched off).
//
// Children: the shade "init/Common/back_shadow50.png" at scale 10 (z 0, tag 0) and the frame
// "init/Notification/bk_setting.png" at (360, 640) (z 1, tag 1), which grows from 0 to 1 in
// 0.1 s and holds the two labels and the four buttons (z 2). The current setting of a pair
// shows in colour, the other choice grey; only the grey one reacts, when a touch ends on
// it: the new value is stored first, the buttons are drawn again and
// "notification/set_notification_flg.php" carries both values to the server (resent until
// it succeeds; its reply changes nothing). The stored value is never rolled back, and the
// request outlives the popup. A touch that ends outside the frame closes the popup; one
// that ends elsewhere on the frame does nothing. The popup swallows every touch.
//
// Main thread only.
#pragma once

#include <string>

#include "2d/Layer.h"
#include "base/Ref.h"
#include "input/EventListener.h"

namespace vantor {
class Sprite;
}

class NotificationConfigurePopupLayer : public vantor::Layer {
public:
    static constexpr const char* kCommentKey = "notification_flg_comment";
    static constexpr const char* kLikeKey = "notification_flg_like";
    static constexpr int kShadeTag = 0, kFrameTag = 1;
    /// Frame coordinates of the rows and the two button columns.
    static constexpr float kCommentY = 207.f, kLikeY = 97.f, kOnX = 371.f, kOffX = 546.f, kLabelX = 54.f;

    /// A new autoreleased popup; null when init fails.
    VANTOR_CREATE_FUNC(NotificationConfigurePopupLayer)

    ~NotificationConfigurePopupLayer() override;
    void onEnter() override;
    bool init() override;
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;

    void setPopup();
    /// Reads both values from the store again and replaces the four buttons.
    void setupButton();
    void setNotificationFlgRequest();
    void setNotificationFlgCallback(std::string text);

    vantor::Sprite* getFrame() const { return _frame; }
    int getCommentFlg() const { return _comment_flg; }
    int getLikeFlg() const { return _like_flg; }
    vantor::Sprite* getCommentOnButton() const { return _comment_on_button; }
    vantor::Sprite* getCommentOffButton() const { return _comment_off_button; }
    vantor::Sprite* getLikeOnButton() const { return _like_on_button; }
    vantor::Sprite* getLikeOffButton() const { return _like_off_button; }

protected:
    NotificationConfigurePopupLayer() = default;

private:
    vantor::Sprite* makeButton(bool on, int flg, float y);

    vantor::RefPtr<vantor::EventListenerTouchOneByOne> _touch_listener;
    vantor::Sprite* _frame = nullptr;  // a child
    int _comment_flg = 0;
    int _like_flg = 0;
    // Children of the frame.
    vantor::Sprite* _comment_on_button = nullptr;
    vantor::Sprite* _comment_off_button = nullptr;
    vantor::Sprite* _like_on_button = nullptr;
    vantor::Sprite* _like_off_button = nullptr;
};
