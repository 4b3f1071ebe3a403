// The town events: the event reply's banner and markers per kind, the step checks with a
// set random source, the pickup ends and their server replies, the finish with its reward
// and the "ended" banner, on a town scene built from the canned town.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Scene/Common/Layer/LoginBonus/PopupRewardLayer.h"
#include "Scene/Home/TownScene.h"
#include "Scene/Talk/Layer/Friend/FriendScrollLayer.h"
#include "TownTestSupport.h"
#include "Tools/Utility.h"
#include "mesh2d_app/Mesh2DAppModel.h"
#include "mesh2d_app/Mesh2DAppNpcModel.h"

using json11::Json;
using towntest::kOwn;
using towntest::TownTest;

namespace {

// The canned town's points: 0 (400,400), 1 (600,600), 2 (800,800), 3 (1000,1000), 4 (1800,200).
class TownEventTest : public TownTest {
public:
    // The coin count lives in the save data and not in the layer, so it is set back here;
    // otherwise coins found earlier could show up in a banner.
    void SetUp() override {
        TownTest::SetUp();
        SaveData::saveInt("event_collection_count", 0);
    }

    /// A town scene replacing the test scene with its town reply answered; its event
    /// request (0.1 s later) is left pending.
    TownLayer* enterTown() {
        // Order matters: the layer is built from the town reply, and only then does the event
        // request go out, which the 0.2 s run lets happen. Each call replaces the scene, so layers
        // from an earlier call must not be used any more.
        townScene = showTownScene();
        if (townScene == nullptr) return nullptr;
        answerTown();
        run(0.2f);
        return townScene->getTownLayer();
    }
    /// The town entered, its event request answered with one event entry.
    TownLayer* enterWithEvent(const Json::object& entry) {
        // The entry stands alone under "0" because the step checks do nothing when the reply holds
        // two entries. When the town could not be entered, null is passed on without an answer,
        // and the caller has to assert on it.
        TownLayer* layer = enterTown();
        if (layer != nullptr) answerLast(TownLayer::kEventDataPath, Json(Json::object{{"event_flg", true}, {"event_data", Json::object{{"0", entry}}}}));
        return layer;
    }
    // Gives the indexes of the matching requests over the whole test, oldest first, including
    // those of towns entered earlier in a loop. That is why the helpers below take the last one,
    // and why some tests compare against a count taken before.
    std::vector<size_t> calls(const char* path) const { return callsTo(std::string(kHost) + path); }
    // A fatal assertion leaves only this helper, not the test that called it, so the test goes on
    // without the reply and fails at its next check.
    void answerLast(const char* path, const Json& reply) {
        const std::vector<size_t> c = calls(path);
        ASSERT_FALSE(c.empty()) << "no request to " << path;
        this->reply(c.back(), reply.dump());
    }
    // Returns an empty text when nothing was sent, so a comparison fails with a readable message
    // instead of reading past the end of the list.
    std::string bodyOfLast(const char* path) const {
        const std::vector<size_t> c = calls(path);
        return c.empty() ? std::string() : http->call(c.back()).body;
    }
    // Tag 1 is the title with its counter and tag 2 the end time. The substitute text also stands
    // for a banner without such a label, and it keeps both cases apart from a label whose text is
    // empty.
    std::string bannerText(int tag) const {
        vantor::Sprite* banner = townScene->getBanner();
        auto* label = banner != nullptr ? dynamic_cast<vantor::Label*>(banner->getChildByTag(tag)) : nullptr;
        return label != nullptr ? label->getString() : std::string("<no banner>");
    }
    /// A reward popup on the town scene, or null.
    PopupRewardLayer* rewardPopup() const {
        // Only direct children of the town scene are searched, so a popup placed deeper would not
        // be found.
        for (vantor::Node* child : townScene->getChildren())
            if (auto* popup = dynamic_cast<PopupRewardLayer*>(child)) return popup;
        return nullptr;
    }

