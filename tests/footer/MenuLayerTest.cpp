// The main menu: its layout, the profile card from its reply, the exact web pages and
// their titles, the screens it opens on itself at their z-orders and tags (once), the
// news badge, the banners, the ways it closes and a profile reply that comes too late.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Layer.h"
#include "2d/Menu.h"
#include "2d/Sprite.h"
#include "Common/HeaderData.h"
#include "Common/HeaderLayer.h"
#include "Common/NewMarkSprite.h"
#include "Common/SoundConfigurePopupLayer.h"
#include "Common/WebViewLoadLayer.h"
#include "FooterTestSupport.h"
#include "Scene/Common/Layer/Footer/FooterLayer.h"
#include "Scene/Common/Layer/Gacha/GachaBackLayer.h"
#include "Scene/Common/Layer/Menu/MenuLayer.h"
#include "Scene/Common/Layer/NgUserList/NgUserListLayer.h"
#include "Scene/Common/Layer/Profile/ProfilePopupLayer.h"
#include "Scene/Common/Layer/StampShop/StampShopLayer.h"
#include "Scene/Common/Layer/UserItemList/UserItemListLayer.h"
#include "Scene/Title/Layer/ModelChange/ModelchangeLayer.h"
#include "Tools/Utility.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "ui/WebView.h"

using footertest::FooterTest;
using vantor::Node;
using vantor::Vec2;

namespace {

// News lines only, so the news badges start visible with "11,12,13" pending.
const char* const kFooterData = R"({"info_list": {"0": {"info_id": "11"}, "1": {"info_id": "12"}, "2": {"info_id": "13"}}})";

// The grid, in the order it is built.
const Vec2 kGrid[] = {{180, 945}, {540, 945}, {120, 795}, {360, 795}, {600, 795}, {120, 645}, {360, 645}, {600, 645}};
// The values index both kGrid and the list from grid(), so the three have to keep the same order
// when a button is added or moved.
enum Grid { ITEMS, BLOCK, SETTINGS, TRANSFER, INQUIRY, NEWS, HELP, TERMS };

// Every test starts with the menu opened through a real footer, that footer's two requests
// answered and the menu's profile request in flight. The menu is a child of the footer and takes
// its own screens with it when it closes, while web pages are put on the host and outlive it.
class MenuLayerTest : public FooterTest {
public:
    void SetUp() override {
        FooterTest::SetUp();
        // The banners are downloaded pictures.
        for (const char* name : {"stamp_banner.png", "gacha_banner.png"}) {
            // Written before the menu opens, so the pictures are there when the banners are built.
            writeFile(writable() + "Resources/download/Profile/Banner/" + name, pngBytes(600, 150));
        }
        Utility::setSearchPath(Utility::getDownloadSavePath());

        host = vantor::Layer::create();
        scene->addChild(host);
        // What lies under the footer: it must not see the menu's touches.
        countTouches(host, touchesBelow);

        footer = FooterLayer::create([] { return true; }, nullptr, nullptr, host);
        host->addChild(footer, 15, 16);
        frame();
        // The calls come in a fixed order: footer data first, the check only after its reply. Both
        // have to be answered before the menu opens, because the queue sends one request at a time
        // and the profile request would otherwise wait.
        reply(0, kFooterData);  // the bar
        reply(1, R"({"new_flg": false})");
        openMenu();
    }

    // The footer treats a second opening by name as closing, so this may be called only while the
    // menu is closed. Otherwise the menu is gone and the assertion on it fails.
    void openMenu() {
        footer->openFooterContents("menu");
        menu = dynamic_cast<MenuLayer*>(footer->getFooterContents(FooterLayer::kMenuTag));
        ASSERT_NE(menu, nullptr);
        ASSERT_FALSE(http->last().answered);
        // The queue was idle, so the newest call is the profile request of this menu. Every
        // reopening gives a new index.
        profileCall = http->count() - 1;
    }
    std::string profileUrl() const { return std::string(kHost) + "user/get_profile_simple.php?a=a"; }
    /// The menu's children at z, in child order.
    std::vector<Node*> childrenAtZ(int z) const {
        std::vector<Node*> out;
        for (Node* child : menu->getChildren())
            if (child->getLocalZOrder() == z) out.push_back(child);
        return out;
    }
    /// The grid's menus, in the order built.
    std::vector<Node*> grid() const { return childrenAtZ(MenuLayer::kGridZ); }
    // Taps the position and not the node, so a button that is covered or out of place is noticed.
    void tapGrid(int i) { tap(kGrid[i]); }
    /// The web pages on the host.
    std::vector<WebViewLoadLayer*> pages() const {
        // Searches the host alone; a page put on the menu or the footer by mistake would not be
        // found.
        std::vector<WebViewLoadLayer*> out;
        for (Node* child : host->getChildren())
            if (auto* p = dynamic_cast<WebViewLoadLayer*>(child)) out.push_back(p);
        return out;
    }
    // The first label in the page's header, or an empty string when it has none.
    static std::string titleOf(WebViewLoadLayer* page) {
        for (Node* child : page->getHeader()->getChildren())
            if (auto* label = dynamic_cast<vantor::Label*>(child)) return label->getString();
        return "";
    }
    /// The first label child at (x, y).
    vantor::Label* labelAt(float x, float y) const {
        // Positions are compared exactly, which works because both sides come from the same whole
        // numbers.
        for (Node* child : menu->getChildren())
            if (auto* label = dynamic_cast<vantor::Label*>(child))
                if (label->getPosition() == Vec2(x, y)) return label;
        return nullptr;
    }

