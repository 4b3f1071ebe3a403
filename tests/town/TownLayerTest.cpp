// The town layer: the map built from a canned town reply, the sockets re-made in the
// reply's order, the command queues and ticks on the manual clock, the player limit and
// the lists kept beside the models, and the small services other screens use.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Scene/Home/Layer/TownMenu/TownMenuLayer.h"
#include "Scene/Home/TownScene.h"
#include "Scene/Talk/TalkScene.h"
#include "TownTestSupport.h"
#include "Tools/Utility.h"
#include "mesh2d_app/Mesh2DAppModel.h"
#include "mesh2d_app/Mesh2DAppNpcModel.h"

using towntest::kOwn;
using towntest::TownTest;

namespace {

// Drives a town layer without a real server: the town reply is canned, the socket events are fired
// by hand and time passes as the test advances the clock. A reply builds the map and opens a room
// socket and an area socket. Commands arriving on the area socket wait in an incoming queue, and
// what the layer wants to say waits in an outgoing one. A player appears in two stages, since
// "enter:" leads to a look request and the figure is made from the "avatar_data:" answer. Most
// tests therefore build a layer, authenticate the area client where traffic matters, feed
// commands, let enough ticks pass and then compare queues, sent text or the model lists.
class TownLayerTest : public TownTest {
public:
    /// A town scene replacing the test scene, entered, with its town reply answered.
    TownScene* enterTown(const json11::Json& town = towntest::cannedTown()) {
        // The scene has to be up before the reply is given, because the answer goes to the request
        // its layer sends. Callers must check the result for null before using it.
        auto* townScene = showTownScene();
        if (townScene == nullptr) return nullptr;
        answerTown(town);
        return townScene;
    }
    // Builds the text of a look answer, the command name followed by a JSON object. The start
    // index goes in as a string while the ids and part numbers stay numbers, so lookOf(7, 2)
    // carries user_master_id 7 and start_index "2".
    static std::string lookOf(int user, int point, const std::string& name = "someone") {
        return "avatar_data:" + json11::Json(json11::Json::object{
                                                 {"user_master_id", user},
                                                 {"user_name", name},
                                                 {"sex", 1},
                                                 {"avatar_no_hair", 1},
                                                 {"avatar_no_eye", 1},
                                                 {"avatar_no_mouth", 1},
                                                 {"avatar_no_head", 1},
                                                 {"avatar_no_upper_body", 1},
                                                 {"avatar_no_lower_body", 1},
                                                 {"start_index", std::to_string(point)},
                                             })
                                    .dump();
    }
};

TEST_F(TownLayerTest, BuildsTheMapHiddenAndShowsItAfterATenthOfASecond) {
    TownScene* townScene = enterTown();
    ASSERT_NE(townScene, nullptr);
    TownLayer* layer = townScene->getTownLayer();
    ASSERT_NE(layer, nullptr);
    // The channel is still 0 in the request. The server picks one and sends it back in the reply.
    EXPECT_EQ(http->call(callsTo(std::string(kHost) + TownLayer::kTownDataPath).back()).body,
              "user_master_id=12345&town_id=2&channel_no=0&application_version=1.01&os=android");

    vantor::Node* bg = layer->getChildByName("bg");
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg, layer->getBackgroundSprite());
    EXPECT_EQ(bg->getLocalZOrder(), 0);
    EXPECT_EQ(bg->getAnchorPoint(), vantor::Vec2(0, 0));
    // A building without its picture gets no sprite at all, while the notice board below still
    // gets one although its picture is absent too.
    ASSERT_EQ(layer->getBuildingSprites().size(), 0) << "the building picture is not among the test's files";
    ASSERT_EQ(layer->getAnimationPlayers().size(), 1);
    ASSERT_EQ(layer->getThreadPointSprites().size(), 1);
    ss::Player* animation = layer->getAnimationPlayers().at(0);
    vantor::Sprite* board = layer->getThreadPointSprites().at(0);
    // The draw order is 10000 minus a sorting height that is not the node's own y. The animation
    // stands at y 500 but sorts at 450, which gives 9550, and the board at y 950 sorts at 940,
    // which gives 9060 and puts it behind.
    EXPECT_EQ(animation->getLocalZOrder(), 10000 - 450);
    EXPECT_EQ(animation->getPosition(), vantor::Vec2(500, 500));
    EXPECT_EQ(board->getLocalZOrder(), 10000 - 940);
    EXPECT_EQ(board->getPosition(), vantor::Vec2(900, 950));
    EXPECT_EQ(ss::ResourceManager::getInstance()->addedPaths(),
              std::vector<std::string>{"download/Town/animation/fountain/fountain.ssbp"});
    // Five points have indices 0 to 4. Later tests rely on 1, 2 and 3 being connected and on 4
    // being a point that no connection reaches.
    EXPECT_EQ(layer->getPoints().size(), 5);
    EXPECT_EQ(layer->getConnectionIndexList().size(), 3);
    EXPECT_EQ(layer->getPointTapWidth(), 80);
    EXPECT_EQ(layer->getStartIndex(), 1);
    // The list is taken over as the reply gives it, so a user named twice stays in it twice. It is
    // copied to a std::vector for the comparison.
    const QelVector<int> ngUsers = layer->getNgUserList();
    EXPECT_EQ(std::vector<int>(ngUsers.begin(), ngUsers.end()), (std::vector<int>{77, 77}));

