// The main menu: the panel that the footer's menu button opens over the town scenes, under
// a title bar reading "メニュー". It shows the player's profile card (thumbnail, name and
// coins from "user/get_profile_simple.php?a=a"; the card appears when the reply does), a
// grid of eight buttons and two banners:
//   owned items    UserItemListLayer         on the menu, z 11, tag 8
//   block list     NgUserListLayer           on the menu, z 8, tag 5
//   settings       SoundConfigurePopupLayer  on the menu, z 7, tag 4
//   transfer       ModelchangeLayer(parent)  on the menu, z 10, tag 7
//   profile card   ProfilePopupLayer(own id) on the menu, z 9, tag 6
//   inquiry, news, help, terms   WebViewLoadLayer on the parent node, z 1000001, tag 9
//   stamp banner   StampShopLayer on the footer (z 10, no tag), and the menu closes
//   gacha banner   the footer's gacha, which closes the menu with the other contents
// A screen the menu already shows (tags 4 to 8) is not opened a second time. The news
// button carries the "info_id" badge from the footer's news list; opening the news marks
// them seen and hides the footer's badge too.
//
// The menu swallows every touch while open; a tap ending on the backdrop closes it, as
// does the title bar's return button. Leaving the scene withdraws the profile request,
// so a late reply changes nothing. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "2d/Layer.h"
#include "base/Ref.h"
#include "input/EventListener.h"
#include "json11.hpp"

class FooterLayer;
class NewMarkSprite;

namespace vantor {
class Menu;
class Node;
class Sprite;
}

class MenuLayer : public vantor::Layer {
public:
    /// Tags and z-orders of the menu's own children.
    static constexpr int kBackTag = 0, kBackZ = 0;
    static constexpr int kProfileZ = 1, kProfileInnerZ = 2;
    static constexpr int kBannerTag = 1, kBannerZ = 3;
    static constexpr int kGridTag = 1, kGridZ = 4;
    static constexpr int kHeaderTag = 2, kHeaderZ = 5;
    /// The screens it opens on itself.
    static constexpr int kSoundConfigureTag = 4, kSoundConfigureZ = 7;
    static constexpr int kNgUserListTag = 5, kNgUserListZ = 8;
    static constexpr int kProfileTag = 6, kProfilePopupZ = 9;
    static constexpr int kModelChangeTag = 7, kModelChangeZ = 10;
    static constexpr int kUserItemListTag = 8, kUserItemListZ = 11;
    /// The web pages, on the parent node.
    static constexpr int kWebPageTag = 9, kWebPageZ = 1000001;
    /// The stamp shop, on the footer.
    static constexpr int kStampShopZ = 10;

    /// A new autoreleased menu; null when init fails. Neither node is owned.
    static MenuLayer* create(vantor::Node* parent, FooterLayer* footer);

    ~MenuLayer() override;
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchCancelled(vantor::Touch* touch, vantor::Event* event) override;
    virtual bool init(vantor::Node* parent, FooterLayer* footer);

    /// True when the menu has a child with tag.
    bool isAlreadyOpenMine(int tag);

    void onTouchUserItemListMenuItem(vantor::Ref* sender);
    void onTouchNgConfigureMenuItem(vantor::Ref* sender);
    void onTouchSoundConfigureMenuItem(vantor::Ref* sender);
    void onTouchModelChangeMenuItem(vantor::Ref* sender);
    void onTouchInquiryMenuItem(vantor::Ref* sender);
    void onTouchNewsMenuItem(vantor::Ref* sender);
    void onTouchHelpMenuItem(vantor::Ref* sender);
    void onTouchAgreementMenuItem(vantor::Ref* sender);
    void onTouchProfileMenuItem(vantor::Ref* sender);
    void onTouchStampBannerMenuItem(vantor::Ref* sender);
    void onTouchGachaBannerMenuItem(vantor::Ref* sender);

    void getProfileRequest();
    void getProfileCallback(const std::string& text);
    void createUserProfile(const json11::Json& json);
    void createMenuList();
    void createBannerList();
    void createBack();
    void createHeader();
    void initEventListener();

    /// The news button's badge (null until the grid is built).
    NewMarkSprite* getNewsNewMark() const { return _news_new_mark.get(); }

protected:
    MenuLayer() = default;

private:
    /// A one-item menu of picture at position; the grid's items also take it as their
    /// disabled picture.
    vantor::Menu* createImageButton(const std::string& picture, const vantor::Vec2& position, bool withDisabled,
                                    void (MenuLayer::*handler)(vantor::Ref*));
    void openWebPage(const std::string& path, const std::string& title);
    /// Plays the button sound and adds screen at z, tag, unless a child with tag is there.
    void openChildScreen(const char* handler, int tag, int z, const std::function<vantor::Node*()>& make);
    static void playButtonSound();

    vantor::RefPtr<vantor::EventListenerTouchOneByOne> _touch_listener;
    vantor::WeakRef<vantor::Node> _parent;   // not owned
    vantor::WeakRef<FooterLayer> _footer;    // not owned
    vantor::WeakRef<NewMarkSprite> _news_new_mark;  // a child of the news button
};