    vantor::Layer* host = nullptr;
    FooterLayer* footer = nullptr;
    MenuLayer* menu = nullptr;
    size_t profileCall = 0;
    // Raised by the touch counter on the host; it stays 0 as long as the menu swallows its
    // touches.
    int touchesBelow = 0;
};

TEST_F(MenuLayerTest, BuildsBackdropGridBannersAndTitleBar) {
    Node* back = menu->getChildByTag(MenuLayer::kBackTag);
    ASSERT_NE(dynamic_cast<vantor::Sprite*>(back), nullptr);
    EXPECT_EQ(back->getLocalZOrder(), 0);
    EXPECT_EQ(back->getPosition(), Vec2(360, 0));
    EXPECT_EQ(back->getAnchorPoint(), Vec2(0.5f, 0));

    const std::vector<Node*> buttons = grid();
    ASSERT_EQ(buttons.size(), 8u);
    for (size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(dynamic_cast<vantor::Menu*>(buttons[i]), nullptr);
        // All grid buttons share one tag, so they can be told apart only by their order or
        // position.
        EXPECT_EQ(buttons[i]->getTag(), MenuLayer::kGridTag);
        EXPECT_EQ(buttons[i]->getPosition(), kGrid[i]);
        // Each button is a menu of its own with a single item, not one menu holding eight.
        EXPECT_EQ(buttons[i]->getChildrenCount(), 1u);
    }

    const std::vector<Node*> banners = childrenAtZ(MenuLayer::kBannerZ);
    ASSERT_EQ(banners.size(), 2u);
    EXPECT_EQ(banners[0]->getPosition(), Vec2(360, 470));
    EXPECT_EQ(banners[1]->getPosition(), Vec2(360, 270));
    for (Node* b : banners) EXPECT_EQ(b->getTag(), MenuLayer::kBannerTag);

    auto* header = dynamic_cast<HeaderLayer*>(menu->getChildByTag(MenuLayer::kHeaderTag));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->getLocalZOrder(), MenuLayer::kHeaderZ);
    EXPECT_EQ(header->getHeaderData()->getTitle(), "メニュー");

    // The profile card waits for its reply.
    EXPECT_TRUE(childrenAtZ(MenuLayer::kProfileZ).empty());
    EXPECT_TRUE(childrenAtZ(MenuLayer::kProfileInnerZ).empty());
    EXPECT_EQ(http->call(profileCall).url, profileUrl());
    // This body has no leading "&", unlike the footer's requests, and the comparison is exact.
    EXPECT_EQ(http->call(profileCall).body, suffixed("user_master_id=12345"));
}

