// The channel overlays against the development server, drawn on Mesa's GLES2: player 50
// enters channel 1 of town 2 while a second seeded player (51, a Node peer on the area
// socket) is there; the town menu's channel list shows channel 1 loaded by the two of them;
// a tap moves the player to channel 2, where the town holds no other avatar; the area user
// list then lists the player alone, and the talk list editor lists the player's rooms.
// The pictures are kept under the build tree as tests/talk/screens/channel_*.png.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "2d/MenuItem.h"
#include "Scene/Home/Layer/TownMenu/TownMenuLayer.h"
#include "Scene/Talk/Layer/AreaUserList/AreaUserListLayer.h"
#include "Scene/Talk/Layer/ChannelList/ChannelListLayer.h"
#include "Scene/Talk/Layer/TalkGroup/TalkGroupEdit.h"
#include "Scene/Talk/Layer/TalkList/TalkScrollLayer.h"
#include "../../town/devserver/TownDevServerFixture.h"
#include "NodeProcess.h"

namespace {

using town_devserver::seedUser;

constexpr int kOwnId = 50;
constexpr int kPeerId = 51;
constexpr int kTown = 2;

using qm::test::seedIndexOf;

// The second player: tests/talk/devserver/area_peer.js as a child process, present in the
// channel from "entered" on until it is stopped.
class AreaPeer {
public:
    AreaPeer(const std::string& base, const json11::Json& user, int town, int channel) {
        const std::string script = std::string(std::getenv("QM_SOURCE_DIR")) + "/tests/talk/devserver/area_peer.js";
        qm::test::spawnNode({script, base, std::to_string(user["user_master_id"].int_value()), user["password"].string_value(),
                             std::to_string(town), std::to_string(channel)},
                            pid_, stdin_, out_);
    }
    ~AreaPeer() { stop(); }