    for (vantor::Node* n : std::vector<vantor::Node*>{bg, animation, board}) EXPECT_FALSE(n->isVisible());
    // The two calls add up to 0.15 s. After the first 0.05 s the map must still be hidden, and the
    // second call carries the clock past the 0.1 s mark.
    advance(0.05f, 0.05f);
    EXPECT_FALSE(bg->isVisible());
    advance(0.1f, 0.05f);
    for (vantor::Node* n : std::vector<vantor::Node*>{bg, animation, board}) EXPECT_TRUE(n->isVisible());
}

TEST_F(TownLayerTest, FileNamesFollowTheBackgroundIndexAndTheEventFolder) {
    // The saved town id decides the first background index, so it has to be stored before the
    // layer is built.
    SaveData::saveInt("town_id", 3);
    // The resource manager is a singleton and remembers the paths added earlier. Without the reset
    // the exact comparison of its list would depend on what ran before.
    ss::ResourceManager::getInstance()->reset();
    // The log has to be captured from before the layer is built, since the missing pictures are
    // reported while the reply is being turned into a map.
    towntest::Logged log;
    TownLayer* layer = makeLayer(towntest::townWith({{"town_event_name", "xmas"}}));
    EXPECT_EQ(layer->getBackgroundIndex(), 3);
    EXPECT_EQ(log.count("no background download/Town/back/xmas/back3_0.png"), 1);
    EXPECT_EQ(log.count("no building picture house.png"), 1);
    EXPECT_EQ(ss::ResourceManager::getInstance()->addedPaths(),
              std::vector<std::string>{"download/Town/animation/xmas/fountain/fountain.ssbp"});
    // Board pictures never take the event folder.
    EXPECT_EQ(log.count("no board picture download/Town/category/subcategory11.png"), 1);
    // From 3 the first call gives 4 and three more end on 1, so the index wraps round instead of
    // growing on.
    layer->changeBg();
    EXPECT_EQ(layer->getBackgroundIndex(), 4);
    for (int i = 0; i < 3; ++i) layer->changeBg();
    EXPECT_EQ(layer->getBackgroundIndex(), 1);
}

TEST_F(TownLayerTest, TheReplyClosesBothSocketsBeforeOpeningTheTownsOwn) {
    // Sockets of the category map, both authenticated.
    TalkSocket::setTalkSocket("http://127.0.0.1:3001/room-old");
    // lastClient() means the newest client, so each one is picked up right after its socket opens.
    // Once the town opens its own sockets the old ones can't be reached this way.
    vantor::SocketIOClient* oldRoom = sio->lastClient();
    authenticate(oldRoom);
    TalkSocketArea::setTalkSocket("http://127.0.0.1:3001/area/9/9");
    vantor::SocketIOClient* oldArea = sio->lastClient();
    authenticate(oldArea);

    TownScene* townScene = enterTown();
    ASSERT_NE(townScene, nullptr);
    TownLayer* layer = townScene->getTownLayer();
    EXPECT_TRUE(sio->closed(oldRoom));
    EXPECT_TRUE(sio->closed(oldArea));
    // "close_socket" has to be the last event on each old socket, so the server is told before the
    // connection goes and nothing follows it.
    EXPECT_EQ(emittedEvents(oldRoom).back(), "close_socket");
    EXPECT_EQ(emittedEvents(oldArea).back(), "close_socket");
    // The room socket opens first, then the area socket, at the reply's addresses.
    const std::vector<vantor::SocketIOClient*> clients = sio->clients();
    // The list keeps closed clients in the order they were opened. Entries 0 and 1 are the old
    // room and area sockets, which leaves 2 and 3 for the town's own.
    ASSERT_EQ(clients.size(), 4u);
    EXPECT_EQ(sio->url(clients[2]), towntest::kRoomUrl);
    EXPECT_EQ(sio->url(clients[3]), towntest::kAreaUrl);
    EXPECT_EQ(SaveData::loadInt("channel_no"), 3);
    // Both sockets hang on the running scene, not on the layer.
    EXPECT_EQ(TalkSocket::getInstance()->getParent(), director()->getRunningScene());
    EXPECT_EQ(TalkSocketArea::getInstance()->getParent(), director()->getRunningScene());
    // The delegate lists hold base class pointers, so the layer is converted to that type before
    // it is looked up.
    auto listens = [layer](const std::vector<TalkSocketDelegate*>& d) {
        return std::find(d.begin(), d.end(), static_cast<TalkSocketDelegate*>(layer)) != d.end();
    };
    EXPECT_TRUE(listens(TalkSocket::getInstance()->getDelegates()));
    EXPECT_TRUE(listens(TalkSocketArea::getInstance()->getDelegates()));
    // The menu shows the channel the server chose.
    auto* menu = dynamic_cast<TownMenuLayer*>(townScene->getChildByTag(TownScene::kMenuTag));
    ASSERT_NE(menu, nullptr);
    auto* label = dynamic_cast<vantor::Label*>(menu->getStrip()->getChildByTag(TownMenuLayer::kChannelLabelTag));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "3");
}