    // target is the number of coins that ends the event, and rate is what the draw from 1 to 100
    // is compared with. Each builder uses a log id of its own, so a request body shows which event
    // it was sent for.
    static Json::object collection(int target, int rate) {
        return {{"event_log_id", "71"}, {"event_type", "collection"}, {"event_message", "コイン"},
                {"event_message_time", "12/31 23:59"}, {"target_count", target}, {"get_rate", rate}};
    }
    // The goal and the count so far are given apart from the points. Neither is derived from the
    // number of markers: treasure({}, 1, 4) has no point at all and still reads 1/4.
    static Json::object treasure(const Json::object& points, int now = 0, int target = 3) {
        return {{"event_log_id", "72"}, {"event_type", "treasure"}, {"event_message", "宝"}, {"event_message_time", "1/1"},
                {"target_count", target}, {"now_get_count", now}, {"target_point", points}};
    }
    // The town, the point and the flag are all text. The flag "1" marks a treasure already found,
    // and the default "0" one still to be taken.
    static Json point(const char* town, const char* no, const char* got = "0") {
        return Json::object{{"town_id", town}, {"no", no}, {"get_flg", got}};
    }
    // The first entry is for town 9 and asks for 7 people; the second is for town 2, the one the
    // fixture enters. Code that simply took the first entry would show 7 as the goal and put the
    // marker on point 0.
    static Json::object meeting(const char* kind, const char* no, const char* people) {
        return {{"event_log_id", "73"}, {"event_type", kind}, {"event_message", "集合"}, {"event_message_time", "1/2"},
                {"target_point", Json::object{{"0", Json::object{{"town_id", "9"}, {"no", "0"}, {"people_count", "7"}, {"scale", "1"}}},
                                              {"1", Json::object{{"town_id", "2"}, {"no", no}, {"people_count", people}, {"scale", "1.5"}}}}}};
    }

    // Set by enterTown and read without a check by bannerText and rewardPopup, so those may be
    // called only after a town was entered successfully.
    TownScene* townScene = nullptr;
};

TEST_F(TownEventTest, TheEventRequestAndThePollWhileNoEventIsLoaded) {
    TownLayer* layer = enterTown();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getEventType(), "");
    EXPECT_EQ(bodyOfLast(TownLayer::kEventDataPath), suffixed("user_master_id=12345&town_id=2"));
    answerLast(TownLayer::kEventDataPath, Json(Json::object{{"event_flg", false}}));
    EXPECT_EQ(layer->getEventLogId(), "0");
    EXPECT_EQ(townScene->getBanner(), nullptr) << "no banner change for a town without an event";
    // The count is taken before the wait so that the checks measure only what the poll adds: ten
    // seconds bring exactly one more request. Once the event is loaded, another ten seconds leave
    // the number at before + 1.
    const size_t before = calls(TownLayer::kEventDataPath).size();
    run(10.0f, 0.1f);
    EXPECT_EQ(calls(TownLayer::kEventDataPath).size(), before + 1) << "the poll asks again while no event is loaded";
    answerLast(TownLayer::kEventDataPath, Json(Json::object{{"event_flg", true}, {"event_data", Json::object{{"0", collection(10, 30)}}}}));
    EXPECT_EQ(layer->getEventType(), "collection");
    run(10.0f, 0.1f);
    EXPECT_EQ(calls(TownLayer::kEventDataPath).size(), before + 1) << "no poll while an event is loaded";
}

