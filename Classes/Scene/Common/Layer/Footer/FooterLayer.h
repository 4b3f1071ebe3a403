// The five-button tab bar along the bottom of the town scene and of the town category map,
// and the host of every full-screen content opened over them.
//
// Buttons, left to right (each opens one content, added to the footer with its z and tag):
//   0 present box (z 1, tag 1)   1 notifications (z 4, tag 4)   2 dress-up (z 2, tag 2)
//   3 gacha (z 3, tag 3)         4 main menu (z 6, tag 5)
// A button acts when a touch begins on it: when the owner's may-touch callback says no, or
// a coin purchase is under way (PurchaseLayer::isAnyPurchaseInFlight), it only plays
// "init/SE/ng.mp3"; otherwise "init/SE/button.mp3" plays and its handler runs,
// which closes the content the button opened when that is open, and else closes every
// content and opens its own. So the bar (z 8 and 9) stays usable over an open screen, and
// a second press on the same button shows the town again.
//
// Contents are the footer's children, told apart by tag; tags 7 (the bar back) and 8 (the
// buttons) are the bar itself, and every other child counts as a content: besides the tab
// screens, the talk drawer's stamp picker (tag 10) and upload panel (tag 11) at z 10000
// (see createFlgFooterContents), the news page (no tag, z 1000001) and the stamp shop that
// the menu's banner opens (no tag, z 10).
//
// Server data: on entry the footer asks for its data ("user/get_footer_data.php?"); the bar
// and its buttons are built only when that reply arrives, with "new" badges on the gacha
// button (seen list "no", footer data "gacha") and the menu button ("info_id", footer data
// "info_list"). On entry and every 10 s after it asks "user/check_new_notification.php?"
// + "&time=" + the stored "last_access_time_notification_list"; a reply whose "new_flg"
// is true puts the "notification" badge on the notification button (once). The badge goes
// only when the notification list is opened from its button, which also stores the time
// (epoch seconds, decimal) that later checks send. Both requests are resent until they
// succeed, and are withdrawn when the footer leaves the scene.
//
// Other screens find the footer by its node name "FooterLayer". Main thread only.
#pragma once

#include <functional>
#include <string>

#include "2d/Layer.h"
#include "base/Ref.h"
#include "input/EventListener.h"
#include "json11.hpp"

class NewMarkSprite;

namespace vantor {
class Button;
class Node;
}

class FooterLayer : public vantor::Layer {
public:
    using CanTouchCallback = std::function<bool()>;
    using AvatarChangedCallback = std::function<void(std::string)>;
    using ChangeCoinCountCallback = std::function<void()>;

    /// The bar's own children.
    static constexpr int kBarBackTag = 7;
    static constexpr int kButtonTag = 8;
    static constexpr int kBarBackZ = 8;
    static constexpr int kButtonZ = 9;
    /// The y of the bar while hidden by hideFooter.
    static constexpr float kHiddenY = -1000.f;
    /// The contents of the five buttons (tag and z).
    static constexpr int kPresentListTag = 1, kPresentListZ = 1;
    static constexpr int kChangeAvatarTag = 2, kChangeAvatarZ = 2;
    static constexpr int kGachaTag = 3, kGachaZ = 3;
    static constexpr int kNotificationTag = 4, kNotificationZ = 4;
    static constexpr int kMenuTag = 5, kMenuZ = 6;
    /// The talk drawer's panels, which it adds itself after createFlgFooterContents.
    static constexpr int kStampPickerTag = 10, kUploadPanelTag = 11, kDrawerPanelZ = 10000;
    /// The news page (no tag).
    static constexpr int kNewsPageZ = 1000001;
    /// Seconds between two new-notification checks.
    static constexpr float kCheckInterval = 10.0f;

    /// A new autoreleased footer; null when init fails. menuParent (not owned) is handed
    /// to the main menu and the gacha.
    static FooterLayer* create(CanTouchCallback canTouch, AvatarChangedCallback onAvatarChanged,
                               ChangeCoinCountCallback onChangeCoinCount, vantor::Node* menuParent);

