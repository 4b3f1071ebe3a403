// The card in the middle of the profile popup, on the frame "init/Common/popup_720_750.png"
// (w x h = its size). Children, each at z = tag:
//   10  title bar "init/Profile/popup_title_bar.png", anchor (0.5, 1) at (w/2, h)
//   11  title label (data "title_name"), Helvetica 30, white with a black outline, at (w/2, h - 40)
//   12  close button "init/Common/bt_close.png" at (w - 40, h - 20): acts when the touch
//       ends less than 50 points from where it began
//   13  background picture (data "back_image") at (w/2, 405); left out when it loads nothing
//   14  comment balloon "init/Profile/comment_back.png": a 475-wide label inside a nine-slice
//       519 wide, bottom edge at y 530 (scale 0.85), growing upwards, its tail hanging below
//   15-23 the action buttons the data makes visible ("button_data_" + kind, "is_visible"),
//       see kButtons in the source; buttons of one place lie on each other, higher tag in front
// The title bar and close button come when the card enters the scene; setProfileData fills
// (and on a reload replaces) the rest. Taps go to the ten callbacks its owner sets; the
// text callbacks get the button's "message". The friend-request button disables itself
// before its callback, so two taps send one request. The card swallows every touch.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "2d/Sprite.h"
#include "base/Ref.h"
#include "json11.hpp"

namespace vantor {
class Button;
class NineSliceSprite;
}

class ProfilePopupSprite : public vantor::Sprite {
public:
    using Callback = std::function<void()>;
    using TextCallback = std::function<void(std::string)>;

    enum Tag : int {
        TAG_TITLE_BAR = 10,
        TAG_TITLE = 11,
        TAG_CLOSE = 12,
        TAG_BACK_IMAGE = 13,
        TAG_BALLOON = 14,
        TAG_NG_REGIST = 15,
        TAG_NG_UNREGIST = 16,
        TAG_TALK = 17,
        TAG_TALK_INVALID = 18,
        TAG_PROFILE_CHANGE = 19,
        TAG_APPLICATION = 20,
        TAG_APPLICATION_INVALID = 21,
        TAG_APPLICATION_CANCEL = 22,
        TAG_FRIEND_REMOVE = 23,
    };
    static constexpr const char* kFrame = "init/Common/popup_720_750.png";
    static constexpr float kCloseMoveLimit = 50.f;
    static constexpr float kBalloonBottom = 530.f;
    static constexpr float kCommentWidth = 475.f;

    VANTOR_CREATE_FUNC(ProfilePopupSprite)
    bool init() override;

    void initEventListener();
    void setup();
    void setProfileData(json11::Json data);
    void createPopupUserInfo(json11::Json data);
    void createStaticNodes();
    void createButtons(json11::Json data);
    /// A balloon sized to the comment (the caller adds it).
    vantor::NineSliceSprite* createMarkupBalloon(std::string text);

    virtual Callback getOnTouchClose() const { return _on_close; }
    virtual void setOnTouchClose(Callback c) { _on_close = std::move(c); }
    virtual TextCallback getOnTouchNgUnregist() const { return _on_ng_unregist; }
    virtual void setOnTouchNgUnregist(TextCallback c) { _on_ng_unregist = std::move(c); }
    virtual TextCallback getOnTouchNgRegist() const { return _on_ng_regist; }
    virtual void setOnTouchNgRegist(TextCallback c) { _on_ng_regist = std::move(c); }
    virtual Callback getOnTouchTalk() const { return _on_talk; }
    virtual void setOnTouchTalk(Callback c) { _on_talk = std::move(c); }
    virtual TextCallback getOnTouchTalkInvalid() const { return _on_talk_invalid; }
    virtual void setOnTouchTalkInvalid(TextCallback c) { _on_talk_invalid = std::move(c); }
    virtual Callback getOnTouchProfileChange() const { return _on_profile_change; }
    virtual void setOnTouchProfileChange(Callback c) { _on_profile_change = std::move(c); }
    virtual Callback getOnTouchApplication() const { return _on_application; }
    virtual void setOnTouchApplication(Callback c) { _on_application = std::move(c); }
    virtual TextCallback getOnTouchApplicationInvalid() const { return _on_application_invalid; }
    virtual void setOnTouchApplicationInvalid(TextCallback c) { _on_application_invalid = std::move(c); }
    virtual Callback getOnTouchApplicationCancel() const { return _on_application_cancel; }
    virtual void setOnTouchApplicationCancel(Callback c) { _on_application_cancel = std::move(c); }
    virtual Callback getOnTouchFriendRemove() const { return _on_friend_remove; }
    virtual void setOnTouchFriendRemove(Callback c) { _on_friend_remove = std::move(c); }

    /// The request-cancel and friend-remove buttons while the card shows them, else null.
    vantor::Button* getApplicationCancelButton() const { return _application_cancel_button.get(); }
    vantor::Button* getFriendRemoveButton() const { return _friend_remove_button.get(); }

protected:
    ProfilePopupSprite() = default;

private:
    vantor::WeakRef<vantor::Button> _application_cancel_button;
    vantor::WeakRef<vantor::Button> _friend_remove_button;
    Callback _on_close;
    TextCallback _on_ng_unregist;
    TextCallback _on_ng_regist;
    Callback _on_talk;
    TextCallback _on_talk_invalid;
    Callback _on_profile_change;
    Callback _on_application;
    TextCallback _on_application_invalid;
    Callback _on_application_cancel;
    Callback _on_friend_remove;
};