TEST_F(TownEventTest, BannersPerKind) {
    struct Case {
        const char* name;
        Json::object entry;
        int storedCoins;
        std::string title;
        std::string end;
    };
    // One of the two characters is caught already, yet the expected title is the bare message:
    // unlike coins, treasures and meetings, this kind gets no counter.
    Json::object hunting{{"event_log_id", "74"}, {"event_type", "hunting"}, {"event_message", "つかまえろ"},
                         {"event_message_time", "1/3"},
                         {"target_npc", Json::object{{"0", Json::object{{"npc_chara_id", "501"}, {"get_flg", "0"}}},
                                                     {"1", Json::object{{"npc_chara_id", "502"}, {"get_flg", "1"}}}}}};
    Json::object posting{{"event_log_id", "75"}, {"event_type", "thread_posting"}, {"event_message", "シェア"}, {"event_message_time", "1/4"}};
    // An unknown kind gets no banner, but it still counts as loaded, as the last check of the loop
    // shows. By the rule of the poll test, the layer then doesn't ask again.
    Json::object unknown{{"event_log_id", "76"}, {"event_type", "dance"}, {"event_message", "踊れ"}, {"event_message_time", "1/5"}};
    // The left number has a different source for each kind: the save data for coins (3 of 10), the
    // reply for treasures (1 of 4), and the avatars on the point for meetings, which is 0 because
    // the test adds none.
    const std::vector<Case> cases = {
        {"coins found before", collection(10, 30), 3, "コイン[3/10個]", "12/31 23:59"},
        {"a stored -1 counts 0", collection(10, 30), -1, "コイン[0/10個]", "12/31 23:59"},
        {"treasure", treasure({}, 1, 4), 0, "宝[1/4個]", "1/1"},
        {"meeting", meeting("meeting", "3", "5"), 0, "集合[0/5人]", "1/2"},
        {"meeting_friend", meeting("meeting_friend", "3", "2"), 0, "集合[0/2人]", "1/2"},
        {"hunting", hunting, 0, "つかまえろ", "1/3"},
        {"posting", posting, 0, "シェア", "1/4"},
        {"an unknown kind", unknown, 0, "<no banner>", "<no banner>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to be stored before the town is entered, because the banner is filled from it when
        // the event reply arrives.
        SaveData::saveInt("event_collection_count", c.storedCoins);
        TownLayer* layer = enterWithEvent(c.entry);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(bannerText(1), c.title);
        EXPECT_EQ(bannerText(2), c.end);
        EXPECT_EQ(layer->getEventType(), c.entry.at("event_type").string_value()) << "the event stays loaded";
    }
}

TEST_F(TownEventTest, TreasureMarkersOnlyForThisTownsPointsNotYetFound) {
    // Opened before the town is entered, as the line about the bad point is logged while the event
    // reply is handled.
    towntest::Logged log;
    TownLayer* layer = enterWithEvent(treasure({{"0", point("2", "1")},
                                                {"1", point("3", "2")},        // another town
                                                {"2", point("2", "2", "1")},   // found already
                                                {"3", point("2", "40")},       // not a point of the town
                                                {"4", point("2", "3")}}));
    ASSERT_NE(layer, nullptr);
    // Entries 0 and 4 are left, for points 1 and 3. The sprites and the players are parallel
    // lists, so index 1 means point 3 in both. The sizes are asserted first because the lines
    // below index into them.
    ASSERT_EQ(layer->getTreasureSprites().size(), 2);
    ASSERT_EQ(layer->getTreasurePlayers().size(), 2);
    EXPECT_EQ(layer->getTreasureSprites().at(0)->getName(), "1");
    EXPECT_EQ(layer->getTreasureSprites().at(0)->getPosition(), vantor::Vec2(600, 600));
    EXPECT_EQ(layer->getTreasureSprites().at(1)->getName(), "3");
    EXPECT_EQ(layer->getTreasurePlayers().at(1)->getPosition(), vantor::Vec2(1000, 1000));
    EXPECT_EQ(layer->getTreasurePlayers().at(1)->getPlayAnimeName(), "diamond/anime_1");
    EXPECT_EQ(layer->getTreasureSprites().at(0)->getParent(), layer);
    EXPECT_EQ(log.count("treasure point 40 is not a point of the town"), 1);
}

TEST_F(TownEventTest, CoinsAreFoundByChanceOnTheOwnStepsOnly) {
    struct Case {
        int rate;
        int draw;
        bool found;
    };
    // A draw below the rate finds a coin: rate 1 never, rate 101 always.
    for (const Case& c : {Case{1, 1, false}, Case{1, 100, false}, Case{101, 100, true}, Case{101, 1, true}, Case{30, 29, true},
                          Case{30, 30, false}}) {
        SCOPED_TRACE("rate " + std::to_string(c.rate) + " draw " + std::to_string(c.draw));
        // The case before may have found a coin and stored 1, which would otherwise be the
        // starting count of this one.
        SaveData::saveInt("event_collection_count", 0);
        TownLayer* layer = enterWithEvent(collection(10, c.rate));
        ASSERT_NE(layer, nullptr);
        // The source belongs to the layer, so it is set anew for each town entered. It also checks
        // the range asked for, since the rates make sense only against 1 to 100.
        layer->setRandomSource([&c](int lo, int hi) {
            EXPECT_EQ(lo, 1);
            EXPECT_EQ(hi, 100);
            return c.draw;
        });
        // Drops the sounds heard so far, so the list compared below holds just what this step
        // plays.
        clearSounds();
        layer->didNoticeMoveModel(777, 1);
        EXPECT_EQ(layer->getCollectionCount(), 0) << "another player's step";
        layer->didNoticeMoveModel(kOwn, 1);
        EXPECT_EQ(layer->getCollectionCount(), c.found ? 1 : 0);
        EXPECT_EQ(layer->isPickingUp(), c.found);
        // The coin is saved with the step itself, before its animation ends.
        EXPECT_EQ(SaveData::loadInt("event_collection_count"), c.found ? 1 : 0);
        EXPECT_EQ(layer->getCoinAnimation() != nullptr, c.found);
        if (!c.found) continue;
        EXPECT_EQ(bannerText(1), "コイン[1/10個]");
        EXPECT_EQ(layer->getCoinAnimation()->getParent(), townScene);
        EXPECT_EQ(layer->getCoinAnimation()->getLocalZOrder(), 100000);
        EXPECT_EQ(sounds(), std::vector<std::string>{"get_coin.mp3"});
        // No second coin while the first is being picked up.
        layer->didNoticeMoveModel(kOwn, 2);
        EXPECT_EQ(layer->getCollectionCount(), 1);
        // The end of the animation, not the step, releases the pickup mark and the animation
        // pointer.
        ASSERT_TRUE(layer->getCoinAnimation()->finishNow());
        EXPECT_FALSE(layer->isPickingUp());
        EXPECT_EQ(layer->getCoinAnimation(), nullptr);
        EXPECT_TRUE(calls(TownLayer::kFinishEventPath).empty()) << "the goal is not reached";
    }
}

TEST_F(TownEventTest, TheCoinThatReachesTheGoalFinishesTheEvent) {
    SaveData::saveInt("event_collection_count", 2);
    // Two coins are stored and the goal is 3, so one more is enough. At rate 101 any draw from 1
    // to 100 succeeds, and the test needs no random source of its own.
    TownLayer* layer = enterWithEvent(collection(3, 101));
    ASSERT_NE(layer, nullptr);
    layer->didNoticeMoveModel(kOwn, 1);
    ASSERT_NE(layer->getCoinAnimation(), nullptr);
    ASSERT_TRUE(layer->getCoinAnimation()->finishNow());
    // Unlike after an ordinary coin, the mark stays when the animation ends, so no further step
    // can start a pickup while the finish request is open.
    EXPECT_TRUE(layer->isPickingUp()) << "the finish is under way";
    EXPECT_EQ(bodyOfLast(TownLayer::kFinishEventPath), suffixed("user_master_id=12345&town_id=2&event_log_id=71"));
}

TEST_F(TownEventTest, TwoTreasuresUnderOnePointAreTakenOneStepAtATime) {
    TownLayer* layer = enterWithEvent(treasure({{"0", point("2", "2")}, {"1", point("2", "2")}, {"2", point("2", "3")}}));
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->getTreasureSprites().size(), 3);
    // Remembered in order to show which of the two goes first: after the step the former second
    // sprite is at index 0.
    vantor::Sprite* second = layer->getTreasureSprites().at(1);
    layer->didNoticeMoveModel(777, 2);
    EXPECT_EQ(layer->getTreasureSprites().size(), 3) << "another player's step";
    clearSounds();
    layer->didNoticeMoveModel(kOwn, 2);
    ASSERT_EQ(layer->getTreasureSprites().size(), 2);
    EXPECT_EQ(layer->getTreasureSprites().at(0), second);
    EXPECT_EQ(layer->getTreasurePlayers().size(), 2);
    EXPECT_EQ(sounds(), std::vector<std::string>{"get_4.mp3"});
    ss::Player* jewel = layer->getJewelAnimation();
    ASSERT_NE(jewel, nullptr);
    // The animation carries the point's number as its name, the same number the request sends as
    // no=2 when the animation ends.
    EXPECT_EQ(jewel->getName(), "2");
    // The second waits while the first is picked up.
    layer->didNoticeMoveModel(kOwn, 2);
    EXPECT_EQ(layer->getTreasureSprites().size(), 2);

    // The server hears of the treasure only now. Until its reply comes, the marker is already gone
    // but the count has not changed.
    ASSERT_TRUE(jewel->finishNow());
    EXPECT_EQ(bodyOfLast(TownLayer::kTreasurePath), suffixed("user_master_id=12345&town_id=2&no=2&event_log_id=72"));
    EXPECT_TRUE(layer->isPickingUp()) << "until the reply";
    // get_flg raises the count from 0 to 1, and the banner follows. With finish_flg false, the
    // event goes on.
    answerLast(TownLayer::kTreasurePath, Json(Json::object{{"event_flg", true}, {"get_flg", true}, {"finish_flg", false}, {"get_no", "2"}}));
    EXPECT_FALSE(layer->isPickingUp());
    EXPECT_EQ(layer->getTreasureFoundCount(), 1);
    EXPECT_EQ(bannerText(1), "宝[1/3個]");
    EXPECT_EQ(bannerText(2), "1/1") << "the end time keeps its text";
    layer->didNoticeMoveModel(kOwn, 2);
    EXPECT_EQ(layer->getTreasureSprites().size(), 1) << "the next step takes the second";

    // A reply that found nothing leaves the count but clears the mark; finish_flg finishes.
    ASSERT_TRUE(layer->getJewelAnimation()->finishNow());
    // The server decides about the finish: with only 1 of 3 found and nothing gained by this
    // reply, finish_flg alone sends the finish request.
    answerLast(TownLayer::kTreasurePath, Json(Json::object{{"event_flg", true}, {"get_flg", false}, {"finish_flg", true}}));
    EXPECT_EQ(layer->getTreasureFoundCount(), 1);
    EXPECT_EQ(calls(TownLayer::kFinishEventPath).size(), 1u);
}