TEST_F(TownLayerTest, AFailedOrBrokenReplyLeavesTheTownEmptyAndTheSocketsAlone) {
    TalkSocket::setTalkSocket("http://127.0.0.1:3001/room-old");
    vantor::SocketIOClient* oldRoom = sio->lastClient();
    // The first body can't be parsed at all. The second is valid JSON but an array where an object
    // is needed, so it gets past the parser and must be turned away by its shape.
    for (const char* body : {"not json", "[1, 2]"}) {
        SCOPED_TRACE(body);
        TownLayer* layer = TownLayer::create();
        scene->addChild(layer);
        reply(callsTo(std::string(kHost) + TownLayer::kTownDataPath).back(), body);
        EXPECT_FALSE(sio->closed(oldRoom));
        EXPECT_EQ(layer->getChildByName("bg"), nullptr);
        // The one client is the old room socket, which shows that no new socket was opened either.
        EXPECT_EQ(sio->clients().size(), 1u);
        // The layer is taken out so that the second body is tried on a scene without leftovers
        // from the first.
        layer->removeFromParent();
    }
}

TEST_F(TownLayerTest, TheStartPointLandsAtTheDesignCentreWithinTheBounds) {
    // Start point 3 at (1000, 1000) goes to the centre across; up and down the map at
    // 0.6 is lower than the screen, so the clamp puts its foot at the bottom.
    TownScene* townScene = enterTown(towntest::townWith({{"start_index", 3}}));
    ASSERT_NE(townScene, nullptr);
    TownLayer* layer = townScene->getTownLayer();
    frame();
    // Point 3 lies 1000 in from the map's left edge, which is 600 at a scale of 0.6. The map has
    // to move 240 to the left to bring it to 360, the centre across.
    const vantor::Vec2 onScreen = layer->getImagePosition(layer->getIndexPoint(3));
    EXPECT_NEAR(onScreen.x, 360, 0.01);
    EXPECT_EQ(layer->getPositionY(), 0);
    // A start point near the left edge is clamped onto the map across too.
    TownScene* edge = enterTown(towntest::townWith({{"start_index", 0}}));
    ASSERT_NE(edge, nullptr);
    frame();
    EXPECT_EQ(edge->getTownLayer()->getPosition(), vantor::Vec2(0, 0));
}

TEST_F(TownLayerTest, TheTalkDrawerComesOnceTheAreaSocketIsIn) {
    TownScene* townScene = enterTown();
    ASSERT_NE(townScene, nullptr);
    vantor::SocketIOClient* area = areaClient();
    // The reply alone doesn't finish the scene. The flag turns true once the talk drawer has been
    // added.
    EXPECT_FALSE(townScene->getIsCreateFinish());
    authenticate(area);
    EXPECT_EQ(townScene->getChildByTag(TownLayer::kTalkSceneTag), nullptr) << "0.1 s later";
    // The drawer comes 0.1 s after the authentication, and the extra 0.05 s keeps the check clear
    // of the exact moment.
    run(0.15f);
    auto* talk = dynamic_cast<TalkScene*>(townScene->getChildByTag(TownLayer::kTalkSceneTag));
    ASSERT_NE(talk, nullptr);
    EXPECT_EQ(talk->getLocalZOrder(), 10);
    EXPECT_TRUE(townScene->getIsCreateFinish());
    // A second authentication (a reconnect) adds no second drawer.
    sio->fireEvent(area, "user_auth_ok", "{}");
    run(0.2f);
    int drawers = 0;
    for (vantor::Node* child : townScene->getChildren())
        if (dynamic_cast<TalkScene*>(child) != nullptr) ++drawers;
    EXPECT_EQ(drawers, 1);
    // The drawer's user callback starts a one-to-one talk with another user only.
    vantor::SocketIOClient* room = roomClient();
    // One-to-one talks start over the room socket, so this client is authenticated as well, while
    // the drawer waited for the area socket.
    authenticate(room);
    talk->userTapCallback(kOwn);
    talk->userTapCallback(42);
    std::vector<std::string> starts;
    // The room client has sent other events too, so its emits are filtered by name. Tapping the
    // own id must leave no entry, which leaves the single one for user 42.
    for (const auto& e : sio->emits(room))
        if (e.event == "start_talk_1on1") starts.push_back(e.payload);
    EXPECT_EQ(starts, std::vector<std::string>{"{\"user_master_id\": 42}"});
}