// Every reply gives a card, even one that cannot be read; fields that are missing or are not text
// become empty labels.
TEST_F(MenuLayerTest, ProfileCardShowsTheReplyAsItComes) {
    struct Case {
        const char* reply;
        const char* name;
        const char* coin;
    };
    const Case cases[] = {
        {R"({"user_name": "あおい", "coin": "1200"})", "あおい", "1200"},
        {R"({"user_name": "あおい", "coin": 1200})", "あおい", ""},  // a number is no text
        {"not json", "", ""},
    };
    // Each case gets a fresh menu, since the reply is delivered to the one that asked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        reply(profileCall, c.reply);
        ASSERT_EQ(childrenAtZ(MenuLayer::kProfileZ).size(), 1u);
        EXPECT_EQ(childrenAtZ(MenuLayer::kProfileZ)[0]->getPosition(), Vec2(360, 1095));

        vantor::Label* name = labelAt(137, 1100);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->getString(), c.name);
        EXPECT_EQ(name->getAnchorPoint(), Vec2(0, 0.5f));
        EXPECT_EQ(name->getTextColor(), vantor::Color4B(43, 43, 43, 255));
        EXPECT_EQ(name->getLocalZOrder(), MenuLayer::kProfileInnerZ);
        vantor::Label* coin = labelAt(164, 1060);
        ASSERT_NE(coin, nullptr);
        EXPECT_EQ(coin->getString(), c.coin);
        EXPECT_EQ(coin->getAnchorPoint(), Vec2(0, 0.5f));

        // The thumbnail asks for the player's own avatar.
        Node* thumbnail = nullptr;
        // The thumbnail shares its z-order with the labels and is recognised by its position.
        for (Node* child : childrenAtZ(MenuLayer::kProfileInnerZ))
            if (child->getPosition() == Vec2(70, 1086)) thumbnail = child;
        ASSERT_NE(thumbnail, nullptr);
        EXPECT_FLOAT_EQ(thumbnail->getScale(), 1.2f);
        // Only the part up to "r=" is compared; what follows is left open.
        const std::string compose = std::string(kHost) + "town/compose_avatar.php?user_master_id=12345&r=";
        EXPECT_EQ(http->last().url.compare(0, compose.size(), compose), 0) << http->last().url;
        // Answered to free the queue. Otherwise the next menu's profile request would wait behind
        // it, and openMenu() would take the wrong call for it.
        reply(http->count() - 1, "");

        // Removed without the footer, which then finds no open menu, so openMenu() opens one
        // instead of closing it.
        menu->removeFromParent();
        frame();
        openMenu();
    }
}

// The addresses are compared letter by letter because they differ in small ways: some begin with
// "?p=", others with "?&p=", and the inquiry page names its parameter user_id.
TEST_F(MenuLayerTest, WebPagesOpenOnTheParentNodeWithTheirExactAddresses) {
    struct Page {
        int button;
        const char* url;
        const char* title;
    };
    const Page table[] = {
        {HELP, "user/index.php?p=page__help&user_master_id=12345", "ヘルプ"},
        {NEWS, "user/index.php?p=page__info&user_master_id=12345", "お知らせ"},
        {TERMS, "user/index.php?&p=page__agreement&user_master_id=12345", "規約"},
        {INQUIRY, "user/index.php?&p=page__inquiry&user_id=12345", "お問い合わせ"},
    };
    for (const Page& p : table) {
        SCOPED_TRACE(p.title);
        clearSounds();
        tapGrid(p.button);
        ASSERT_EQ(pages().size(), 1u);
        WebViewLoadLayer* page = pages()[0];
        EXPECT_EQ(page->getTag(), MenuLayer::kWebPageTag);
        EXPECT_EQ(page->getLocalZOrder(), MenuLayer::kWebPageZ);
        EXPECT_EQ(sounds().front(), "button.mp3");
        // The web view and its first load come shortly after the page itself.
        advance(0.3f);
        ASSERT_NE(page->getWebView(), nullptr);
        EXPECT_EQ(page->getWebView()->getLoadRequests(), std::vector<std::string>{std::string(kHost) + p.url});
        EXPECT_EQ(titleOf(page), p.title);
        // The menu stays open under the page.
        EXPECT_EQ(menu->getParent(), footer);
        // Otherwise the page would stay over the grid and the next round would count two.
        page->removeFromParent();
    }

    // An empty stored id leaves the address ending in its "=".
    SaveData::saveString("user_master_id", "");
    tapGrid(INQUIRY);
    advance(0.3f);
    ASSERT_EQ(pages().size(), 1u);
    EXPECT_EQ(pages()[0]->getWebView()->getLoadRequests(),
              std::vector<std::string>{std::string(kHost) + "user/index.php?&p=page__inquiry&user_id="});
}