TEST_F(TownEventTest, AStaleReplyClearsThePickupMarkAFailedOneKeepsIt) {
    struct Case {
        const char* name;
        bool fail;
        bool stillPickingUp;
    };
    // Two treasures share point 2 and the first step takes one, leaving one. After a failure the
    // mark still blocks the next step, so one stays; after a stale reply the next step takes it
    // and none is left.
    for (const Case& c : {Case{"failed", true, true}, Case{"stale", false, false}}) {
        SCOPED_TRACE(c.name);
        TownLayer* layer = enterWithEvent(treasure({{"0", point("2", "2")}, {"1", point("2", "2")}}));
        ASSERT_NE(layer, nullptr);
        layer->didNoticeMoveModel(kOwn, 2);
        ASSERT_NE(layer->getJewelAnimation(), nullptr);
        ASSERT_TRUE(layer->getJewelAnimation()->finishNow());
        const std::vector<size_t> sent = calls(TownLayer::kTreasurePath);
        ASSERT_FALSE(sent.empty());
        if (c.fail) {
            ASSERT_TRUE(http->fail(sent.back(), "refused"));
            frame();
        } else {
            // A newer request of the one-at-a-time requester makes the reply stale.
            layer->getEventDataRequest();
            // The reply says get_flg true, but as a stale one it only clears the mark; the found
            // count stays 0.
            reply(sent.back(), Json(Json::object{{"event_flg", true}, {"get_flg", true}}).dump());
        }
        EXPECT_EQ(layer->isPickingUp(), c.stillPickingUp);
        EXPECT_EQ(layer->getTreasureFoundCount(), 0);
        layer->didNoticeMoveModel(kOwn, 2);
        EXPECT_EQ(layer->getTreasureSprites().size(), c.stillPickingUp ? 1 : 0);
    }
}