TEST_F(TownLayerTest, OneCommandOutAndOneInPerTick) {
    // Index 2 allows 50 players. At index 0 the limit is 10 and half of the twenty would be
    // refused, so the queue could not be measured.
    SaveData::saveInt("max_player_count_index_on_map", 2);
    TownLayer* layer = makeLayer();
    vantor::SocketIOClient* area = areaClient();
    authenticate(area);
    // Twenty players enter at once: their looks are asked for one per 0.1 s, in order.
    for (int user = 1; user <= 20; ++user) arrive("enter:" + std::to_string(user) + ",2,0");
    // One frame is shorter than a tick, so the commands have been received but none has been run
    // yet.
    frame();
    EXPECT_EQ(layer->getIncomingCommands().size(), 20u);
    std::vector<std::string> expected;
    for (int user = 1; user <= 20; ++user) expected.push_back("avatar_data:" + std::to_string(user) + ",0");
    // Ten ticks of 0.1 s fit into 1.02 s and each takes one command, so 20 becomes 10. The 0.02 s
    // keeps the tenth tick from falling on the edge.
    run(1.02f);
    EXPECT_EQ(layer->getIncomingCommands().size(), 10u);
    run(1.0f);
    EXPECT_TRUE(layer->getIncomingCommands().empty());
    // The out queue also carries the "enter:" of each second, so the last look request
    // leaves a few ticks later.
    run(0.5f);
    std::vector<std::string> sent = townCommands(area);
    // The "enter:" texts are mixed in because no own avatar exists here. They are dropped so that
    // the order of the look requests can be compared by itself.
    sent.erase(std::remove_if(sent.begin(), sent.end(), [](const std::string& t) { return t.rfind("enter:", 0) == 0; }),
               sent.end());
    EXPECT_EQ(sent, expected);
}

TEST_F(TownLayerTest, EnterEverySecondUntilTheOwnAvatarExistsThenLiveEveryEleven) {
    TownLayer* layer = makeLayer();
    vantor::SocketIOClient* area = areaClient();
    authenticate(area);
    SaveData::saveInt("channel_no", 3);
    // One "enter:" goes out per second, so 3.1 s give three. The text holds the own id, town 2,
    // the saved channel 3 and start point 1.
    run(3.1f);
    EXPECT_EQ(townCommands(area), std::vector<std::string>(3, "enter:12345,2,3,1"));

    // The server echoes the own "enter"; the own avatar is made only from the answer.
    arrive("enter:12345,2,1");
    // One tick runs the incoming "enter:", which queues the look request, and a tick of the
    // outgoing queue sends it. A single 0.1 s tick would not be sure to cover both.
    run(0.25f);
    EXPECT_EQ(layer->getOwnModel(), nullptr);
    EXPECT_EQ(townCommands(area).back(), "avatar_data:12345,1");
    arrive(lookOf(kOwn, 1, "me"));
    run(0.5f);
    ASSERT_NE(layer->getOwnModel(), nullptr);
    EXPECT_TRUE(layer->isOwnAvatarReady());
    // Emits are counted from this mark on, so the "enter:" texts sent before the avatar existed
    // don't spoil the counts below.
    size_t mark = sio->emits(area).size();

    // At one "live:" every eleven seconds, 33 s hold three of them. No "enter:" may be among them,
    // since the own avatar now exists.
    run(33.0f);
    std::vector<std::string> sent = townCommands(area, mark);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "live:"), 3);
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const std::string& t) { return t.rfind("enter:", 0) == 0; }), 0);

    // "leave:" for the own id drops the own avatar: "enter:" starts again.
    arrive("leave:12345,2");
    run(0.15f);
    EXPECT_EQ(layer->getOwnModel(), nullptr);
    mark = sio->emits(area).size();
    run(1.05f);
    EXPECT_EQ(townCommands(area, mark), std::vector<std::string>{"enter:12345,2,3,1"});
}

TEST_F(TownLayerTest, OwnMovesAndMotionsTakeEffectOnlyWhenTheyComeBack) {
    TownLayer* layer = makeLayer();
    vantor::SocketIOClient* area = areaClient();
    authenticate(area);
    // The own avatar goes through the same two stages as another player's: the relayed "enter:"
    // first, then the look. A look without the "enter:" before it would be ignored.
    arrive("enter:12345,2,1");
    run(0.15f);
    arrive(lookOf(kOwn, 1, "me"));
    run(0.5f);
    Mesh2DAppModel* own = layer->getOwnModel();
    ASSERT_NE(own, nullptr);
    layer->doMotion("wave");
    run(0.25f);
    EXPECT_EQ(townCommands(area).back(), "motion:12345,2,wave");
    // Asking for a motion or a walk only sends text, so the avatar still stands on point 1.
    EXPECT_EQ(own->getNowIndex(), 1);
    // A tap on point 3 asks to walk there; the avatar stays until the server relays it.
    ASSERT_TRUE(layer->checkPoint(layer->getImagePosition(layer->getIndexPoint(3))));
    run(0.15f);
    // The fields are the own id, the town, the target point 3 and the flag 1 for a point that can
    // be reached.
    EXPECT_EQ(townCommands(area).back(), "move:12345,2,3,1");
    EXPECT_FALSE(own->isMoving());
    arrive("move:12345,2,3,1");
    run(0.15f);
    EXPECT_TRUE(own->isMoving());
    // Points 1 and 3 are joined through 2. The route lists the point the avatar starts from as
    // well as the target.
    const QelVector<int> route = own->getTargetIndexList();
    EXPECT_EQ(std::vector<int>(route.begin(), route.end()), (std::vector<int>{1, 2, 3}));
    EXPECT_NE(layer->getDestinationMarker(), nullptr);
}

