// The town category map from a canned category reply: its request, the room socket it
// listens to until the socket is in, the buttons, the tutorial or the login bonus, the
// friend reward, the link-preview purge and the choice of a town.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "2d/Sprite.h"
#include "Common/TutorialExplanationLayer.h"
#include "Scene/AllTown/AllTownScene.h"
#include "Scene/Common/Layer/LoginBonus/LoginBonusLayer.h"
#include "Scene/Home/TownScene.h"
#include "Scene/Talk/Layer/Friend/FriendPopupOk.h"
#include "TownTestSupport.h"
#include "Tools/Helpers.h"
#include "Tools/Utility.h"
#include "ss/SS5Player.h"

using json11::Json;
using towntest::TownTest;

namespace {

// Builds one entry of category_main. The id goes out as text and the position as numbers; the
// tests then read the chosen id back with loadInt, so "2" has to arrive in the save data as 2.
Json category(const char* id, const char* name, int x, int y) {
    return Json::object{{"category_main_id", id}, {"name", name}, {"x", x}, {"y", y}};
}

// The login_bonus object is present even when loginBonus is false, with days fixed at 3, so a test
// that expects no bonus shows that the flag decides and not the presence of the key. Both socket
// URLs are included for the same reason: the area URL is known to the map long before a socket to
// it may open.
Json categoryReply(const Json::object& categories, bool loginBonus = false, const Json& friendPresent = Json::object{}) {
    return Json::object{{"category_main", categories},
                        {"login_bonus", Json::object{{"is_login_bonus", loginBonus}, {"days", 3}}},
                        {"friend_area_present", friendPresent},
                        {"socket_uri", towntest::kRoomUrl},
                        {"socket_area_uri", towntest::kAreaUrl}};
}

// The keys "0" and "1" are the button indexes and the ids are the towns, so the two differ by one:
// button 0 is town 1 and button 1 is town 2. The positions lie far enough apart that a tap on one
// button misses the other.
const Json::object kTwoTowns{{"0", category("1", "Maple Square", 250, 760)}, {"1", category("2", "Seaside Lane", 480, 470)}};

class AllTownSceneTest : public TownTest {
public:
    /// The map replacing the test scene, its category reply answered with reply.
    AllTownScene* enterMap(const Json& reply) {
        // The scene only wraps the map, so the map is looked up by name inside it. The frame comes
        // before the request is looked for, because entering the scene is what sends it.
        vantor::Scene* s = AllTownScene::createScene();
        director()->replaceScene(s);
        frame();
        map = dynamic_cast<AllTownScene*>(Utility::searchNodeByName(s, "AllTownScene"));
        if (map == nullptr) return nullptr;
        // The record of calls covers the whole test, and some tests enter the map several times.
        // The last index is therefore the request of the map just entered; the first could belong
        // to a map that is already gone.
        const std::vector<size_t> calls = callsTo(std::string(kHost) + AllTownScene::kCategoryListPath);
        if (calls.empty()) return nullptr;
        // The parameter hides the fixture method of the same name, so this-> is needed to call it.
        this->reply(calls.back(), reply.dump());
        return map;
    }
    // Looks at the direct children only and keeps their order. It uses map without a check, so a
    // test has to assert that enterMap succeeded first.
    template <class T>
    std::vector<T*> childrenOf() const {
        std::vector<T*> out;
        for (vantor::Node* child : map->getChildren())
            if (auto* c = dynamic_cast<T*>(child)) out.push_back(c);
        return out;
    }
    /// The town scene running after a tap and the fade, or null.
    TownScene* runningTown() {
        // The fade has to be over before the lookup, since until then the director may still run
        // the transition and not the town scene itself.
        run(1.2f);
        return dynamic_cast<TownScene*>(Utility::searchNodeByName(director()->getRunningScene(), "TownScene"));
    }
    // Writes both the map's own tutorial key and the one for the whole tutorial, so the two can't
    // disagree. The first key must stay spelled exactly as it is: a changed spelling would store a
    // different value and leave the one in use untouched.
    static void setMapTutorialSeen(bool seen) {
        SaveData::saveInt("tutirial_explnation1", seen ? 1 : 0);
        SaveData::saveInt("tutorial_explanation_all_finish", seen ? 1 : 0);
    }