TEST_F(TownEventTest, AHuntedCharacterIsCaughtByStepping) {
    Json::object hunting{{"event_log_id", "74"}, {"event_type", "hunting"}, {"event_message", "つかまえろ"},
                         {"event_message_time", "1/3"},
                         {"target_npc", Json::object{{"0", Json::object{{"npc_chara_id", "502"}, {"get_flg", "0"}}},
                                                     {"1", Json::object{{"npc_chara_id", "501"}, {"get_flg", "0"}}}}}};
    TownLayer* layer = enterWithEvent(hunting);
    ASSERT_NE(layer, nullptr);
    // Both characters are hunted, but only the one present in this town has a model. The list of
    // hunted ids still holds both, in the order of the reply.
    ASSERT_EQ(layer->getNpcModels().size(), 1) << "501 stands on point 2";
    EXPECT_EQ(std::vector<int>(layer->getHuntedCharacterIds().begin(), layer->getHuntedCharacterIds().end()), (std::vector<int>{502, 501}));
    // Each of these steps meets only one of the two conditions: the own avatar on another point,
    // then another player on the right one.
    layer->didNoticeMoveModel(kOwn, 0);
    layer->didNoticeMoveModel(777, 2);
    EXPECT_TRUE(calls(TownLayer::kHuntingPath).empty()) << "not on it, or not the own avatar";
    layer->didNoticeMoveModel(kOwn, 2);
    EXPECT_TRUE(layer->isPickingUp());
    EXPECT_EQ(bodyOfLast(TownLayer::kHuntingPath), suffixed("user_master_id=12345&npc_chara_id=501&event_log_id=74"));
    // The reply brings the whole event entry again. 501 now has get_flg "1", so the rebuilt list
    // of hunted ids holds only 502, and the banner takes the new message.
    Json::object after = hunting;
    after["event_message"] = "あと1人";
    after["target_npc"] = Json::object{{"0", Json::object{{"npc_chara_id", "502"}, {"get_flg", "0"}}},
                                       {"1", Json::object{{"npc_chara_id", "501"}, {"get_flg", "1"}}}};
    answerLast(TownLayer::kHuntingPath, Json(Json::object{{"event_flg", true}, {"event_data", Json::object{{"0", after}}},
                                                          {"get_flg", true}, {"finish_flg", false}}));
    EXPECT_FALSE(layer->isPickingUp());
    EXPECT_EQ(std::vector<int>(layer->getHuntedCharacterIds().begin(), layer->getHuntedCharacterIds().end()), std::vector<int>{502});
    EXPECT_EQ(bannerText(1), "あと1人");
    EXPECT_TRUE(calls(TownLayer::kFinishEventPath).empty());
}