TEST_F(TownLayerTest, LeaveGoesOutBeforeTheLayerStopsListening) {
    TownLayer* layer = makeLayer();
    vantor::SocketIOClient* area = areaClient();
    authenticate(area);
    bool listeningAtLeave = false;
    const size_t before = sio->emits(area).size();
    // Removing the layer gives up its parent's reference. The extra one keeps the object alive for
    // the pointer comparison and the checks after it.
    layer->retain();
    layer->removeFromParent();
    const std::vector<TalkSocketDelegate*> d = TalkSocketArea::getInstance()->getDelegates();
    listeningAtLeave = std::find(d.begin(), d.end(), static_cast<TalkSocketDelegate*>(layer)) != d.end();
    // No time passes between the removal and this check, so "leave:" is sent at once and does not
    // wait in the queue for a tick that the layer would no longer get.
    ASSERT_EQ(sio->emits(area).size(), before + 1);
    EXPECT_EQ(townCommands(area).back(), "leave:12345,2");
    EXPECT_FALSE(listeningAtLeave);
    // Gives back the reference taken above, which otherwise would keep the layer in memory.
    layer->release();
}

TEST_F(TownLayerTest, ThePlayerLimitRefusesTheEleventhButNeverTheOwnAvatar) {
    struct Case {
        int index;
        int limit;
    };
    // Indices 0, 1 and 2 have limits of their own. 7 is beyond them and falls back to 10, the same
    // as index 0.
    for (const Case& c : {Case{0, 10}, Case{1, 30}, Case{2, 50}, Case{7, 10}}) {
        SCOPED_TRACE(c.index);
        SaveData::saveInt("max_player_count_index_on_map", c.index);
        EXPECT_EQ(TownLayer::getMaxPlayerCount(), c.limit);
    }
    SaveData::saveInt("max_player_count_index_on_map", 0);
    TownLayer* layer = makeLayer();
    towntest::Logged log;
    // addModel() counts a player when the look is asked for, not when the figure appears. Users 1
    // to 10 fill the limit and 11 is refused and logged.
    for (int user = 1; user <= 11; ++user) layer->addModel(user, "", 0);
    EXPECT_EQ(layer->getCreatedModelCount(), 10);
    EXPECT_EQ(log.count("addModel() failed. The reason is max_player_count"), 1);
    // The own avatar gets in although the count already stands at 10, so the count may exceed the
    // limit by one.
    layer->addModel(kOwn, "", 0);
    EXPECT_EQ(layer->getCreatedModelCount(), 11);
    // Ten look requests and the own one make eleven. The refused player has queued nothing.
    EXPECT_EQ(layer->getOutgoingCommands().size(), 11u);
    EXPECT_EQ(layer->getOutgoingCommands().back(), "avatar_data:12345,0");
}