// Opens each child screen by a tap, then runs the same handler again to show that the open screen
// is kept and no second one is added.
TEST_F(MenuLayerTest, ChildScreensOpenOnceAtTheirZAndTag) {
    // The own-profile row taps the card, which exists only after this reply.
    reply(profileCall, R"({"user_name": "あおい", "coin": "5"})");
    struct Row {
        const char* name;
        std::function<void()> tapIt;
        // Calls the handler directly, so the second attempt reaches it even if the open screen
        // covers the button.
        std::function<void()> callAgain;
        int tag;
        int z;
        std::function<bool(Node*)> is;
    };
    MenuLayer* m = menu;
    const Row rows[] = {
        {"items", [this] { tapGrid(ITEMS); }, [m] { m->onTouchUserItemListMenuItem(nullptr); }, 8, 11,
         [](Node* n) { return dynamic_cast<UserItemListLayer*>(n) != nullptr; }},
        {"block list", [this] { tapGrid(BLOCK); }, [m] { m->onTouchNgConfigureMenuItem(nullptr); }, 5, 8,
         [](Node* n) { return dynamic_cast<NgUserListLayer*>(n) != nullptr; }},
        {"settings", [this] { tapGrid(SETTINGS); }, [m] { m->onTouchSoundConfigureMenuItem(nullptr); }, 4, 7,
         [](Node* n) { return dynamic_cast<SoundConfigurePopupLayer*>(n) != nullptr; }},
        {"own profile", [this] { tap(Vec2(360, 1095)); }, [m] { m->onTouchProfileMenuItem(nullptr); }, 6, 9,
         [](Node* n) {
             // The popup has to be given the stored account id, "12345", as a number.
             auto* p = dynamic_cast<ProfilePopupLayer*>(n);
             return p != nullptr && p->getToUserMasterId() == 12345;
         }},
        // Last: the transfer screen's code request keeps the loading overlay over the scene.
        {"transfer", [this] { tapGrid(TRANSFER); }, [m] { m->onTouchModelChangeMenuItem(nullptr); }, 7, 10,
         [this](Node* n) {
             // The transfer screen works on the host, the node the footer was created with, and
             // not on the menu it lies on.
             auto* t = dynamic_cast<ModelchangeLayer*>(n);
             return t != nullptr && t->getParentNode() == host;
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        clearSounds();
        r.tapIt();
        Node* screen = menu->getChildByTag(r.tag);
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(r.is(screen));
        EXPECT_EQ(screen->getLocalZOrder(), r.z);
        EXPECT_TRUE(menu->isAlreadyOpenMine(r.tag));
        ASSERT_FALSE(sounds().empty());
        EXPECT_EQ(sounds().front(), "button.mp3");

        clearSounds();
        // Counted with the screen already open, so one more child would mean a duplicate.
        const size_t children = menu->getChildrenCount();
        r.callAgain();
        EXPECT_EQ(menu->getChildrenCount(), children);
        EXPECT_EQ(menu->getChildByTag(r.tag), screen);
        // Silence shows that the handler stops at the already-open test before it plays its sound.
        EXPECT_TRUE(sounds().empty());
        // Clears the grid for the next tap.
        menu->removeChild(screen);
    }
}

// The menu and the footer each have a news badge for the same ids. Opening the news from the menu
// has to hide both at once, without waiting for new footer data.
TEST_F(MenuLayerTest, NewsMarksTheNewsSeenOnBothBadges) {
    NewMarkSprite* badge = menu->getNewsNewMark();
    ASSERT_NE(badge, nullptr);
    // The badge's parent is the menu item, and the item's parent is the grid entry.
    EXPECT_EQ(badge->getParent()->getParent(), grid()[NEWS]);  // on the news button's item
    EXPECT_EQ(badge->getPosition(), Vec2(154, 116));
    EXPECT_EQ(badge->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_TRUE(badge->isVisible());
    ASSERT_TRUE(footer->getInfoNewMark()->isVisible());

    tapGrid(NEWS);
    EXPECT_FALSE(badge->isVisible());
    EXPECT_FALSE(footer->getInfoNewMark()->isVisible());
    EXPECT_EQ(SaveData::loadString("info_id"), "11,12,13");

    // Reopened: nothing is new.
    for (WebViewLoadLayer* page : pages()) page->removeFromParent();
    footer->openFooterContents("menu");  // closes
    openMenu();
    ASSERT_NE(menu->getNewsNewMark(), nullptr);
    // The badge is still created, but hidden: the saved "11,12,13" covers every id in the footer's
    // data, which has not changed.
    EXPECT_FALSE(menu->getNewsNewMark()->isVisible());
}

TEST_F(MenuLayerTest, BannersOpenTheStampShopOnTheFooterAndTheGacha) {
    // The banner's tap takes the menu out of the footer. This reference keeps it alive so that its
    // parent can still be read; after each reopening it has to be set to the new menu.
    vantor::RefPtr<MenuLayer> keep(menu);
    clearSounds();
    tap(Vec2(360, 470));
    EXPECT_EQ(menu->getParent(), nullptr);
    StampShopLayer* shop = nullptr;
    // Searched by type, because the shop carries no tag.
    for (Node* child : footer->getChildren())
        if (auto* s = dynamic_cast<StampShopLayer*>(child)) shop = s;
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->getLocalZOrder(), MenuLayer::kStampShopZ);
    EXPECT_EQ(shop->getTag(), Node::INVALID_TAG);
    // The stamp banner plays nothing, unlike the grid buttons.
    EXPECT_TRUE(sounds().empty());

    shop->removeFromParent();
    openMenu();
    keep.reset(menu);
    tap(Vec2(360, 270));
    EXPECT_EQ(menu->getParent(), nullptr);
    // The gacha comes through the footer under its usual tag, so the gacha button can close it
    // again.
    EXPECT_NE(dynamic_cast<GachaBackLayer*>(footer->getFooterContents(FooterLayer::kGachaTag)), nullptr);
    EXPECT_EQ(footer->getFooterContents(FooterLayer::kMenuTag), nullptr);
}

TEST_F(MenuLayerTest, ClosesByReturnOrBackdropTakingItsOwnScreensOnly) {
    // A tap ending on the backdrop (between the banners) closes it; nothing below hears.
    vantor::RefPtr<MenuLayer> keep(menu);
    tap(Vec2(20, 380));
    EXPECT_EQ(menu->getParent(), nullptr);
    // The tap that closes the menu is swallowed as well, although the menu is gone once it ends.
    EXPECT_EQ(touchesBelow, 0);

    // The title bar's return button closes it a moment after the tap.
    openMenu();
    keep.reset(menu);
    auto* header = dynamic_cast<HeaderLayer*>(menu->getChildByTag(MenuLayer::kHeaderTag));
    // The return button is a grandchild: it sits on the bar's back, which sits in the header.
    Node* returnButton = header->getChildByTag(HeaderLayer::TAG_BAR_BACK)->getChildByTag(HeaderLayer::TAG_RETURN);
    ASSERT_NE(returnButton, nullptr);
    tap(returnButton);
    // The removal comes after the tap, so a check made straight away would be too early.
    advance(0.1f);
    EXPECT_EQ(menu->getParent(), nullptr);
    EXPECT_EQ(touchesBelow, 0);

    // Closed by the footer with the settings popup and a web page open: the popup goes
    // with the menu, the page stays on the parent node.
    openMenu();
    keep.reset(menu);
    menu->onTouchSoundConfigureMenuItem(nullptr);
    // A weak reference does not hold the popup, so it can show whether the popup was destroyed
    // along with the menu.
    vantor::WeakRef<Node> popup(menu->getChildByTag(MenuLayer::kSoundConfigureTag));
    ASSERT_TRUE(popup.alive());
    menu->onTouchHelpMenuItem(nullptr);
    ASSERT_EQ(pages().size(), 1u);
    footer->openFooterContents("menu");  // as the menu button again
    EXPECT_EQ(menu->getParent(), nullptr);
    // Has to go before the frame: while the menu is held it keeps its children, and the popup
    // would still be alive.
    keep.reset();
    frame();
    EXPECT_FALSE(popup.alive());
    EXPECT_EQ(pages().size(), 1u);
}

// The menu is held past its closing, so a late reply that still reached it would show as new
// children.
TEST_F(MenuLayerTest, LateProfileReplyAfterClosingChangesNothing) {
    vantor::RefPtr<MenuLayer> keep(menu);
    const size_t children = menu->getChildrenCount();
    tap(Vec2(20, 380));
    ASSERT_EQ(menu->getParent(), nullptr);
    EXPECT_TRUE(HttpConnectNew::getRequestList().size() <= 1u);  // only the one in flight, withdrawn

    // If it were delivered, the card, its labels and a thumbnail request would follow; the next
    // three checks cover these.
    reply(profileCall, R"({"user_name": "あおい", "coin": "5"})");
    EXPECT_EQ(menu->getChildrenCount(), children);
    EXPECT_EQ(labelAt(137, 1100), nullptr);
    EXPECT_EQ(http->count(), profileCall + 1);  // no thumbnail request either

    // The queue goes on: the next poll is sent and answered.
    advance(10.f);
    EXPECT_EQ(http->last().url, std::string(kHost) + "user/check_new_notification.php?&time=");
}

} // namespace