TEST_F(TownEventTest, MeetingsCountEveryPlayersStepsAndFinishWithTheOwnAvatarInside) {
    TownLayer* layer = enterWithEvent(meeting("meeting", "2", "2"));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getMeetingPeopleTarget(), 2) << "the entry of this town";
    ASSERT_NE(layer->getMeetingMarker(), nullptr);
    EXPECT_EQ(layer->getMeetingMarker()->getPosition(), vantor::Vec2(800, 800));
    EXPECT_EQ(layer->getMeetingMarker()->getScale(), 1.5f);
    ASSERT_NE(layer->getMeetingArea(), nullptr);
    EXPECT_EQ(layer->getMeetingArea()->getOpacity(), 0);

    // The arguments are the user, the name and the point. 31 stands on meeting point 2 and 32 on
    // point 0, so the recount caused by the step of 32 gives 1 of 2.
    layer->addModelCallback(31, "a", 2);
    layer->addModelCallback(32, "b", 0);
    layer->didNoticeMoveModel(32, 0);
    EXPECT_EQ(bannerText(1), "集合[1/2人]") << "another player's step updates the count";
    layer->addModelCallback(kOwn, "me", 2);
    // The step comes from 31, not from the own avatar. What matters for the finish is that the
    // goal is reached while the own avatar stands on the point, whoever moved last.
    layer->didNoticeMoveModel(31, 2);
    EXPECT_EQ(bannerText(1), "集合[2/2人]");
    EXPECT_EQ(calls(TownLayer::kFinishEventPath).size(), 1u) << "the goal with the own avatar inside finishes";
    EXPECT_TRUE(layer->isPickingUp());
    // The finish is still unanswered, so a second step with the goal still met must not send
    // another request.
    layer->didNoticeMoveModel(kOwn, 2);
    EXPECT_EQ(calls(TownLayer::kFinishEventPath).size(), 1u) << "one finish at a time";
}