    // Set by enterMap and replaced by its next call. The scene owns the map, so the pointer is of
    // use only while that scene lives; after a town has been entered it should not be followed.
    AllTownScene* map = nullptr;
};

TEST_F(AllTownSceneTest, BuildsTheButtonsAndListensToTheRoomSocketUntilItIsIn) {
    // Stored before the map is entered, because the request body is built from these values on
    // entry.
    SaveData::saveString("resource_version", "7");
    SaveData::saveString("registration_id", "tok");
    ASSERT_NE(enterMap(categoryReply(kTwoTowns)), nullptr);
    const std::vector<size_t> calls = callsTo(std::string(kHost) + AllTownScene::kCategoryListPath);
    EXPECT_EQ(http->call(calls.back()).body, suffixed("&resource_version=7&user_master_id=12345&device_token=tok"));

    ASSERT_EQ(map->getCategoryButtons().size(), 2);
    EXPECT_EQ(map->getCategoryButtons().at(0)->getPosition(), vantor::Vec2(250, 760));
    EXPECT_EQ(map->getCategoryButtons().at(1)->getPosition(), vantor::Vec2(480, 470));
    EXPECT_EQ(map->getCategoryButtons().at(1)->getLocalZOrder(), 2);
    vantor::Node* title = map->getChildByName("bg");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getAnchorPoint(), vantor::Vec2(0, 0));
    EXPECT_EQ(ss::ResourceManager::getInstance()->addedPaths().front(), "init/AllTown/animation/back_map.ssbp");
    EXPECT_NE(map->getChildByTag(AllTownScene::kCoinTag), nullptr);
    EXPECT_NE(map->getChildByTag(AllTownScene::kTapEffectTag), nullptr);

    EXPECT_EQ(map->getRoomSocketAddress(), towntest::kRoomUrl);
    vantor::SocketIOClient* room = roomClient();
    ASSERT_NE(room, nullptr);
    // The reply named the area URL as well, so a null client here shows that the map holds it back
    // and does not merely lack an address.
    EXPECT_EQ(areaClient(), nullptr) << "the area socket waits for a town";
    EXPECT_TRUE(map->isListeningToRoomSocket());
    // Authentication alone does not end the listening: the map still listens right after it and
    // stops only after a short delay, which the 0.2 s run passes.
    authenticate(room);
    EXPECT_TRUE(map->isListeningToRoomSocket());
    run(0.2f);
    EXPECT_FALSE(map->isListeningToRoomSocket()) << "0.1 s after user_auth_ok";
}

TEST_F(AllTownSceneTest, ABoardOpenedOnTheMapOpensTheAreaSocketForItsReadsOnce) {
    ASSERT_NE(enterMap(categoryReply(kTwoTowns)), nullptr);
    ASSERT_EQ(areaClient(), nullptr);
    map->addChildThreadListLayer(3, "Games");
    ASSERT_NE(map->getChildByTag(AllTownScene::kThreadListTag), nullptr);
    vantor::SocketIOClient* area = areaClient();
    ASSERT_NE(area, nullptr) << "the board lists its posts over the area socket";
    EXPECT_EQ(sio->url(area), towntest::kAreaUrl);
    authenticate(area);
    // The board's poll is sent with the running clock, not while the board is built, so without
    // this run the list of events would lack it.
    run(0.1f);
    const std::vector<std::string> events = emittedEvents(area);
    EXPECT_NE(std::find(events.begin(), events.end(), "get_write_thread"), events.end()) << "the board's poll goes out";
    // Closed and opened again: the open socket serves the new board.
    map->removeChildByTag(AllTownScene::kThreadListTag);
    map->addChildThreadListLayer(3, "Games");
    // Compares the client pointers: a second connection to the same URL would give another client
    // even though the address matched.
    EXPECT_EQ(areaClient(), area);
}

