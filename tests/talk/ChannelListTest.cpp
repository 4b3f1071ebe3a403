// The channel list over a real town scene with its drawer: the group pages, the places and
// pictures of the channels, the taps that send nothing, closing once, and the channel
// change with what it does to the sockets, the town, the stored channel and the area chat;
// failed, refused and stale replies leave the town as it was and the overlay closable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/HeaderLayer.h"
#include "Common/PopupOk.h"
#include "net/HttpConnect.h"
#include "Scene/Home/Layer/TownMenu/TownMenuLayer.h"
#include "Scene/Talk/Layer/ChannelList/ChannelListLayer.h"
#include "TownDrawerTestSupport.h"

namespace {

using json11::Json;
// The address a channel reply carries as its "uri". clientFor looks up the new area socket by it,
// so a null result means that the change opened no socket to this address.
constexpr const char* kChannel5Url = "http://127.0.0.1:3001/area/2/5";

// The bounds are channel numbers, not positions in the server list: a group from 11 to 20 shows
// channels 11 and 12 wherever they stand in the reply.
Json group(const std::string& name, int min, int max) { return Json(Json::object{{"name", name}, {"min", min}, {"max", max}}); }
// The name is made from the number, so a label can be checked against its channel. The traffic
// value picks the button's picture, from bk_server0.png to bk_server3.png in these tests.
Json server(int no, int traffic) {
    return Json(Json::object{{"no", no}, {"name", "ch" + std::to_string(no)}, {"traffic", traffic}});
}
// Turns a list into an object keyed by position. json11 sorts the keys as strings, so with more
// than ten items "10" and "11" are written between "1" and "2"; the position is then carried by
// the key's number, not by its place in the text.
Json numbered(const std::vector<Json>& items) {
    Json::object out;
    for (size_t i = 0; i < items.size(); ++i) out[std::to_string(i)] = items[i];
    return Json(out);
}
// An empty group list still writes its key, with an empty object as the value. A body that lacks
// the key has to be built by hand, as the test without groups does.
std::string channelList(const std::vector<Json>& groups, const std::vector<Json>& servers) {
    return Json(Json::object{{"websocket_group_list", numbered(groups)}, {"websocket_server_list", numbered(servers)}}).dump();
}

// Another screen's request of the older requester, which supersedes the list's.
class OtherScreen : public vantor::Layer {
public:
    // The new layer is autoreleased and the caller gets a plain pointer, so it has to be added to
    // a parent at once to stay alive.
    static OtherScreen* create() {
        auto* layer = new OtherScreen();
        layer->init();
        layer->autorelease();
        return layer;
    }
    // Empty because only the sending matters: the request needs a callback of this type, and no
    // test looks at its reply.
    void onReply(vantor::HttpClient*, vantor::HttpResponse*) {}
};

// Opens the overlay under the town scene with the town menu's own tag. isOpen and dismissPopups
// find it by that tag, so a test that adds the layer another way would break both.
class ChannelListTest : public talktown::TownDrawerTest {
public:
    void SetUp() override {
        TownDrawerTest::SetUp();
        SaveData::saveString("resource_version", "9");
        // Closed, as when the town menu is used: the open drawer lies over the overlay.
        talk->scrollMove(-2000);
    }