TEST_F(TownEventTest, AFriendMeetingCountsFriendsOnly) {
    TownLayer* layer = enterWithEvent(meeting("meeting_friend", "2", "2"));
    ASSERT_NE(layer, nullptr);
    // The friend page: 41 is a friend (both lists), 42 is only followed.
    auto* friends = FriendScrollLayer::create();
    // The friend page is not passed to the layer; placing it in the town scene is the only link
    // between the two.
    townScene->addChild(friends);
    const Json user41 = Json::object{{"user_master_id", 41}}, user42 = Json::object{{"user_master_id", 42}};
    friends->addFriend(Json(Json::array{user41, user42}), Json(Json::array{user41}));
    // All three stand on point 2, yet the count is 2: 41 as a friend and the own avatar, which
    // counts without being in any friend list. 42 causes the recount by its step but is not
    // counted itself.
    for (int user : {42, 41, kOwn}) layer->addModelCallback(user, "u", 2);
    layer->didNoticeMoveModel(42, 2);
    EXPECT_EQ(bannerText(1), "集合[2/2人]") << "the friend and the own avatar, not the other player";
    EXPECT_EQ(calls(TownLayer::kFinishEventPath).size(), 1u);
}

TEST_F(TownEventTest, NoStepCheckWithTwoEntries) {
    TownLayer* layer = enterTown();
    ASSERT_NE(layer, nullptr);
    // Both entries have rate 101, so a single one would surely have given a coin. The count of 0
    // can only come from there being two entries.
    answerLast(TownLayer::kEventDataPath,
               Json(Json::object{{"event_flg", true}, {"event_data", Json::object{{"0", collection(10, 101)}, {"1", collection(10, 101)}}}}));
    layer->didNoticeMoveModel(kOwn, 1);
    EXPECT_EQ(layer->getCollectionCount(), 0);
}

TEST_F(TownEventTest, TheFinishShowsTheRewardAndTheEndedBanner) {
    // The goal is one person, so the own avatar alone reaches it with its first step.
    TownLayer* layer = enterWithEvent(meeting("meeting", "2", "1"));
    ASSERT_NE(layer, nullptr);
    layer->addModelCallback(kOwn, "me", 2);
    layer->didNoticeMoveModel(kOwn, 2);
    answerLast(TownLayer::kFinishEventPath, Json(Json::object{{"event_flg", true}, {"reward_flg", true},
                                                              {"reward_image_path", "init/Event/reward/coin.png"}, {"reward_name", "100コイン"}}));
    PopupRewardLayer* popup = rewardPopup();
    ASSERT_NE(popup, nullptr);
    // The popup lies far above the coin animation, which uses 100000 on the same town scene.
    EXPECT_EQ(popup->getLocalZOrder(), 1000000);
    EXPECT_EQ(popup->getMessage(), "イベントクリア報酬GET!!\n「100コイン」を手に入れました");
    EXPECT_EQ(popup->getImagePath(), "init/Event/reward/coin.png");
    // Handling the reward also clears the event, its marker and the pickup mark, so later steps
    // find nothing to check while the banner announces the end.
    EXPECT_EQ(layer->getEventType(), "") << "reset";
    EXPECT_EQ(layer->getMeetingMarker(), nullptr);
    EXPECT_FALSE(layer->isPickingUp());
    EXPECT_EQ(bannerText(1), "このイベントは終了しました");
    // At 2 s the banner still exists, as it only starts to slide out then; 0.7 s later it has been
    // removed and the pointer is null again.
    run(2.0f);
    EXPECT_NE(townScene->getBanner(), nullptr);
    run(0.7f);
    EXPECT_EQ(townScene->getBanner(), nullptr) << "slid out after 2 s";
}