TEST_F(AllTownSceneTest, TheTutorialHoldsBackTheLoginBonusTheFriendRewardShowsEitherWay) {
    // The friend count is the number 3, but the expected message has nothing between "紹介" and
    // "人目". The test thus pins down how a value of the wrong JSON type is handled.
    const Json present = Json::object{
        {"result_message", "ok"},
        {"reward_item", Json::object{{"0", Json::object{{"reward_name", "ハット"}, {"reward_image_path", "x.png"}, {"friend_count", 3}}}}},
        {"friend_data", Json::object{{"0", Json::object{{"friend_name", "みずき"}}}}}};
    struct Case {
        bool tutorialSeen;
        bool loginBonus;
        bool tutorialShown;
        bool bonusShown;
    };
    // In the first case the bonus is due but the tutorial is unseen, so only the tutorial shows.
    // With the tutorial seen, the flag alone decides: true gives the bonus, false gives neither
    // layer. The friend reward is in every reply and must show each time.
    for (const Case& c : {Case{false, true, true, false}, Case{true, true, false, true}, Case{true, false, false, false}}) {
        SCOPED_TRACE(std::to_string(c.tutorialSeen) + std::to_string(c.loginBonus));
        setMapTutorialSeen(c.tutorialSeen);
        ASSERT_NE(enterMap(categoryReply(kTwoTowns, c.loginBonus, present)), nullptr);
        const auto tutorials = childrenOf<TutorialExplanationLayer>();
        const auto bonuses = childrenOf<LoginBonusLayer>();
        EXPECT_EQ(tutorials.size(), c.tutorialShown ? 1u : 0u);
        EXPECT_EQ(bonuses.size(), c.bonusShown ? 1u : 0u);
        if (c.tutorialShown) {
            // The three layers can meet on one map, so their order matters: the tutorial at 16
            // lies above the login bonus at 14, and both lie above the friend reward at 3.
            EXPECT_EQ(tutorials[0]->getLocalZOrder(), 16);
        }
        if (c.bonusShown) {
            EXPECT_EQ(bonuses[0]->getLocalZOrder(), 14);
            EXPECT_EQ(bonuses[0]->getLoginBonus()["days"].int_value(), 3) << "the whole object";
        }
        const auto popups = childrenOf<FriendPopupOk>();
        ASSERT_EQ(popups.size(), 1u);
        EXPECT_EQ(popups[0]->getLocalZOrder(), 3);
        // A count sent as a number reads as an empty text.
        EXPECT_EQ(popups[0]->getMessage(), "「みずき」さんと\nフレンドになりました\n友達紹介人目報酬GET！\n「ハット」を手に入れました");
    }
}

TEST_F(AllTownSceneTest, TheTutorialPointsAtTownOneAndLeadsIntoIt) {
    setMapTutorialSeen(false);
    SaveData::saveInt("town_id", 0);
    SaveData::saveInt("channel_no", 2);
    // The towns come in reverse order, so town 1 sits on button 1. A map that took the button
    // index for the town, or the first button for town 1, would fail here. The stored town is 0
    // and so differs from the chosen one, which resets channel 2 to 0.
    ASSERT_NE(enterMap(categoryReply({{"0", category("2", "Seaside Lane", 480, 470)}, {"1", category("1", "Maple Square", 250, 760)}})),
              nullptr);
    ASSERT_EQ(childrenOf<TutorialExplanationLayer>().size(), 1u);
    run(3.2f);
    tap(map->getCategoryButtons().at(1));
    EXPECT_NE(runningTown(), nullptr);
    EXPECT_EQ(SaveData::loadInt("town_id"), 1);
    EXPECT_EQ(SaveData::loadString("town_name"), "Maple Square");
    EXPECT_EQ(SaveData::loadInt("channel_no"), 0);
}

TEST_F(AllTownSceneTest, MissingKeysBuildNothing) {
    // category_main is text here, not an object, and the other keys are absent. The map must still
    // come up, with an empty room address and nothing built from the reply.
    ASSERT_NE(enterMap(Json::object{{"category_main", "none"}}), nullptr);
    EXPECT_EQ(map->getCategoryButtons().size(), 0);
    EXPECT_TRUE(childrenOf<FriendPopupOk>().empty());
    EXPECT_TRUE(childrenOf<LoginBonusLayer>().empty());
    EXPECT_EQ(map->getRoomSocketAddress(), "");
}