TEST_F(TownLayerTest, EnterLeaveAndLookInEveryOrderShowOnlyWhoIsThere) {
    // Each step runs one command at once; "frames" lets the look's textures be composed,
    // so a leave before it comes after the look but before the figure is made.
    struct Case {
        const char* name;
        std::vector<std::string> steps;
        bool shown;
        // How many places the layer counts as taken at the end. It must agree with what is shown,
        // because a place left over from someone who has gone would use up the player limit.
        int count;
    };
    const std::string enter = "enter:7,2,2", leave = "leave:7,2", look = lookOf(7, 2, "seven");
    const std::vector<Case> cases = {
        {"enter look", {enter, look, "frames"}, true, 1},
        {"enter leave look", {enter, leave, look, "frames"}, false, 0},
        {"enter look leave", {enter, look, "frames", leave}, false, 0},
        {"enter look leave before the figure is made", {enter, look, leave, "frames"}, false, 0},
        {"enter leave enter look", {enter, leave, enter, look, "frames"}, true, 1},
        {"enter enter look look", {enter, enter, look, "frames", look, "frames"}, true, 1},
        {"a look nobody asked for", {look, "frames"}, false, 0},
        {"leave of someone never seen", {leave, "frames"}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a layer of its own, so no pending request or counted place carries over
        // from the case before.
        TownLayer* layer = makeLayer();
        for (const std::string& step : c.steps) {
            if (step == "frames") {
                run(0.5f);
                continue;
            }
            // Receiving only queues the command and execCommand() runs it directly, so the order
            // of steps doesn't depend on the 0.1 s tick.
            layer->receiveTownCommand(TownCommand::toPayload(step));
            layer->execCommand();
        }
        // Half a second more gives a figure that should not appear the time to do so, which makes
        // the negative cases meaningful.
        run(0.5f);
        EXPECT_EQ(layer->getModel(7) != nullptr, c.shown);
        EXPECT_EQ(layer->getPlayerModels().size(), c.shown ? 1 : 0);
        EXPECT_EQ(layer->getNameLabels().size(), c.shown ? 1 : 0);
        EXPECT_EQ(layer->getCreatedModelCount(), c.count);
        layer->removeFromParent();
    }
}

TEST_F(TownLayerTest, PlayersWhoLeftBeforeTheirLookCameLeaveRoomForOthers) {
    SaveData::saveInt("max_player_count_index_on_map", 0);
    TownLayer* layer = makeLayer();
    auto exec = [layer](const std::string& text) {
        layer->receiveTownCommand(TownCommand::toPayload(text));
        layer->execCommand();
    };
    // With index 0 there are ten places. Each "enter:" takes one and its "leave:" must give it
    // back although no look has come, or these ten would fill the map and user 11 would be
    // refused.
    for (int user = 1; user <= 10; ++user) {
        exec("enter:" + std::to_string(user) + ",2,0");
        exec("leave:" + std::to_string(user) + ",2");
    }
    EXPECT_EQ(layer->getCreatedModelCount(), 0);
    towntest::Logged log;
    exec("enter:11,2,0");
    EXPECT_EQ(log.count("max_player_count"), 0);
    EXPECT_EQ(layer->getOutgoingCommands().back(), "avatar_data:11,0");
    // The looks of those who left come late: nobody is shown for them.
    for (int user = 1; user <= 10; ++user) exec(lookOf(user, 0));
    // This is the one look with a request still open, so it alone becomes a figure.
    exec(lookOf(11, 0, "eleven"));
    run(0.5f);
    ASSERT_EQ(layer->getPlayerModels().size(), 1);
    EXPECT_EQ(layer->getPlayerModels().at(0)->getUserMasterId(), 11);
    EXPECT_EQ(layer->getCreatedModelCount(), 1);
}

TEST_F(TownLayerTest, TheFiveListsStayParallelThroughAddAndRemove) {
    TownLayer* layer = makeLayer();
    // The own id stands at index 2. Taking out user 5 at index 1 moves it to 1, which shows
    // whether the lists shift together.
    const std::vector<int> users = {3, 5, kOwn, 8};
    for (int user : users) layer->addModelCallback(user, "user" + std::to_string(user), 0);
    // A duplicate look changes nothing and gives the count back.
    layer->addModel(5, "", 0);  // already shown: nothing
    layer->addModelCallback(5, "again", 0);
    // The lists are matched by index, so sizes and entries are both compared. A failed ASSERT
    // leaves just this lambda and the test carries on after the call. The name "again" from the
    // duplicate look would show up here as a mismatch.
    auto check = [layer](const std::vector<int>& expected) {
        const auto& models = layer->getPlayerModels();
        ASSERT_EQ(models.size(), static_cast<int>(expected.size()));
        ASSERT_EQ(layer->getNameLabels().size(), models.size());
        ASSERT_EQ(layer->getBalloonSprites().size(), models.size());
        ASSERT_EQ(layer->getBalloonLabels().size(), models.size());
        ASSERT_EQ(layer->getBalloonTimes().size(), models.size());
        for (int i = 0; i < models.size(); ++i) {
            EXPECT_EQ(models.at(i)->getUserMasterId(), expected[static_cast<size_t>(i)]);
            EXPECT_EQ(layer->getNameLabels().at(i)->getString(), "user" + std::to_string(expected[static_cast<size_t>(i)]));
            EXPECT_EQ(layer->getNameLabels().at(i)->getParent(), layer);
            EXPECT_EQ(layer->getBalloonSprites().at(i)->getParent(), layer);
        }
    };
    check(users);
    layer->commentModel(kOwn, "hello");
    EXPECT_TRUE(layer->getBalloonSprites().at(2)->isVisible());
    layer->removeModel(5);
    check({3, kOwn, 8});
    EXPECT_EQ(layer->getBalloonLabels().at(1)->getString(), "hello") << "the balloon moved with its model";
    layer->removeModel(42);  // not shown: nothing
    check({3, kOwn, 8});
    layer->removeModels();
    check({});
    EXPECT_EQ(layer->getOwnModel(), nullptr);
    EXPECT_EQ(layer->getCreatedModelCount(), 0);
}

TEST_F(TownLayerTest, AnAvatarChangeFetchesTheNewLookAtTheCurrentPoint) {
    TownLayer* layer = makeLayer();
    // The model is placed directly on point 2, without a request, so the outgoing queue is still
    // empty when the change arrives.
    layer->addModelCallback(9, "nine", 2);
    layer->receiveTownCommand(TownCommand::toPayload("avatar:9,2"));
    layer->execCommand();
    // The old figure goes before the new look is there, so the user is missing from the map for
    // that time.
    EXPECT_EQ(layer->getModel(9), nullptr);
    EXPECT_EQ(layer->getOutgoingCommands().back(), "avatar_data:9,2");
    // For a user who is not shown nothing is fetched.
    layer->receiveTownCommand(TownCommand::toPayload("avatar:10,2"));
    layer->execCommand();
    // The one entry is still the request for user 9.
    EXPECT_EQ(layer->getOutgoingCommands().size(), 1u);
}

TEST_F(TownLayerTest, TheOwnLookChangeLeavesNoStaleOwnAvatar) {
    TownLayer* layer = makeLayer();
    layer->addModelCallback(kOwn, "me", 2);
    ASSERT_NE(layer->getOwnModel(), nullptr);
    // The own "avatar:" comes back: the old model goes at once, and with it the own
    // avatar (taps and enter see it gone) until the new look arrives.
    layer->receiveTownCommand(TownCommand::toPayload("avatar:12345,2"));
    layer->execCommand();
    EXPECT_EQ(layer->getOwnModel(), nullptr);
    EXPECT_EQ(layer->getOutgoingCommands().back(), "avatar_data:12345,2");
    EXPECT_TRUE(layer->checkPoint(layer->getImagePosition(layer->getIndexPoint(3))));
    // The tap counts as used although nothing comes of it, and the one entry in the queue is the
    // look request from above.
    EXPECT_EQ(layer->getOutgoingCommands().size(), 1u) << "no move without an own avatar";
    layer->addModelCallback(kOwn, "me", 2);
    EXPECT_NE(layer->getOwnModel(), nullptr);
}

TEST_F(TownLayerTest, NonPlayerCharactersStandOnlyOnConnectedPoints) {
    // Just the first entry may be placed. The second stands on point 4, which has no connection,
    // the third repeats id 501 and is dropped although point 1 is connected, and the fourth names
    // point 40 where there are five points.
    TownLayer* layer = makeLayer(towntest::townWith({{"town_npc_data", json11::Json::object{
        {"0", json11::Json::object{{"npc_chara_id", "501"}, {"start_index", "2"}, {"chara_type", "cat"}, {"sex", "1"},
                                   {"move_range", "2"}, {"fade_inout_flg", "Y"}}},
        {"1", json11::Json::object{{"npc_chara_id", "502"}, {"start_index", "4"}, {"chara_type", "cat"}, {"sex", "1"},
                                   {"move_range", "2"}, {"fade_inout_flg", "N"}}},
        {"2", json11::Json::object{{"npc_chara_id", "501"}, {"start_index", "1"}, {"chara_type", "cat"}, {"sex", "1"},
                                   {"move_range", "2"}, {"fade_inout_flg", "N"}}},
        {"3", json11::Json::object{{"npc_chara_id", "503"}, {"start_index", "40"}, {"chara_type", "cat"}, {"sex", "1"},
                                   {"move_range", "2"}, {"fade_inout_flg", "N"}}}}}}));
    run(0.5f);
    ASSERT_EQ(layer->getNpcModels().size(), 1);
    EXPECT_EQ(layer->getNpcModels().at(0)->getNpcCharaId(), 501);
    EXPECT_EQ(layer->getNpcModels().at(0)->getNowIndex(), 2);
    layer->removeNpcModels();
    EXPECT_EQ(layer->getNpcModels().size(), 0);
}

TEST_F(TownLayerTest, Services) {
    TownLayer* layer = makeLayer(towntest::townWith({{"town_point_list", "100,200,300"}}));
    EXPECT_EQ(TownLayer::getZorder(600), 9400);
    EXPECT_GT(TownLayer::getZorder(600), TownLayer::getZorder(700)) << "lower on the map draws in front";
    // The list is read in pairs, so "100,200,300" gives the point (100, 200) and the 300 is left
    // out.
    ASSERT_EQ(layer->getPoints().size(), 1) << "an odd last number makes no point";
    EXPECT_EQ(layer->getIndexPoint(0), vantor::Vec2(100, 200));
    // Converting there and back must return the same place at each scale. The tolerance allows for
    // float rounding.
    for (float s : {0.6f, 0.8f, 1.0f, 1.37f, 2.0f}) {
        SCOPED_TRACE(s);
        layer->setScale(s);
        for (const vantor::Vec2& q : {vantor::Vec2(0, 0), vantor::Vec2(360, 640), vantor::Vec2(713.5f, 88.25f)}) {
            const vantor::Vec2 back = layer->convertFromMesh2DToLayer(layer->convertFromLayerToMesh2D(q));
            EXPECT_NEAR(back.x, q.x, 1e-3);
            EXPECT_NEAR(back.y, q.y, 1e-3);
        }
    }
    // The blocked users: two from the town data, one more added once, one of two deleted.
    layer->addNgUser(5);
    layer->addNgUser(5);
    // One call removes one entry, so the second 77 remains. Deleting 404, which is not in the
    // list, changes nothing.
    layer->deleteNgUser(77);
    layer->deleteNgUser(404);
    const QelVector<int> ngUsers = layer->getNgUserList();
    EXPECT_EQ(std::vector<int>(ngUsers.begin(), ngUsers.end()), (std::vector<int>{77, 5}));
    // Points 1 and 4 are judged by the connections alone, since the point list of this town holds
    // just index 0.
    EXPECT_TRUE(layer->checkPointIsMove(1));
    EXPECT_FALSE(layer->checkPointIsMove(4));
}

TEST_F(TownLayerTest, TapTestsBeforeAndAfterTheOwnAvatarExists) {
    TownLayer* layer = makeLayer();
    const vantor::Vec2 point3 = layer->getImagePosition(layer->getIndexPoint(3));
    // Before the own avatar exists every tap is used up and nothing is sent.
    EXPECT_TRUE(layer->checkThreadPoint(point3));
    EXPECT_TRUE(layer->checkPoint(point3));
    EXPECT_TRUE(layer->getOutgoingCommands().empty());

    layer->addModelCallback(kOwn, "me", 1);
    // The point it stands on sends nothing; an unreachable point sends flag 0.
    EXPECT_TRUE(layer->checkPoint(layer->getImagePosition(layer->getIndexPoint(1))));
    EXPECT_TRUE(layer->getOutgoingCommands().empty());
    EXPECT_TRUE(layer->checkPoint(layer->getImagePosition(layer->getIndexPoint(4))));
    EXPECT_EQ(layer->getOutgoingCommands().back(), "move:12345,2,4,0");
    // A tap away from the points returns false, so the caller can offer it to something else.
    EXPECT_FALSE(layer->checkPoint(vantor::Vec2(-500, -500)));
    // The board (a sprite without a picture here: no size) takes no tap; another
    // player is found by its figure.
    EXPECT_FALSE(layer->checkThreadPoint(vantor::Vec2(-500, -500)));
    EXPECT_EQ(layer->checkAvatarSelect(vantor::Vec2(-500, -500)), 0);

    // With its picture's size the board takes the taps in its box and walks to one of its
    // points ("2,3") with flag 1; a tap outside it is no board tap and sends nothing.
    vantor::Sprite* board = layer->getThreadPointSprites().at(0);
    board->setContentSize(vantor::Size(120, 120));
    const vantor::Vec2 boardAt = layer->getImagePosition(board->getPosition());
    const size_t sent = layer->getOutgoingCommands().size();
    // A height of 120 reaches 60 up from the centre, so 61 misses while the corner at (-59, 59)
    // below still hits.
    EXPECT_FALSE(layer->checkThreadPoint(boardAt + vantor::Vec2(0, 61)));
    EXPECT_EQ(layer->getOutgoingCommands().size(), sent);
    EXPECT_TRUE(layer->checkThreadPoint(boardAt + vantor::Vec2(-59, 59)));
    ASSERT_EQ(layer->getOutgoingCommands().size(), sent + 1);
    const std::string toBoard = layer->getOutgoingCommands().back();
    // Either point may be chosen, so the test accepts both. Both are connected to point 1, hence
    // flag 1 in either case.
    EXPECT_TRUE(toBoard == "move:12345,2,2,1" || toBoard == "move:12345,2,3,1") << toBoard;

    // Another player's figure answers with its id in the box over its point, the own never.
    layer->addModelCallback(777, "other", 4);
    // The figure is made a little after the look, so time has to pass before the model can be
    // found.
    advance(0.2f);
    ASSERT_NE(layer->getModel(777), nullptr);
    const vantor::Vec2 point4 = layer->getImagePosition(layer->getIndexPoint(4));
    // The samples put the edges between 24 and 26 to the right, between 59 and 61 above and
    // between 9 and 11 below. The box thus reaches much further up from the point than down.
    for (const vantor::Vec2& in : {point4, point4 + vantor::Vec2(-24, 59), point4 + vantor::Vec2(24, -9)})
        EXPECT_EQ(layer->checkAvatarSelect(in), 777) << in.x << "," << in.y;
    for (const vantor::Vec2& out : {point4 + vantor::Vec2(0, 61), point4 + vantor::Vec2(26, 0), point4 + vantor::Vec2(0, -11)})
        EXPECT_EQ(layer->checkAvatarSelect(out), 0) << out.x << "," << out.y;
    const vantor::Vec2 own = layer->getImagePosition(layer->getIndexPoint(1));
    EXPECT_EQ(layer->checkAvatarSelect(own), 0) << "the own figure";
}

} // namespace