TEST_F(TownEventTest, RepliesThatSayTheEventIsOver) {
    struct Case {
        const char* name;
        const char* path;
    };
    // The first case learns of the end from the treasure reply. The second first gets a valid
    // treasure with finish_flg, which raises the count to 1 and sends the finish request, and
    // learns of the end from that reply. Both must arrive at the same cleared state.
    for (const Case& c : {Case{"treasure", TownLayer::kTreasurePath}, Case{"finish", TownLayer::kFinishEventPath}}) {
        SCOPED_TRACE(c.name);
        TownLayer* layer = enterWithEvent(treasure({{"0", point("2", "2")}, {"1", point("2", "3")}}));
        ASSERT_NE(layer, nullptr);
        layer->didNoticeMoveModel(kOwn, 2);
        ASSERT_TRUE(layer->getJewelAnimation()->finishNow());
        // One side is made a std::string so that the texts are compared; two plain char pointers
        // would be compared by address.
        if (std::string(c.path) == TownLayer::kFinishEventPath) {
            answerLast(TownLayer::kTreasurePath, Json(Json::object{{"event_flg", true}, {"get_flg", true}, {"finish_flg", true}}));
        }
        answerLast(c.path, Json(Json::object{{"event_flg", false}}));
        EXPECT_EQ(layer->getEventType(), "");
        EXPECT_EQ(layer->getEventLogId(), "0");
        // The treasure on point 3 was never taken, so the empty list shows that the end removes
        // the markers that are left.
        EXPECT_EQ(layer->getTreasureSprites().size(), 0);
        EXPECT_EQ(layer->getTreasureFoundCount(), 0);
        EXPECT_EQ(bannerText(1), "このイベントは終了しました");
        EXPECT_EQ(rewardPopup(), nullptr);
    }
}

TEST_F(TownEventTest, APostingEventFinishesAtTheNextCheckAfterItsTaskIsDone) {
    TownLayer* layer = enterWithEvent({{"event_log_id", "75"}, {"event_type", "screenshot_posting"}, {"event_message", "撮ろう"}});
    ASSERT_NE(layer, nullptr);
    // The check alone sends nothing. It needs the flag that eventClearSet raises, and it lowers
    // the flag again when it sends the request, so one finished task leads to one request.
    layer->checkEventClear();
    EXPECT_TRUE(calls(TownLayer::kFinishEventPath).empty()) << "no task done";
    layer->eventClearSet();
    EXPECT_TRUE(layer->isEventCleared());
    layer->checkEventClear();
    EXPECT_EQ(bodyOfLast(TownLayer::kFinishEventPath), suffixed("user_master_id=12345&town_id=2&event_log_id=75"));
    EXPECT_FALSE(layer->isEventCleared());
    // Without a reward nothing changes: the event stays loaded.
    answerLast(TownLayer::kFinishEventPath, Json(Json::object{{"event_flg", true}, {"reward_flg", false}}));
    // Here event_flg is true and only the reward is missing. That is not the end of the event, in
    // contrast to a reply with event_flg false, which clears it.
    EXPECT_EQ(layer->getEventType(), "screenshot_posting");
    EXPECT_EQ(rewardPopup(), nullptr);
}

} // namespace