TEST_F(AllTownSceneTest, ThePurgeKeepsOnlyTodaysLinkFolder) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(Utility::getDownloadSavePath()) / "url_info";
    // The first eight characters of the time text are the day, in the same form as the folder
    // "20200101" below.
    const std::string today = timeToString(getNowTime()).substr(0, 8);
    fs::create_directories(dir / today);
    // The old folder holds a file and a filled subfolder, so it goes only if the purge deletes
    // recursively. All of this must exist before the map is entered, since the purge runs on
    // entry.
    fs::create_directories(dir / "20200101" / "inner");
    std::ofstream(dir / today / "a.txt") << "keep";
    std::ofstream(dir / "20200101" / "b.txt") << "old";
    std::ofstream(dir / "20200101" / "inner" / "c.txt") << "old";
    std::ofstream(dir / "stray.txt") << "plain";
    ASSERT_NE(enterMap(categoryReply(kTwoTowns)), nullptr);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename().string());
    // Directory order is unspecified, but with a single expected entry the comparison doesn't
    // depend on it. The plain file beside the folders has to be gone too.
    EXPECT_EQ(left, std::vector<std::string>{today});
    EXPECT_TRUE(fs::exists(dir / today / "a.txt"));
}

TEST_F(AllTownSceneTest, ChoosingATownStoresItAndKeepsTheChannelOnlyForTheSameTown) {
    struct Case {
        int storedTown;
        int buttonIndex;
        int town;
        int channel;
    };
    // Town 2 is stored with channel 3. Button 1 is town 2 again, so the channel stays 3; button 0
    // is town 1, so the channel falls back to 0.
    for (const Case& c : {Case{2, 1, 2, 3}, Case{2, 0, 1, 0}}) {
        SCOPED_TRACE(c.buttonIndex);
        SaveData::saveInt("town_id", c.storedTown);
        SaveData::saveInt("channel_no", 3);
        ASSERT_NE(enterMap(categoryReply(kTwoTowns)), nullptr);
        tap(map->getCategoryButtons().at(c.buttonIndex));
        EXPECT_EQ(SaveData::loadInt("town_id"), c.town);
        EXPECT_EQ(SaveData::loadInt("channel_no"), c.channel);
        EXPECT_EQ(SaveData::loadString("town_name"), c.town == 1 ? "Maple Square" : "Seaside Lane");
        // Checked before the fade runs, while the map is still there to be asked.
        EXPECT_EQ(map->getChildByTag(AllTownScene::kTapEffectTag), nullptr);
        EXPECT_NE(runningTown(), nullptr);
    }
}

TEST_F(AllTownSceneTest, WithOverlappingButtonsTheLastOneWins) {
    SaveData::saveInt("town_id", 5);
    // The first two buttons share one spot, so a tap there hits both and town 2 is chosen. The
    // third lies elsewhere and shows that the winner is the last button hit, not the last in the
    // list.
    ASSERT_NE(enterMap(categoryReply({{"0", category("1", "Maple Square", 300, 600)},
                                      {"1", category("2", "Seaside Lane", 300, 600)},
                                      {"2", category("3", "Far", 600, 200)}})),
              nullptr);
    tap(map->getCategoryButtons().at(0));
    EXPECT_EQ(SaveData::loadInt("town_id"), 2);
    EXPECT_EQ(SaveData::loadString("town_name"), "Seaside Lane");
    EXPECT_NE(runningTown(), nullptr);
}

TEST_F(AllTownSceneTest, ATapOffTheButtonsEntersNoTown) {
    SaveData::saveInt("town_id", 2);
    ASSERT_NE(enterMap(categoryReply(kTwoTowns)), nullptr);
    tap(vantor::Vec2(650, 150));
    run(1.2f);
    EXPECT_EQ(SaveData::loadInt("town_id"), 2);
    // An unchanged town_id would not be enough, because choosing town 2 would store the same 2.
    // That the map still runs after the time a fade takes is the real proof.
    EXPECT_EQ(Utility::searchNodeByName(director()->getRunningScene(), "AllTownScene"), map);
}

} // namespace