    ChannelListLayer* open() {
        auto* layer = dynamic_cast<ChannelListLayer*>(townScene->createChannelListLayer());
        townScene->addChild(layer, TownMenuLayer::kChannelListZ, TownMenuLayer::kChannelListTag);
        frame();
        return layer;
    }
    std::string base(const char* path) const { return std::string(kHost) + path; }
    // Takes the newest list request, since tests that open the overlay several times leave the
    // older ones in the record.
    void answerList(const std::string& body) {
        const auto calls = callsTo(base(ChannelListLayer::kListPath));
        ASSERT_FALSE(calls.empty());
        reply(calls.back(), body);
    }
    // The list reply is in before this returns, so callers can read the buttons and numbers at
    // once. Tests that need the state before the reply, or a bad reply, use open instead.
    ChannelListLayer* openWith(const std::vector<Json>& groups, const std::vector<Json>& servers) {
        ChannelListLayer* layer = open();
        answerList(channelList(groups, servers));
        return layer;
    }
    // Copies the numbers in the order the layer holds them, so comparisons check the order as well
    // as the set of channels.
    static std::vector<int> shown(ChannelListLayer* layer) {
        return std::vector<int>(layer->getServerNumbers().begin(), layer->getServerNumbers().end());
    }
    // Works before the list reply as well, because the header does not depend on it. Gives null if
    // no header with a back node is found.
    vantor::Node* returnButton(ChannelListLayer* layer) const {
        for (vantor::Node* child : layer->getChildren()) {
            auto* header = dynamic_cast<HeaderLayer*>(child);
            if (header != nullptr && header->getHeaderBack() != nullptr)
                return header->getHeaderBack()->getChildByTag(HeaderLayer::TAG_RETURN);
        }
        return nullptr;
    }
    TownLayer* townLayer() const { return townScene->getTownLayer(); }
    /// Takes away the requester's resend popups (on the overlay or the town), as an OK would.
    void dismissPopups() {
        // Popups of both parents are collected before any is removed, so no child list changes
        // while it is walked. The overlay is looked at only if it is still in the town; with no
        // popup up this does nothing.
        std::vector<vantor::Node*> popups;
        std::vector<vantor::Node*> parents{townScene};
        if (vantor::Node* list = townScene->getChildByTag(TownMenuLayer::kChannelListTag)) parents.push_back(list);
        for (vantor::Node* parent : parents)
            for (vantor::Node* child : parent->getChildren())
                if (dynamic_cast<PopupOk*>(child)) popups.push_back(child);
        for (vantor::Node* popup : popups) popup->removeFromParent();
    }
    bool isOpen() const { return townScene->getChildByTag(TownMenuLayer::kChannelListTag) != nullptr; }
    std::vector<size_t> channelCalls() const { return callsTo(base(ChannelListLayer::kChannelPath)); }
    // Reads the channel the player sees on the menu strip. A missing menu, strip or label gives an
    // empty text, so a comparison fails instead of reading through null.
    std::string menuChannel() const {
        auto* menu = dynamic_cast<TownMenuLayer*>(townScene->getChildByTag(TownScene::kMenuTag));
        if (menu == nullptr || menu->getStrip() == nullptr) return "";
        auto* label = dynamic_cast<vantor::Label*>(menu->getStrip()->getChildByTag(TownMenuLayer::kChannelLabelTag));
        return label != nullptr ? label->getString() : "";
    }
    // Walks all sockets and keeps the last match, so the newest one wins if the same address was
    // opened more than once. Gives null when there is none.
    vantor::SocketIOClient* clientFor(const std::string& url) const {
        vantor::SocketIOClient* found = nullptr;
        for (vantor::SocketIOClient* c : sio->clients())
            if (sio->url(c) == url) found = c;
        return found;
    }
};

TEST_F(ChannelListTest, TheListRequestNamesThePlayerAndTownAndTheFrameIsThereBeforeTheReply) {
    ChannelListLayer* layer = open();
    const auto calls = callsTo(base(ChannelListLayer::kListPath));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(http->call(calls[0]).body, suffixed("&resource_version=9&user_master_id=12345&town_id=2"));
    // No reply has been given yet: the shade and the return button are there so that the player
    // can leave while the list is loading, and only the channel buttons wait for the answer.
    EXPECT_NE(layer->getShade(), nullptr);
    EXPECT_NE(returnButton(layer), nullptr);
    EXPECT_EQ(layer->getServerButtons().size(), 0);
}

TEST_F(ChannelListTest, GroupsPageBothWaysEachShowingOnlyItsChannels) {
    // The channels of the two groups are mixed in the reply, so each page has to pick by range.
    // Channel 21 lies in neither range and appears on no page.
    ChannelListLayer* layer =
        openWith({group("1〜10", 1, 10), group("11〜20", 11, 20)}, {server(1, 0), server(11, 1), server(2, 2), server(12, 3), server(21, 1)});
    struct Page {
        std::vector<int> channels;
        bool next;
        bool prev;
        const char* name;
    };
    // The page buttons exist only where there is a page to go to: the first page has no previous
    // button and the last has no next one, and the getter then gives null.
    const Page first{{1, 2}, true, false, "1〜10"};
    const Page second{{11, 12}, false, true, "11〜20"};
    auto check = [&](const Page& p) {
        EXPECT_EQ(shown(layer), p.channels);
        EXPECT_EQ(layer->getNextButton() != nullptr, p.next);
        EXPECT_EQ(layer->getPrevButton() != nullptr, p.prev);
        EXPECT_EQ(layer->getGroupNameLabel()->getString(), p.name);
    };
    check(first);
    EXPECT_EQ(layer->getNextButton()->getPosition(), vantor::Vec2(476, 1142));
    clearSounds();
    tap(layer->getNextButton());
    check(second);
    EXPECT_EQ(layer->getPrevButton()->getPosition(), vantor::Vec2(235, 1142));
    // The button is asked for again after the page turn, because a button fetched earlier may no
    // longer exist on the new page.
    tap(layer->getPrevButton());
    check(first);
    // One sound for each of the two page turns; the record was emptied just before the first tap.
    EXPECT_EQ(sounds(), (std::vector<std::string>{"button.mp3", "button.mp3"}));
    EXPECT_TRUE(channelCalls().empty());
    EXPECT_FALSE(layer->isClosing());
}

TEST_F(ChannelListTest, ChannelsFillTwoColumnsDownwardsWithThePictureOfTheirLoad) {
    ChannelListLayer* layer = openWith({group("1〜10", 1, 10)}, {server(1, 0), server(2, 1), server(3, 2), server(4, 3), server(5, 1)});
    // Button i stands at x = 185 + 350 * (i % 2) and y = 1005 - 180 * (i / 2). The fifth one, i =
    // 4, starts the third row at (185, 645).
    const std::vector<vantor::Vec2> places = {{185, 1005}, {535, 1005}, {185, 825}, {535, 825}, {185, 645}};
    const std::vector<int> traffic = {0, 1, 2, 3, 1};
    ASSERT_EQ(layer->getServerButtons().size(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        vantor::Sprite* button = layer->getServerButtons().at(i);
        EXPECT_EQ(button->getPosition(), places[static_cast<size_t>(i)]);
        // Compares texture pointers, which works because sprites made from the same picture file
        // share one texture. The expected sprite is made only to get at it.
        EXPECT_EQ(button->getTexture(),
                  vantor::Sprite::create("init/Main/Channel/bk_server" + std::to_string(traffic[static_cast<size_t>(i)]) + ".png")
                      ->getTexture());
        // The name has to be the button's first child; a child added before it would break this
        // lookup.
        auto* name = dynamic_cast<vantor::Label*>(button->getChildren().at(0));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->getString(), "ch" + std::to_string(i + 1));
    }
}

TEST_F(ChannelListTest, WithoutGroupsTheChannelsOneToTenShowWithoutPageButtons) {
    std::vector<Json> servers;
    // Numbers run from 12 down to 1, so key "0" is channel 12 and key "10" is channel 2. Channels
    // 12 and 11 fall outside one to ten. The expected 10 down to 1 holds only if keys are taken as
    // numbers: in string order channels 2 and 1 would come before 10.
    for (int no = 12; no >= 1; --no) servers.push_back(server(no, 1));
    // Both forms of "no groups" have to act alike: an empty group object and a reply without the
    // group key.
    for (const std::string& body : {channelList({}, servers),
                                    Json(Json::object{{"websocket_server_list", numbered(servers)}}).dump()}) {
        SCOPED_TRACE(body.substr(0, 40));
        ChannelListLayer* layer = open();
        answerList(body);
        EXPECT_EQ(shown(layer), (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
        EXPECT_EQ(layer->getNextButton(), nullptr);
        EXPECT_EQ(layer->getPrevButton(), nullptr);
        EXPECT_EQ(layer->getGroupNameLabel()->getString(), "");
        // Removed by hand so that the next body starts with no overlay in the town.
        layer->removeFromParent();
    }
}

TEST_F(ChannelListTest, TheCurrentChannelPlaysTheSoundAndSendsNothing) {
    ChannelListLayer* layer = openWith({group("1〜10", 1, 10)}, {server(3, 1), server(5, 0)});
    clearSounds();
    // Button 0 is channel 3, the stored one.
    tap(layer->getServerButtons().at(0));
    // Longer than the tenth of a second a close takes, so a close started by the tap would show in
    // the isOpen check.
    advance(0.2f);
    EXPECT_EQ(sounds(), std::vector<std::string>{"button.mp3"});
    EXPECT_TRUE(channelCalls().empty());
    EXPECT_TRUE(isOpen());
}

TEST_F(ChannelListTest, TheShadeAndTheReturnButtonCloseOnceAfterATenthOfASecond) {
    for (const std::string way : {"shade", "return"}) {
        SCOPED_TRACE(way);
        ChannelListLayer* layer = openWith({group("1〜10", 1, 10)}, {server(5, 0)});
        vantor::RefPtr<ChannelListLayer> keep(layer);
        // The shade point lies well below the only channel button, which stands at (185, 1005), so
        // the tap reaches the shade and not a channel. The place of the return button is worked
        // out before the first tap and used for both.
        const vantor::Vec2 at = way == "shade" ? vantor::Vec2(360, 300) : centreOf(returnButton(layer));
        tap(at);
        advance(0.02f);
        // Shortly after the tap the layer is marked as closing but is still in the scene; the two
        // states must not be taken for the same.
        EXPECT_TRUE(layer->isClosing());
        EXPECT_TRUE(isOpen());
        tap(at);  // a second tap while it closes starts nothing more
        advance(0.02f);
        // One running action means that the second tap did not add another delayed close.
        EXPECT_EQ(layer->getNumberOfRunningActions(), 1);
        advance(0.1f);
        EXPECT_FALSE(isOpen());
        EXPECT_TRUE(channelCalls().empty());
    }
}

TEST_F(ChannelListTest, AChangeMovesTheSocketsTownStoredChannelAndAreaChatThenCloses) {
    // Another player and the NPCs are in the town, and the area chat holds a message.
    townLayer()->addModelCallback(8, "user8", 0);
    // These counts make the later zeros mean something: without a player and NPCs in the town
    // beforehand, the checks that they are gone would pass for nothing.
    ASSERT_EQ(townLayer()->getPlayerModels().size(), 1);
    ASSERT_GT(townLayer()->getNpcModels().size(), 0);
    vantor::SocketIOClient* oldArea = areaClient();
    sio->fireEvent(oldArea, "get_area_chat",
                   R"([{"area_talk_id": "1", "user_master_id": 8, "user_name": "ゆき", "talk_type": "text", "comment": "やあ",
                       "insert_date": "2026-12-27 10:00:00", "url_list": "", "url_index_list": "", "comment_map": ""}])");
    run(0.2f);
    ASSERT_EQ(area->getRows().size(), 1u);
    // Remembers how many area chat requests the old socket has sent, to show later that the change
    // adds none to it.
    const size_t areaChatsBefore = payloads(oldArea, "get_area_chat").size();

    ChannelListLayer* layer = openWith({group("1〜10", 1, 10)}, {server(3, 1), server(5, 0)});
    // The layer leaves the scene near the end of the change and isClosing is read on the way, so
    // the test holds its own reference.
    vantor::RefPtr<ChannelListLayer> keep(layer);
    // Button 1 is channel 5; the current channel is 3, so this tap does send a request.
    tap(layer->getServerButtons().at(1));
    const auto calls = channelCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(http->call(calls[0]).body, suffixed("&resource_version=9&user_master_id=12345&town_id=2&channel_no=5"));
    // The server may put the player elsewhere than asked: its channel is the one stored.
    reply(calls[0], Json(Json::object{{"uri", kChannel5Url}, {"channel_no", 6}}).dump());

    // The old socket gets a close_socket message with an empty list and is closed. The new one is
    // found by the reply's address, which ends in 5, while the stored and displayed channel is the
    // reply's 6: address and number are taken from the reply independently.
    EXPECT_TRUE(sio->closed(oldArea));
    EXPECT_EQ(payloads(oldArea, "close_socket"), std::vector<std::string>{"[]"});
    EXPECT_EQ(payloads(oldArea, "get_area_chat").size(), areaChatsBefore);
    vantor::SocketIOClient* newArea = clientFor(kChannel5Url);
    ASSERT_NE(newArea, nullptr);
    // Players and NPCs of the old channel go at once, before the new socket has authenticated.
    EXPECT_EQ(townLayer()->getPlayerModels().size(), 0);
    EXPECT_EQ(townLayer()->getNpcModels().size(), 0);
    EXPECT_EQ(SaveData::loadInt("channel_no"), 6);
    EXPECT_EQ(menuChannel(), "6");
    EXPECT_TRUE(area->getRows().empty()) << "the area chat empties at once";
    EXPECT_TRUE(layer->isClosing());
    advance(0.15f);
    EXPECT_FALSE(isOpen());

    // The new socket comes in; the area chat is asked for only once 1.0 s have passed.
    authenticate(newArea);
    // The wait counts from the change. The 0.15 s above and this 0.6 s make 0.75 s, too early for
    // the request; the next 0.3 s bring it to 1.05 s, just past the second. Changing any of these
    // steps can move a check across that limit.
    run(0.6f);
    EXPECT_TRUE(payloads(newArea, "get_area_chat").empty());
    run(0.3f);
    // The first request has 0 as a number for its last id, since the emptied chat has no oldest
    // row to name. The channel is again the reply's 6.
    EXPECT_EQ(payloads(newArea, "get_area_chat"), std::vector<std::string>{R"({"channel_no": 6, "last_id": 0, "town_id": 2})"});
    // Both the town and the drawer listen to the new socket.
    sio->fireEvent(newArea, "get_area_chat",
                   R"([{"area_talk_id": "9", "user_master_id": 8, "user_name": "ゆき", "talk_type": "text", "comment": "こんばんは",
                       "insert_date": "2026-12-27 10:00:00", "url_list": "", "url_index_list": "", "comment_map": ""}])");
    // The list takes the message a moment after the event, so frames have to run before the rows
    // are counted.
    run(0.2f);
    EXPECT_EQ(area->getRows().size(), 1u);
    const auto commands = townCommands(newArea);
    EXPECT_FALSE(commands.empty());
    // rfind with position 0 tests only the start of the command: player 12345, town 2, channel 6.
    // What follows is left open.
    EXPECT_EQ(commands.front().rfind("enter:12345,2,6,", 0), 0u) << "the own avatar enters the new channel";
}

