// The talk drawer against the development server, end to end: the drawer comes once the
// area socket of town 1 is in and opens by a drag on its handle; a thumbnail, a seeded
// picture and a link preview are fetched once each through the queue and then come from
// the caches. With the art set's downloads in place the opened drawer is drawn on Mesa's
// GLES2 and saved under the build tree as tests/talk/screens/talk_devserver.png.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "2d/Label.h"
#include "2d/Scene.h"
#include "2d/ScreenCapture.h"
#include "2d/Sprite.h"
#include "AvatarFixture.h"
#include "DevServer.h"
#include "../../town/devserver/TownDevServerFixture.h"
#include "Scene/Home/Layer/Town/TownLayer.h"
#include "Scene/Home/TownScene.h"
#include "Common/ChatAndThreadPopupNoYesLayer.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "Scene/Talk/Layer/ChatRoom/ChatRoomScrollLayer.h"
#include "Scene/Talk/Layer/ChatRoom/CommentBlockSprite.h"
#include "Scene/Talk/Layer/ChatRoom/MessageRule.h"
#include "Scene/Talk/Layer/TalkList/TalkBlockSprite.h"
#include "Scene/Talk/Layer/TalkList/TalkScrollLayer.h"
#include "Scene/Talk/MediaTextureKey.h"
#include "net/TalkSocketDelegate.h"
#include "ui/Button.h"
#include "ui/ScrollView.h"
#include "Scene/Talk/TalkScene.h"
#include "Tools/Helpers.h"
#include "Tools/SaveData.h"
#include "Tools/Utility.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "base/MainThreadQueue.h"
#include "graphics/DrawParam_OpenGLES2.h"
#include "graphics/DrawProfileVantor.h"
#include "image/SpriteFrameCache.h"
#include "image/TextureCache.h"
#include "input/TouchInjector.h"
#include "json11.hpp"
#include "net/HostManager.h"
#include "net/HttpConnect.h"
#include "net/HttpConnectNew.h"
#include "net/TalkSocket.h"
#include "net/TalkSocketArea.h"
#include "network/HttpClient.h"
#include "network/SocketIO.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/KeyValueStore.h"
#include "renderer/Renderer.h"

namespace fs = std::filesystem;

namespace {

using town_devserver::seedUser;

class TalkDevServerTest : public town_devserver::TownDevServerFixture {
public:
    TalkDevServerTest() : TownDevServerFixture("talk") {}