    ~FooterLayer() override;
    virtual bool init(CanTouchCallback canTouch, AvatarChangedCallback onAvatarChanged,
                      ChangeCoinCountCallback onChangeCoinCount, vantor::Node* menuParent);
    void onEnter() override;
    void onExit() override;
    /// The footer's own listener claims nothing: every touch goes on to what lies below.
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchCancelled(vantor::Touch* touch, vantor::Event* event) override;

    /// The 10 s schedule: checkNewNotificationRequest.
    void onUpdate(float dt);

    /// For a caller that opens its own content with tag: closes every content and returns
    /// true when that content was not open (the caller then adds it), false when this call
    /// has just closed it.
    bool createFlgFooterContents(int tag);
    /// The footer's child with tag, or null.
    vantor::Node* getFooterContents(int tag);
    /// True when the footer has a child with tag.
    bool isAlreadyOpenMine(int tag);
    /// Removes every child whose tag is neither 7 nor 8.
    void removeAllFooterContents();
    /// Runs a content's handler directly (no may-touch question, no sound): "notice" the
    /// news page, "present", "notice2" the notification list, "change_avatar", "gacha",
    /// "menu". Any other name does nothing.
    void openFooterContents(const std::string& name);
    /// Move the bar back and the buttons to y = -1000, or back to y = 0; contents stay.
    void hideFooter();
    void showFooter();
    /// Hides the menu button's badge, when there is one.
    void menuNewMarkSpriteClose();
    /// A copy of the footer data's "info_list".
    json11::Json getInfoData();

    void getFooterData();
    void getFooterDataCallback(const std::string& text);
    void createFooters();
    void checkNewNotificationRequest();
    void checkNewNotificationRequestCallback(const std::string& text);

    void onTouchPresentListButton();
    void onTouchNotificationButton();
    void onTouchChangeAvatarButton();
    void onTouchGachaButton();
    void onTouchMenuButton();
    void onTouchNewsButton();

    // --- What was built (tests and neighbours) ---
    const json11::Json& getFooterDataValue() const { return _footer_data; }
    NewMarkSprite* getInfoNewMark() const { return _info_new_mark.get(); }
    NewMarkSprite* getGachaNewMark() const { return _gacha_new_mark.get(); }
    NewMarkSprite* getNotificationNewMark() const { return _notification_new_mark.get(); }
    vantor::Button* getNotificationButton() const { return _notification_button.get(); }

protected:
    FooterLayer() = default;

private:
    /// The bar's buttons, left to right.
    enum ButtonIndex { PRESENT = 0, NOTIFICATION, CHANGE_AVATAR, GACHA, MENU, BUTTON_COUNT };

    void initEventListener();
    vantor::Button* createButton(int index, float& x);
    void onPressButton(int index);
    /// Closes the content with tag when it is open (true), else closes every content (false).
    bool closeIfOpen(int tag);
    void addContent(vantor::Node* content, int z, int tag);
    NewMarkSprite* addNewMark(vantor::Button* button, const std::string& key, const json11::Json& list);
    void moveBar(float y);
    static void playEffect(const char* path);

    CanTouchCallback _can_touch;
    AvatarChangedCallback _on_avatar_changed;
    ChangeCoinCountCallback _on_change_coin_count;
    vantor::WeakRef<vantor::Node> _menu_parent;  // not owned
    vantor::RefPtr<vantor::EventListenerTouchOneByOne> _touch_listener;
    json11::Json _footer_data;
    // The badges live on the buttons (their children); the footer only points at them.
    vantor::WeakRef<NewMarkSprite> _info_new_mark;
    vantor::WeakRef<NewMarkSprite> _gacha_new_mark;
    vantor::WeakRef<NewMarkSprite> _notification_new_mark;
    vantor::WeakRef<vantor::Button> _notification_button;
};