    /// Blocks until the peer says it entered (or its output ends).
    bool waitEntered() {
        if (pid_ <= 0) return false;
        std::string text;
        char c = 0;
        while (::read(out_, &c, 1) == 1) {
            if (c != '\n') {
                text += c;
                continue;
            }
            if (text == "entered") return true;
            text.clear();
        }
        return false;
    }
    void stop() {
        if (stdin_ >= 0) ::close(stdin_);
        stdin_ = -1;
        if (pid_ > 0) {
            for (int i = 0; i < 300 && waitpid(pid_, nullptr, WNOHANG) != pid_; ++i) usleep(10000);
            if (waitpid(pid_, nullptr, WNOHANG) == 0) {
                ::kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
            }
            pid_ = -1;
        }
        if (out_ >= 0) ::close(out_);
        out_ = -1;
    }

private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    int out_ = -1;
};

class ChannelDevServerTest : public town_devserver::TownDevServerFixture {
public:
    ChannelDevServerTest() : TownDevServerFixture("channel", seedIndexOf(kOwnId)) {}
    void SetUp() override {
        TownDevServerFixture::SetUp();
        storeTown(kTown);
        SaveData::saveInt("channel_no", 1);
    }
    void screenshot(const std::string& name) { saveScreen("tests/talk/screens/" + name); }
};

TEST_F(ChannelDevServerTest, TheChannelListShowsTheLoadOfTwoPlayersAndATapMovesTheTownToAnotherChannel) {
    const int peerId = kPeerId;
    AreaPeer peer(base, seedUser(seedIndexOf(kPeerId)), kTown, 1);
    ASSERT_TRUE(peer.waitEntered()) << "the second player never entered";

    TownScene* town = enterTown();
    ASSERT_NE(town, nullptr);
    ASSERT_FALSE(HasFailure()) << "the town never settled";
    ASSERT_EQ(SaveData::loadInt("channel_no"), 1);
    TownLayer* layer = town->getTownLayer();
    ASSERT_TRUE(runUntil([&] { return layer->getOwnModel() != nullptr && layer->getModel(peerId) != nullptr; }))
        << "the two players are not both in the town";

    // The town menu's channel button opens the list.
    auto* menu = dynamic_cast<TownMenuLayer*>(town->getChildByTag(TownScene::kMenuTag));
    ASSERT_NE(menu, nullptr);
    tap(menu->getStrip()->getChildByTag(TownMenuLayer::kClosedTabTag));
    runFor(0.4);
    tap(Utility::searchNodeByName(menu, "ChannelButton"));
    ChannelListLayer* list = nullptr;
    ASSERT_TRUE(runUntil([&] {
        list = dynamic_cast<ChannelListLayer*>(town->getChildByTag(TownMenuLayer::kChannelListTag));
        return list != nullptr && list->getServerButtons().size() > 0;
    })) << "no channel list";
    ASSERT_EQ(list->getServerButtons().size(), 3);
    EXPECT_EQ((std::vector<int>(list->getServerNumbers().begin(), list->getServerNumbers().end())), (std::vector<int>{1, 2, 3}));
    // Channel 1 holds the two of them: the first load picture.
    EXPECT_EQ(list->getServerButtons().at(0)->getTexture(), vantor::Sprite::create("init/Main/Channel/bk_server1.png")->getTexture());
    EXPECT_EQ(list->getGroupNameLabel()->getString(), "1〜3");
    runFor(0.3);
    screenshot("channel_list.png");

    // Channel 2: the peer's avatar goes, the own one enters there, the stored channel follows.
    tap(list->getServerButtons().at(1));
    ASSERT_TRUE(runUntil([&] { return town->getChildByTag(TownMenuLayer::kChannelListTag) == nullptr; })) << "the list stayed";
    EXPECT_EQ(SaveData::loadInt("channel_no"), 2);
    EXPECT_EQ(layer->getModel(peerId), nullptr);
    ASSERT_TRUE(runUntil([&] { return layer->getOwnModel() != nullptr; })) << "the own avatar never entered channel 2";
    runFor(2.0);
    EXPECT_EQ(layer->getModel(peerId), nullptr) << "channel 2 does not hold the other player";
    auto* label = dynamic_cast<vantor::Label*>(menu->getStrip()->getChildByTag(TownMenuLayer::kChannelLabelTag));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "2");
    screenshot("channel_moved.png");

    // The players of the new channel: the player alone.
    auto* users = dynamic_cast<AreaUserListLayer*>(town->createAreaUserListLayer());
    town->addChild(users, 21);
    ASSERT_TRUE(runUntil([&] { return users->getRows().size() > 0; })) << "no area user list";
    runFor(1.0);
    EXPECT_EQ(users->getRows().size(), 1);
    screenshot("channel_area_users.png");
    users->removeButtons();
    ASSERT_TRUE(runUntil([&] { return Utility::searchNodeByName(town, "AreaUserListLayer") == nullptr; }, 5));

    // The talk list editor over the opened drawer, with the player's rooms.
    auto* talk = dynamic_cast<TalkScene*>(Utility::searchNodeByName(town, "TalkScene"));
    ASSERT_NE(talk, nullptr);
    auto* rooms = dynamic_cast<TalkScrollLayer*>(talk->scrollLayers[1]);
    ASSERT_TRUE(runUntil([&] { return !rooms->getRooms().empty(); })) << "no rooms in the talk list";
    talk->scrollMove(1094);
    talk->changeTab("2");
    runFor(0.5);
    TalkGroupEdit* edit = TalkGroupEdit::create();
    edit->setAnchorPoint(vantor::Vec2(0, 1));
    edit->setPosition(vantor::Vec2(720, 75));
    talk->pageContainer->addChild(edit, 2000);
    talk->scrollLayers.push_back(edit);
    edit->setScroll(rooms->getRooms());
    ASSERT_FALSE(edit->getRows().empty());
    tap(edit->getRows()[0]->getTapItem());
    runFor(1.0);
    EXPECT_TRUE(edit->getRows()[0]->checked);
    screenshot("channel_talk_edit.png");
    edit->close();
    peer.stop();
}

}  // namespace