TEST_F(ChannelListTest, OnlyTheFirstOfTwoQuickChannelTapsMoves) {
    struct Case {
        const char* what;
        bool replyBetweenTheTaps;
        int first, second;  // button index: 1 is ch5, 2 is ch7
    };
    // The second case swaps the buttons: it goes to channel 7 first and then taps channel 5, while
    // the overlay is already closing after the answer.
    const Case cases[] = {{"the second tap before the answer", false, 1, 2}, {"the answer between the taps", true, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case stores channel 5. Left so, the second case's later tap on channel 5 would
        // hit the current channel, send nothing for that reason alone, and prove nothing about
        // quick taps.
        SaveData::saveInt("channel_no", 3);
        ChannelListLayer* layer = openWith({group("1〜10", 1, 10)}, {server(3, 1), server(5, 0), server(7, 0)});
        vantor::RefPtr<ChannelListLayer> keep(layer);
        // Numbers and buttons share their index, so the number at c.first belongs to the button
        // tapped below.
        const int chosen = layer->getServerNumbers().at(c.first);
        const std::string url = "http://127.0.0.1:3001/area/2/" + std::to_string(chosen);
        const Json answer(Json::object{{"uri", url}, {"channel_no", chosen}});
        // Requests and sockets of the earlier case are still counted, so the checks compare with
        // these totals plus one.
        const size_t sent = channelCalls().size(), sockets = sio->clients().size();
        tap(layer->getServerButtons().at(c.first));
        if (c.replyBetweenTheTaps) reply(channelCalls().back(), answer.dump());
        tap(layer->getServerButtons().at(c.second));
        ASSERT_EQ(channelCalls().size(), sent + 1) << "one channel asked for";
        EXPECT_NE(http->call(channelCalls().back()).body.find("&channel_no=" + std::to_string(chosen)), std::string::npos);
        // In the first case the answer comes only after both taps, so the second tap had to be
        // turned away while the first request was still open.
        if (!c.replyBetweenTheTaps) reply(channelCalls().back(), answer.dump());
        // Long enough for the overlay to close and for any further move to show up as another
        // socket.
        advance(0.2f);
        ASSERT_EQ(sio->clients().size(), sockets + 1) << "the area socket moved once";
        EXPECT_EQ(sio->url(sio->clients().back()), url);
        EXPECT_EQ(SaveData::loadInt("channel_no"), chosen);
        EXPECT_FALSE(isOpen());
    }
}

TEST_F(ChannelListTest, ANewSocketSlowerThanASecondGetsTheAreaChatRequestOnceItIsIn) {
    ChannelListLayer* layer = openWith({group("1〜10", 1, 10)}, {server(3, 1), server(5, 0)});
    vantor::RefPtr<ChannelListLayer> keep(layer);
    tap(layer->getServerButtons().at(1));
    reply(channelCalls().back(), Json(Json::object{{"uri", kChannel5Url}, {"channel_no", 5}}).dump());
    vantor::SocketIOClient* newArea = clientFor(kChannel5Url);
    ASSERT_NE(newArea, nullptr);
    // Well past the one second, yet the socket is not authenticated. The time alone must not send
    // the request.
    run(1.8f);
    EXPECT_TRUE(payloads(newArea, "get_area_chat").empty()) << "nothing is sent before the socket is in";
    authenticate(newArea);
    // The second has already passed, so the request needs only the authentication and the next
    // check that the socket is in, not another full wait.
    run(0.6f);
    EXPECT_EQ(payloads(newArea, "get_area_chat"), std::vector<std::string>{R"({"channel_no": 5, "last_id": 0, "town_id": 2})"});
    // More time passes after the request to show that the waiting check has stopped and does not
    // ask again.
    run(2.0f);
    EXPECT_EQ(payloads(newArea, "get_area_chat").size(), 1u) << "asked once";
}

TEST_F(ChannelListTest, AFailedRefusedOrStaleChannelReplyChangesNothingAndTheListStaysClosable) {
    struct Case {
        const char* what;
        // Gets the test and the index of the channel request as arguments, so the table needs no
        // captures. Each entry brings about its own kind of bad outcome for the same request.
        std::function<void(ChannelListTest*, size_t)> answer;
    };
    const Case cases[] = {
        {"failed", [](ChannelListTest* t, size_t call) {
             ASSERT_TRUE(t->http->fail(call));
             t->frame();
         }},
        {"refused", [](ChannelListTest* t, size_t call) { t->reply(call, R"({"error_message": "入れません"})"); }},
        {"no JSON", [](ChannelListTest* t, size_t call) { t->reply(call, "<html>"); }},
        {"superseded", [](ChannelListTest* t, size_t call) {
             // The order matters: the other screen's request has to go out before the channel
             // reply arrives, so that the reply, though valid, belongs to a request that no longer
             // counts.
             OtherScreen* other = OtherScreen::create();
             t->townScene->addChild(other);
             HttpConnect::sendHttpRequest(other, std::string(kHost) + "town/other.php", &OtherScreen::onReply, "");
             t->reply(call, Json(Json::object{{"uri", kChannel5Url}, {"channel_no", 5}}).dump());
         }},
        {"after the list left the town", [](ChannelListTest* t, size_t call) {
             // The overlay leaves the town before its reply comes. The test's own reference keeps
             // it alive for the checks after that.
             t->townScene->removeChildByTag(TownMenuLayer::kChannelListTag);
             t->reply(call, Json(Json::object{{"uri", kChannel5Url}, {"channel_no", 5}}).dump());
         }},
        {"before the drawer is there", [](ChannelListTest* t, size_t call) {
             // Under another name the drawer is not found, as if it had not been made yet. The
             // name is put back right after the reply, because the drawer is shared with whatever
             // follows.
             t->talk->setName("NotYet");
             t->reply(call, Json(Json::object{{"uri", kChannel5Url}, {"channel_no", 5}}).dump());
             t->talk->setName("TalkScene");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The area socket in use before the tap; it must still be open after the bad reply.
        vantor::SocketIOClient* before = areaClient();
        ChannelListLayer* layer = openWith({group("1〜10", 1, 10)}, {server(3, 1), server(5, 0)});
        vantor::RefPtr<ChannelListLayer> keep(layer);
        const size_t sent = channelCalls().size();
        tap(layer->getServerButtons().at(1));
        // Confirms that the tap sent a request. Otherwise the checks below would pass without a
        // reply having been handled.
        ASSERT_EQ(channelCalls().size(), sent + 1);
        c.answer(this, channelCalls().back());
        advance(0.2f);
        // Channel 3 is still stored, no socket went to channel 5, and the overlay has not started
        // to close: nothing is changed ahead of a usable reply.
        EXPECT_EQ(SaveData::loadInt("channel_no"), 3);
        EXPECT_EQ(clientFor(kChannel5Url), nullptr);
        EXPECT_FALSE(sio->closed(before));
        EXPECT_FALSE(layer->isClosing());
        // True for the case that removed the overlay itself; there is nothing left to close there,
        // so the loop goes on.
        if (layer->getParent() == nullptr) continue;
        // Still open, and its return button still closes it.
        dismissPopups();
        tap(returnButton(layer));
        advance(0.2f);
        EXPECT_FALSE(isOpen());
    }
}

TEST_F(ChannelListTest, AFailedOrStaleListReplyLeavesAnEmptyOverlayThatCloses) {
    for (const std::string how : {"failed", "superseded", "response NG text"}) {
        SCOPED_TRACE(how);
        ChannelListLayer* layer = open();
        vantor::RefPtr<ChannelListLayer> keep(layer);
        // The request of the overlay just opened; those of the earlier rounds come before it.
        const size_t call = callsTo(base(ChannelListLayer::kListPath)).back();
        if (how == "failed") {
            ASSERT_TRUE(http->fail(call));
            frame();
        } else if (how == "superseded") {
            OtherScreen* other = OtherScreen::create();
            townScene->addChild(other);
            HttpConnect::sendHttpRequest(other, std::string(kHost) + "town/other.php", &OtherScreen::onReply, "");
            // The late reply is a valid list with a channel in it, so the missing buttons show
            // that it was dropped and not that it was empty.
            reply(call, channelList({group("1〜10", 1, 10)}, {server(5, 0)}));
        } else {
            // A plain text that is not JSON, delivered as a normal reply and not as a failed
            // request.
            reply(call, "response NG");
        }
        EXPECT_EQ(layer->getServerButtons().size(), 0);
        dismissPopups();
        vantor::Node* back = returnButton(layer);
        ASSERT_NE(back, nullptr);
        // The return button comes from the header and not from the list, so it has to work even
        // though no list was ever built.
        tap(back);
        advance(0.2f);
        EXPECT_FALSE(isOpen());
    }
}

} // namespace