    /// Saves the screen under the build tree's tests/talk/screens/ (with the art set and GL only).
    void screenshot(const std::string& name) { if (haveArt) saveScreen("tests/talk/screens/" + name); }
};

// Hears the replies of the group and friend list on the area socket.
struct GroupFriendListener : TalkSocketDelegate {
    int replies = 0;
    json11::Json last;
    void receiveGroupFriend(std::string data) override {
        std::string error;
        last = json11::Json::parse(data, error);
        ++replies;
    }
};

TEST_F(TalkDevServerTest, TheDrawerOpensByADragAndMediaComeOnceThenFromTheCaches) {
    TownScene* town = startTown();
    ASSERT_NE(town, nullptr);
    ASSERT_TRUE(runUntil([&] { return TalkSocketArea::getInstance() != nullptr && TalkSocketArea::getInstance()->isAuthenticated(); }))
        << "the area socket never authenticated";
    ASSERT_TRUE(runUntil([&] { return town->getIsCreateFinish(); })) << "no talk drawer";
    // The first entry of the day brings the login bonus, which holds every touch.
    closeLoginBonus(town);
    auto* talk = dynamic_cast<TalkScene*>(Utility::searchNodeByName(town, "TalkScene"));
    ASSERT_NE(talk, nullptr);
    EXPECT_EQ(talk->getParent(), town);
    EXPECT_EQ(talk->getLocalZOrder(), 10);
    EXPECT_FLOAT_EQ(talk->getPositionY(), -1124);
    // The area chat is titled with the town the store names, as the town map leaves it.
    ASSERT_FALSE(town_devserver::seedTownName(1).empty());
    EXPECT_EQ(talk->getAreaTitle()->getString(), "エリアチャット（" + town_devserver::seedTownName(1) + "）");
    // The rooms listed and their thumbnails in, so the queue holds only what this case asks.
    auto* list = dynamic_cast<TalkScrollLayer*>(Utility::searchNodeByName(town, "TalkScrollLayer"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(runUntil([&] { return list->getRows().size() >= 3 && HttpConnectNew::getRequestList().empty(); }))
        << "requests still queued";
    town->removeChildByTag(TownScene::kReviewTag);

    // Dragged up by its handle.
    // (Its lower part lies under the footer's buttons.)
    dragDrawerUp(talk);
    EXPECT_FLOAT_EQ(talk->getPositionY(), -124);

    // Each medium once through the queue, then from the caches.
    // The requests queued for a server path (other screens of the town ask for their own).
    auto asked = [](const std::string& path) {
        int n = 0;
        for (HttpConnectNew::Request* r : HttpConnectNew::getRequestList()) n += r->getUrl().find(path) != std::string::npos;
        return n;
    };
    struct Medium {
        const char* name;
        std::string path;
        std::string key;
        std::function<void(vantor::Sprite*)> fetch;
    };
    // A player in none of the first player's rooms, whose thumbnail the list has not asked for.
    const int other = seedUser(4)["user_master_id"].int_value();
    const std::vector<Medium> media = {
        {"thumbnail", "town/compose_avatar.php", MediaTextureKey::avatar(other), [other](vantor::Sprite* sp) { TalkScene::getThumbnailRequest(sp, other); }},
        {"picture", "upload/get_image_by_upload_image_reference_id.php", MediaTextureKey::uploadImage("1"),
         [](vantor::Sprite* sp) { TalkScene::getPictureRequest(sp, "1", [] {}, vantor::Size(200, 200), false); }},
        {"link image", "town/get_url_image.php", MediaTextureKey::urlImage("https://example.test/news"),
         [](vantor::Sprite* sp) { TalkScene::getUrlImageRequest(sp, "https://example.test/news"); }},
    };
    float y = 300;
    for (const Medium& m : media) {
        SCOPED_TRACE(m.name);
        vantor::Sprite* first = vantor::Sprite::create("init/Talk/bk_thum_chara_alpha.png");
        first->setPosition(vantor::Vec2(1440 + 200, y));
        talk->pageContainer->addChild(first, 3000);
        // The town's own screens may have shown this medium already: the case starts uncached.
        vantor::TextureCache::instance().removeTextureForKey(m.key);
        vantor::SpriteFrameCache::instance().removeSpriteFrameByName(m.key);
        m.fetch(first);
        EXPECT_EQ(asked(m.path), 1);
        ASSERT_TRUE(runUntil([&] { return vantor::TextureCache::instance().getTextureForKey(m.key) != nullptr; }, 30));
        EXPECT_EQ(first->getTexture(), vantor::TextureCache::instance().getTextureForKey(m.key));
        vantor::Sprite* second = vantor::Sprite::create("init/Talk/bk_thum_chara_alpha.png");
        second->setPosition(vantor::Vec2(1440 + 480, y));
        talk->pageContainer->addChild(second, 3000);
        m.fetch(second);
        EXPECT_EQ(asked(m.path), 0) << "from the cache";
        EXPECT_EQ(second->getTexture(), first->getTexture());
        y += 260;
    }
    vantor::Label* title = vantor::Label::createWithSystemFont("", "Helvetica", 24);
    vantor::Label* description = vantor::Label::createWithSystemFont("", "Helvetica", 20);
    title->setPosition(vantor::Vec2(1800, 1080));
    description->setPosition(vantor::Vec2(1800, 1040));
    talk->pageContainer->addChild(title, 3000);
    talk->pageContainer->addChild(description, 3000);
    TalkScene::getUrlInfoRequest(title, description, "https://example.test/news");
    EXPECT_EQ(asked("town/get_url_info.php"), 1);
    ASSERT_TRUE(runUntil([&] { return !title->getString().empty(); }, 30));
    EXPECT_EQ(title->getString(), "example.test/news");
    EXPECT_EQ(description->getString(), "https://example.test/news");
    vantor::Label* again = vantor::Label::createWithSystemFont("", "Helvetica", 24);
    TalkScene::getUrlInfoRequest(again, description, "https://example.test/news");
    EXPECT_EQ(again->getString(), "example.test/news");
    EXPECT_EQ(asked("town/get_url_info.php"), 0) << "the day's files";

    runFor(0.5);
    if (haveArt) saveScreen("tests/talk/screens/talk_devserver.png");
}

TEST_F(TalkDevServerTest, SeededRoomsFillTheListARoomOpensPagesOlderAndASwipeLeavesARoomForGood) {
    // The first entry of the day brings the login bonus, which holds every touch: put away.
    TownScene* town = enterTown();
    ASSERT_NE(town, nullptr);
    ASSERT_FALSE(HasFailure()) << "the town never settled";
    auto* talk = dynamic_cast<TalkScene*>(Utility::searchNodeByName(town, "TalkScene"));
    auto* list = dynamic_cast<TalkScrollLayer*>(Utility::searchNodeByName(town, "TalkScrollLayer"));
    auto* room = dynamic_cast<ChatRoomScrollLayer*>(Utility::searchNodeByName(town, "ChatRoomScrollLayer"));
    ASSERT_TRUE(talk != nullptr && list != nullptr && room != nullptr);
    vantor::TouchInjector touch;
    dragDrawerUp(talk);
    // The drawer's own paging after the drag (onto the area chat) may start late on a loaded
    // machine and would take a page asked for before it: the player pages again until the
    // talk list stays.
    ASSERT_TRUE(runUntil(
        [&] {
            if (!talk->isTabMoving() && talk->getCurrentTab() != 2) talk->changeTab("2");
            return !talk->isTabMoving() && talk->getCurrentTab() == 2;
        },
        10));
    runFor(0.5);
    ASSERT_EQ(talk->getCurrentTab(), 2);

    // The seeded rooms of the first player, newest conversation first.
    ASSERT_TRUE(runUntil([&] { return list->getRows().size() >= 3; }, 30)) << "the seeded rooms never came";
    std::vector<int> ids;
    for (TalkBlockSprite* row : list->getRows()) ids.push_back(row->talk_group_id);
    ASSERT_GE(ids.size(), 3u);
    EXPECT_EQ(std::vector<int>(ids.end() - 3, ids.end()), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(list->findRow(3)->getNameLabel()->getString(), "カフェ部(4)");
    EXPECT_EQ(list->findRow(1)->getNameLabel()->getString(), seedUser(1)["user_name"].string_value());
    EXPECT_EQ(list->findRow(2)->getCommentLabel()->getString(), "ありがとう、行ってみる 楽しみ");
    EXPECT_TRUE(list->findRow(1)->getUnreadBadge()->isVisible());
    runFor(1.0);
    screenshot("talk_list_devserver.png");

    // A tapped row opens its room with the newest 15 messages, the newest at the bottom.
    TalkBlockSprite* first = list->findRow(1);
    touch.tap(first->convertToWorldSpace(vantor::Vec2(300, 62)));
    ASSERT_TRUE(runUntil([&] { return room->getRows().size() == 15; }, 30)) << room->getRows().size() << " messages";
    EXPECT_EQ(room->getTalkGroupId(), 1);
    EXPECT_EQ(room->getRows().front()->getTalkNo(), 16);
    EXPECT_EQ(room->getRows().back()->getTalkNo(), 30);
    EXPECT_EQ(SaveData::loadInt(MessageRule::readMarkKey(1).c_str()), 30);
    EXPECT_FALSE(list->findRow(1)->getUnreadBadge()->isVisible());
    ASSERT_TRUE(runUntil([&] { return talk->titleNode->titleLabel->getString() == seedUser(1)["user_name"].string_value(); }, 30));
    runFor(1.0);
    screenshot("chat_room_devserver.png");

    // Scrolling up to the top pages the 10 older ones.
    vantor::ScrollView* view = room->getScrollView();
    view->setContentOffset(vantor::Vec2(0, view->getViewSize().height - room->getContentHeight()));
    ASSERT_TRUE(runUntil([&] { return room->getRows().size() == 25; }, 30)) << room->getRows().size() << " messages";
    EXPECT_EQ(room->getRows().front()->getTalkNo(), 6);
    EXPECT_EQ(SaveData::loadInt(MessageRule::readMarkKey(1).c_str()), 30) << "older pages leave the mark";

    // A room of its own for the test, started with the fourth player, then left by a swipe.
    const int fourth = seedUser(3)["user_master_id"].int_value();
    talk->startTalk1on1(fourth);
    ASSERT_TRUE(runUntil([&] { return room->getTalkGroupId() > 4; }, 30)) << "no one-to-one room";
    const int made = room->getTalkGroupId();
    ASSERT_NE(list->findRow(made), nullptr);
    runFor(1.0);
    auto* back = dynamic_cast<vantor::Menu*>(talk->titleNode->getChildren()[0]);
    for (vantor::Node* child : talk->titleNode->getChildren()) {
        auto* menu = dynamic_cast<vantor::Menu*>(child);
        if (menu != nullptr && menu->getPositionX() == 45) back = menu;
    }
    ASSERT_NE(back, nullptr);
    dynamic_cast<vantor::MenuItem*>(back->getChildren()[0])->activate();
    runFor(0.5);
    ASSERT_EQ(room->getTalkGroupId(), -1);
    TalkBlockSprite* row = list->findRow(made);
    ASSERT_NE(row, nullptr);
    const vantor::Vec2 start = row->convertToWorldSpace(vantor::Vec2(500, 62));
    touch.drag(start, start + vantor::Vec2(-200, 0), 5);
    runFor(0.5);
    vantor::Button* leave = row->getLeaveButton();
    ASSERT_TRUE(leave->isTouchEnabled()) << "the row did not open";
    touch.tap(leave->convertToWorldSpace(vantor::Vec2(leave->getContentSize().width / 2, 62)));
    ChatAndThreadPopupNoYesLayer* popup = nullptr;
    for (vantor::Node* child : town->getChildren())
        if (auto* p = dynamic_cast<ChatAndThreadPopupNoYesLayer*>(child)) popup = p;
    ASSERT_NE(popup, nullptr);
    runFor(0.3);
    screenshot("talk_leave_devserver.png");
    for (vantor::Node* child : popup->getFrame()->getChildren()) {
        auto* menu = dynamic_cast<vantor::Menu*>(child);
        if (menu != nullptr && menu->getPositionX() > popup->getFrame()->getContentSize().width / 2) {
            dynamic_cast<vantor::MenuItem*>(menu->getChildren()[0])->activate();
            break;
        }
    }
    EXPECT_EQ(list->findRow(made), nullptr);

    // For good: the server's next list no longer holds it.
    GroupFriendListener listener;
    TalkSocketArea::addDelegate(&listener);
    TalkSocketArea::emit("get_group_friend", "{}");
    ASSERT_TRUE(runUntil([&] { return listener.replies > 0; }, 30));
    TalkSocketArea::deleteTalkSocket(&listener);
    bool listed = false;
    for (const json11::Json& g : listener.last["group_data"].array_items()) listed = listed || g["talk_group_id"].int_value() == made;
    EXPECT_FALSE(listed);
    EXPECT_NE(list->findRow(1), nullptr);
    runFor(0.5);
    EXPECT_EQ(list->findRow(made), nullptr);
}

} // namespace
