// The friend and block messages: what each builder dumps, how the replies read (each
// member of a follow action alone, broken text), and the location-then-request routine
// (nothing pending, a second answer, an answer from another thread, a socket not in).
#include <gtest/gtest.h>

#include <thread>

#include "Scene/Talk/Layer/Friend/FollowRequestRoutine.h"
#include "Scene/Talk/Layer/Friend/FriendMessage.h"
#include "TownTestSupport.h"
#include "platform/GpsManager.h"

using json11::Json;
using towntest::TownTest;

namespace {

// Puts the room socket into the scene without logging it in. A test that expects something to be
// sent has to call authenticate() first.
class FriendMessageTest : public TownTest {
public:
    void SetUp() override {
        TownTest::SetUp();
        TalkSocket::setTalkSocket(towntest::kRoomUrl);
        scene->addChild(TalkSocket::getInstance());
    }
    void TearDown() override {
        // The delegate is static, and a routine made by a test is gone by now, so the pointer is
        // dropped before the scene is.
        GpsManager::setDelegate(nullptr);
        TownTest::TearDown();
    }
    // Gives the payloads of one event in sending order, from the start of the test. Repeated
    // checks therefore see earlier messages too, and a count that stays the same means nothing was
    // sent.
    std::vector<std::string> sent(const std::string& event) const {
        std::vector<std::string> out;
        for (const auto& e : sio->emits(roomClient()))
            if (e.event == event) out.push_back(e.payload);
        return out;
    }
};

TEST_F(FriendMessageTest, BuildersDumpTheFormsTheServerReads) {
    struct Case {
        const char* what;
        Json payload;
        const char* dump;
    };
    // The dumps are compared as text, so key order and spacing count; json11 writes keys in sorted
    // order. Ids for a request are joined, as {12, 345, 6789} becomes "12_345_6789", while a
    // removal holds numbers, or the text "12" when it comes from a friend row.
    const Case cases[] = {
        {"one id, no underscore", FriendMessage::followRequest("", FriendMessage::joinIds({12})),
         R"({"gps_data": "", "user_master_id": "12"})"},
        {"three ids in list order", FriendMessage::followRequest("35.6,139.7", FriendMessage::joinIds({12, 345, 6789})),
         R"({"gps_data": "35.6,139.7", "user_master_id": "12_345_6789"})"},
        {"location text kept as it came",
         FriendMessage::followRequest(R"({"lat": 1})", FriendMessage::joinIds({6789, 12})),
         R"({"gps_data": "{\"lat\": 1}", "user_master_id": "6789_12"})"},
        {"no ids", FriendMessage::followRequest("x", FriendMessage::joinIds({})),
         R"({"gps_data": "x", "user_master_id": ""})"},
        {"remove one as a number", FriendMessage::followRemove({12}), "[12]"},
        {"remove two as numbers", FriendMessage::followRemove({12, 345}), "[12, 345]"},
        {"remove from a friend row", FriendMessage::followRemoveAsText(12), R"(["12"])"},
        {"block", FriendMessage::registerNg(12), R"({"to_user_master_id": 12})"},
        {"unblock", FriendMessage::unregisterNg(12), R"({"to_user_master_id": 12})"},
        {"one-to-one room", FriendMessage::startTalk1on1(12), R"({"user_master_id": 12})"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.payload.dump(), c.dump) << c.what;
}

TEST_F(FriendMessageTest, FollowActionMembersAreReadEachOnItsOwn) {
    // add, added and remove tell which members should count as present. removeId is 0 when there
    // is no removal.
    struct Case {
        const char* text;
        bool add, added, remove;
        int removeId;
    };
    // A null member counts as absent, like a missing one. Broken text yields nothing at all, even
    // for the add that was readable before the break, and a top-level array reads like an empty
    // object.
    const Case cases[] = {
        {R"({"remove": {"user_master_id": 7}})", false, false, true, 7},
        {R"({"add": [{"user_master_id": 5}], "remove": {"user_master_id": 9}})", true, false, true, 9},
        {R"({"added": [{"user_master_id": 5}]})", false, true, false, 0},
        {R"({"add": null, "added": null, "remove": null})", false, false, false, 0},
        {"{}", false, false, false, 0},
        {R"({"add": [{"user_master_id": 5})", false, false, false, 0},  // broken text
        {"", false, false, false, 0},
        {"[1, 2]", false, false, false, 0},
    };
    for (const Case& c : cases) {
        const FriendMessage::FollowAction a = FriendMessage::readFollowAction(c.text);
        EXPECT_EQ(a.hasAdd(), c.add) << c.text;
        EXPECT_EQ(a.hasAdded(), c.added) << c.text;
        EXPECT_EQ(a.hasRemove(), c.remove) << c.text;
        EXPECT_EQ(a.removeId(), c.removeId) << c.text;
    }
    // The added users are kept as JSON and not reduced to ids, so fields such as the name stay
    // readable.
    const FriendMessage::FollowAction both =
        FriendMessage::readFollowAction(R"({"add": [{"user_master_id": 5, "user_name": "A"}], "remove": {"user_master_id": 9}})");
    ASSERT_TRUE(both.add.is_array());
    EXPECT_EQ(both.add[0]["user_name"].string_value(), "A");
}

TEST_F(FriendMessageTest, NgResultsReadErrorMessageAndId) {
    // The error text alone decides failure: it is filled here, and the empty message beside it
    // plays no part.
    const FriendMessage::NgResult refused =
        FriendMessage::readNgResult(R"({"error_message": "ブロックできません", "message": "", "to_user_master_id": 12})");
    EXPECT_TRUE(refused.failed());
    EXPECT_EQ(refused.error_message, "ブロックできません");
    EXPECT_EQ(refused.to_user_master_id, 12);
    // An empty error text means success, even though this reply names no user.
    const FriendMessage::NgResult done = FriendMessage::readNgResult(R"({"error_message": "", "message": "ブロックしました"})");
    EXPECT_FALSE(done.failed());
    EXPECT_EQ(done.message, "ブロックしました");
    const FriendMessage::NgResult broken = FriendMessage::readNgResult("{not json");
    EXPECT_FALSE(broken.failed()) << "a broken result reads as a success with an empty message";
    EXPECT_EQ(broken.message, "");
    EXPECT_EQ(broken.to_user_master_id, 0);
}

TEST_F(FriendMessageTest, SendTellsWhetherTheRoomSocketWasIn) {
    // A message sent before the login is refused and not kept for later: after the login the
    // record holds one payload, from the second call.
    EXPECT_FALSE(FriendMessage::send("register_ng", FriendMessage::registerNg(12)));
    EXPECT_TRUE(sent("register_ng").empty());
    authenticate(roomClient());
    EXPECT_TRUE(FriendMessage::send("register_ng", FriendMessage::registerNg(12)));
    EXPECT_EQ(sent("register_ng"), std::vector<std::string>{R"({"to_user_master_id": 12})"});
}

TEST_F(FriendMessageTest, LocationRoutineSendsOncePerRequestOnTheMainThread) {
    authenticate(roomClient());
    // The routine is no node in the scene, so the test holds the reference that keeps it alive
    // through the frames below.
    vantor::RefPtr<FollowRequestRoutine> routine(FollowRequestRoutine::create());

    // An answer with nothing pending is ignored.
    GpsManager::setDelegate(routine.get());
    // The routine is already the listener here, so the answer is ignored for want of a request and
    // not for want of a listener.
    GpsManager::onSuccess("early");
    frame();
    EXPECT_TRUE(sent("follow_request").empty());

    // The joined ids wait in the routine until the location arrives, and the two go out as one
    // message.
    routine->request(FriendMessage::joinIds({12, 345}));
    EXPECT_TRUE(routine->isPending());
    EXPECT_EQ(GpsManager::getDelegate(), routine.get());
    EXPECT_TRUE(sent("follow_request").empty()) << "nothing before the location";

    // The answer from another thread waits for the main thread.
    std::thread([] { GpsManager::onSuccess("35.68,139.76"); }).join();
    // The other thread has finished, yet nothing is sent: the answer is only queued, and the next
    // frame runs it on the main thread.
    EXPECT_TRUE(sent("follow_request").empty());
    frame();
    EXPECT_EQ(sent("follow_request"),
              std::vector<std::string>{R"({"gps_data": "35.68,139.76", "user_master_id": "12_345"})"});
    EXPECT_FALSE(routine->isPending());

    // A second answer sends nothing.
    GpsManager::onSuccess("again");
    // The frame gives the second answer its chance to run. The first one ended the request, so the
    // count stays at 1.
    frame();
    EXPECT_EQ(sent("follow_request").size(), 1u);

    // With no answer the request stays pending; a withdrawn routine hears nothing.
    routine->request("7");
    frame();
    EXPECT_TRUE(routine->isPending());
    // Gives up the request for "7" while it is still waiting. The location that follows finds
    // nothing to send.
    routine->withdraw();
    GpsManager::onSuccess("late");
    frame();
    // Still the single message for "12_345" from above.
    EXPECT_EQ(sent("follow_request").size(), 1u);
}

} // namespace
