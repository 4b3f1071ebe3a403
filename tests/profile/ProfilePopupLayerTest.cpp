// The profile popup: opening, the card's ten callbacks and what each sends, block results
// (the town's list at once, a refusal, garbage), the follow_action messages, the location
// answer with nothing pending or after the popup closed, the socket being out and the
// avatar's place. (Two quick menu taps opening one popup: MenuLayerTest.)
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ProfileTestSupport.h"
#include "Scene/Common/Layer/Profile/ProfileChangeLayer.h"
#include "Scene/Common/Layer/Profile/ProfilePopupLayer.h"
#include "Scene/Common/Layer/Profile/ProfilePopupSprite.h"
#include "Scene/Home/TownScene.h"
#include "Scene/Talk/TalkScene.h"
#include "TalkTownTestSupport.h"
#include "Tools/Utility.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "mesh2d_app/Mesh2DAppModel.h"
#include "platform/GpsManager.h"
#include "ui/Button.h"

using json11::Json;
using profiletest::popupItem;
using profiletest::popupText;
using profiletest::profileReply;
using towntest::TownTest;

namespace {

// Puts a ProfilePopupLayer into a scene and plays the server, the sockets and the location service
// for it. A test mostly runs open(), which lets the card grow and ask for the profile, then
// answerProfile(), which names the buttons to show, then a tap, and reads the result from popups,
// requests or sent(). Emits pile up over a test, so markEmits() sets where sent() and roomEmits()
// begin. Socket events and location answers take effect in a later frame(), and delayed popups
// need advance() too.
constexpr int kTarget = 77;

class ProfilePopupLayerTest : public talktest::SocketTownTest {
public:
    void SetUp() override {
        TownTest::SetUp();
        // Actions on the card go out over the room socket, so a test starts with it connected. The
        // test of a lost connection closes it itself.
        connectSockets();
    }
    void TearDown() override {
        // The delegate is static and would outlive the test. It is cleared before the base class
        // tears its part down, so no late answer finds a popup of this test.
        GpsManager::setDelegate(nullptr);
        TownTest::TearDown();
    }

    /// A popup of target on parent, grown and asking for the profile.
    ProfilePopupLayer* open(vantor::Node* parent = nullptr, int target = kTarget) {
        ProfilePopupLayer* popup = ProfilePopupLayer::create(target);
        (parent ? parent : scene)->addChild(popup, 9, 6);
        frame();
        // The request goes out when the card has grown, not when the popup is added. After this
        // step a caller can answer it straight away.
        advance(0.15f);
        return popup;
    }
    std::string profileUrl() const { return std::string(kHost) + ProfilePopupLayer::kProfilePath; }
    size_t profileRequests() const { return callsTo(profileUrl()).size(); }
    void answerProfile(const std::vector<std::string>& visible) {
        const std::vector<size_t> calls = callsTo(profileUrl());
        ASSERT_FALSE(calls.empty());
        // A reload adds another request for the same address, so the last one is the one still
        // waiting. The strings name the buttons that the reply makes visible.
        reply(calls.back(), profileReply(visible));
    }
    std::vector<std::string> sent(const std::string& event) const {
        std::vector<std::string> out;
        const auto emits = sio->emits(roomClient());
        // Starts at the mark, so the emits of earlier cases do not count. Payloads are returned as
        // raw text, and tests compare them down to the spaces.
        for (size_t i = emitMark; i < emits.size(); ++i)
            if (emits[i].event == event) out.push_back(emits[i].payload);
        return out;
    }
    // The subtraction is unsigned, so the mark must not lie beyond the number of emits.
    size_t roomEmits() const { return sio->emits(roomClient()).size() - emitMark; }
    /// Later sent() and roomEmits() count from here on.
    void markEmits() { emitMark = sio->emits(roomClient()).size(); }
    // At 0 the count takes in whatever connecting has sent, so tests that expect no emits at all
    // set the mark first.
    size_t emitMark = 0;
    vantor::Button* cardButton(ProfilePopupLayer* popup, int tag) const {
        // Null while there is no card, and also when the profile did not make that button visible.
        return popup->getCard() ? dynamic_cast<vantor::Button*>(popup->getCard()->getChildByTag(tag)) : nullptr;
    }
    /// Taps Yes on the newest yes/no popup of the popup.
    void yes(ProfilePopupLayer* popup) {
        auto confirms = childrenOf<PopupNoYes>(popup);
        ASSERT_FALSE(confirms.empty());
        advance(0.12f);
        // Item 1 is Yes. The newest popup is the last child found.
        vantor::MenuItem* item = popupItem(confirms.back()->getFrame(), 1);
        ASSERT_NE(item, nullptr);
        tap(item);
        frame();
    }
    /// Taps OK on the newest OK popup of the popup, and lets it fade.
    void ok(ProfilePopupLayer* popup) {
        auto oks = childrenOf<PopupOk>(popup);
        ASSERT_FALSE(oks.empty());
        advance(0.12f);
        vantor::MenuItem* item = popupItem(oks.back()->getFrame(), 0);
        ASSERT_NE(item, nullptr);
        tap(item);
        advance(0.3f);
    }
    std::string newestMessage(ProfilePopupLayer* popup) const {
        auto oks = childrenOf<PopupOk>(popup);
        return oks.empty() ? "<none>" : popupText(oks.back()->getFrame());
    }
};

TEST_F(ProfilePopupLayerTest, OpensTheCardThenPlaysTheSoundAndAsksForTheProfile) {
    // A listener below that would claim every touch.
    int touchesBelow = 0;
    addTouchCounter(scene, touchesBelow);

    ProfilePopupLayer* popup = ProfilePopupLayer::create(kTarget);
    // Cleared after create(), so the list below holds what opening the popup plays and nothing
    // from before.
    clearSounds();
    scene->addChild(popup, 9, 6);
    frame();
    ProfilePopupSprite* card = popup->getCard();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->getLocalZOrder(), 1);
    EXPECT_EQ(card->getPosition(), vantor::Vec2(360, 660));
    ASSERT_NE(popup->getChildByTag(ProfilePopupLayer::TAG_SHADE), nullptr);
    EXPECT_FLOAT_EQ(popup->getChildByTag(ProfilePopupLayer::TAG_SHADE)->getScale(), 10.f);
    // After one frame the card is still growing. Sound and request both come at the end of that
    // growth, which the 0.15 s below covers.
    EXPECT_LT(card->getScale(), 1.f);
    EXPECT_EQ(profileRequests(), 0u) << "the request waits for the card to grow";
    advance(0.15f);
    EXPECT_FLOAT_EQ(card->getScale(), 1.f);
    EXPECT_EQ(sounds(), std::vector<std::string>{"popup.mp3"});
    const std::vector<size_t> calls = callsTo(profileUrl());
    ASSERT_EQ(calls.size(), 1u);
    // The first id is the player's own, the second the one whose profile is shown.
    EXPECT_EQ(http->call(calls[0]).body, suffixed("user_master_id=12345&to_user_master_id=77"));

    // One tap near the corner of the screen and one by the middle of the card: the popup has to
    // claim both, or the counter below would see them.
    tap(vantor::Vec2(50, 50));
    tap(vantor::Vec2(360, 640));
    EXPECT_EQ(touchesBelow, 0);
}

TEST_F(ProfilePopupLayerTest, EachCardCallbackDoesItsAction) {
    // kind is the name the profile reply uses for the button and tag finds it on the card. check
    // runs after the button has been tapped and one frame has passed.
    struct Case {
        const char* kind;
        int tag;
        std::function<void(ProfilePopupLayer*)> check;
    };
    // The expected payloads differ in shape and have to match exactly: blocking sends
    // to_user_master_id, a talk sends user_master_id as a number, a follow request sends it as a
    // string beside the location, and removing sends a bare array.
    const Case cases[] = {
        {"close", ProfilePopupSprite::TAG_CLOSE,
         [this](ProfilePopupLayer* p) {
             EXPECT_NE(p->getParent(), nullptr) << "it fades first";
             advance(0.2f);
             EXPECT_EQ(p->getParent(), nullptr);
             EXPECT_EQ(roomEmits(), 0u);
         }},
        {"ng_unregist", ProfilePopupSprite::TAG_NG_UNREGIST,
         [this](ProfilePopupLayer* p) {
             auto* confirm = dynamic_cast<PopupNoYes*>(p->getChildByTag(ProfilePopupLayer::TAG_NG_CONFIRM));
             ASSERT_NE(confirm, nullptr);
             EXPECT_EQ(confirm->getLocalZOrder(), 3);
             // The expected text is the kind with an exclamation mark, while application_cancel
             // and friend_remove show texts fixed in the layer.
             EXPECT_EQ(popupText(confirm->getFrame()), "ng_unregist!");
             EXPECT_TRUE(sent("unregister_ng").empty()) << "only after Yes";
             yes(p);
             EXPECT_EQ(sent("unregister_ng"), std::vector<std::string>{R"({"to_user_master_id": 77})"});
         }},
        {"ng_regist", ProfilePopupSprite::TAG_NG_REGIST,
         [this](ProfilePopupLayer* p) {
             auto* confirm = dynamic_cast<PopupNoYes*>(p->getChildByTag(ProfilePopupLayer::TAG_NG_CONFIRM));
             ASSERT_NE(confirm, nullptr);
             EXPECT_EQ(popupText(confirm->getFrame()), "ng_regist!");
             yes(p);
             EXPECT_EQ(sent("register_ng"), std::vector<std::string>{R"({"to_user_master_id": 77})"});
         }},
        {"talk", ProfilePopupSprite::TAG_TALK,
         [this](ProfilePopupLayer* p) {
             // The event is out before the fade is over. The popup then leaves without a second
             // tap.
             EXPECT_EQ(sent("start_talk_1on1"), std::vector<std::string>{R"({"user_master_id": 77})"});
             advance(0.2f);
             EXPECT_EQ(p->getParent(), nullptr);
         }},
        {"talk_invalid", ProfilePopupSprite::TAG_TALK_INVALID,
         [this](ProfilePopupLayer* p) {
             auto* message = dynamic_cast<PopupOk*>(p->getChildByTag(ProfilePopupLayer::TAG_MESSAGE));
             ASSERT_NE(message, nullptr);
             EXPECT_EQ(message->getLocalZOrder(), 4);
             EXPECT_EQ(popupText(message->getFrame()), "talk_invalid!");
             const size_t before = profileRequests();
             ok(p);
             EXPECT_EQ(profileRequests(), before) << "OK does nothing more";
         }},
        {"profile_change", ProfilePopupSprite::TAG_PROFILE_CHANGE,
         [](ProfilePopupLayer* p) {
             auto* editor = dynamic_cast<ProfileChangeLayer*>(p->getChildByTag(ProfilePopupLayer::TAG_EDITOR));
             ASSERT_NE(editor, nullptr);
             EXPECT_EQ(editor->getLocalZOrder(), 5);
         }},
        {"application", ProfilePopupSprite::TAG_APPLICATION,
         [this](ProfilePopupLayer* p) {
             EXPECT_TRUE(p->isLocationPending());
             EXPECT_TRUE(sent("follow_request").empty()) << "nothing before the location";
             // The answer comes from another thread, as a platform callback may. Joining it first
             // makes sure the answer is in, and frame() then handles it on the main thread.
             std::thread([] { GpsManager::onSuccess("35.68,139.76"); }).join();
             frame();
             EXPECT_EQ(sent("follow_request"),
                       std::vector<std::string>{R"({"gps_data": "35.68,139.76", "user_master_id": "77"})"});
             EXPECT_FALSE(p->isLocationPending());
             // The button is off once the request is out, so a second tap cannot send it again.
             // Cancel and remove do the same after Yes.
             EXPECT_FALSE(cardButton(p, ProfilePopupSprite::TAG_APPLICATION)->isEnabled());
         }},
        {"application_invalid", ProfilePopupSprite::TAG_APPLICATION_INVALID,
         [this](ProfilePopupLayer* p) { EXPECT_EQ(newestMessage(p), "application_invalid!"); }},
        {"application_cancel", ProfilePopupSprite::TAG_APPLICATION_CANCEL,
         [this](ProfilePopupLayer* p) {
             auto confirms = childrenOf<PopupNoYes>(p);
             // Exactly one: a single tap must not stack two confirmations.
             ASSERT_EQ(confirms.size(), 1u);
             EXPECT_EQ(confirms[0]->getLocalZOrder(), 4);
             EXPECT_EQ(popupText(confirms[0]->getFrame()), ProfilePopupLayer::kApplicationCancelText);
             yes(p);
             EXPECT_EQ(sent("follow_remove"), std::vector<std::string>{"[77]"});
             EXPECT_FALSE(cardButton(p, ProfilePopupSprite::TAG_APPLICATION_CANCEL)->isEnabled());
         }},
        {"friend_remove", ProfilePopupSprite::TAG_FRIEND_REMOVE,
         [this](ProfilePopupLayer* p) {
             auto confirms = childrenOf<PopupNoYes>(p);
             ASSERT_EQ(confirms.size(), 1u);
             EXPECT_EQ(popupText(confirms[0]->getFrame()), ProfilePopupLayer::kFriendRemoveText);
             yes(p);
             EXPECT_EQ(sent("follow_remove"), std::vector<std::string>{"[77]"});
             EXPECT_FALSE(cardButton(p, ProfilePopupSprite::TAG_FRIEND_REMOVE)->isEnabled());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The emits of the cases before stay in the record, and several cases send the same event,
        // so the count starts anew here.
        markEmits();
        ProfilePopupLayer* popup = open();
        vantor::RefPtr<ProfilePopupLayer> keep(popup);  // read after it has left
        answerProfile({c.kind});
        vantor::Button* button = cardButton(popup, c.tag);
        ASSERT_NE(button, nullptr);
        tap(button);
        frame();
        c.check(popup);
        // The close and talk cases have already taken the popup out. The others still show it, and
        // it has to go before the next case opens its own.
        if (popup->getParent() != nullptr) popup->removeFromParent();
        frame();
    }
}

bool holds(const QelVector<int>& list, int id) {
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i) == id) return true;
    }
    return false;
}

TEST_F(ProfilePopupLayerTest, BlockResultsChangeTheTownsListAtOnceUnlessRefusedOrBroken) {
    auto* town = showTownScene();
    ASSERT_NE(town, nullptr);
    answerTown();  // 77 blocked already
    frame();
    TownLayer* layer = town->getTownLayer();
    ASSERT_NE(layer, nullptr);
    // The chat drawer hears the same results.
    town->addChild(TalkScene::create([](int) {}), 10, 10);
    ASSERT_NE(Utility::searchNodeByName(town, "TalkScene"), nullptr);
    // Must differ from 77, which is blocked from the start: that entry shows later that unblocking
    // one id leaves the others.
    constexpr int kOther = 88;
    ProfilePopupLayer* popup = open(town, kOther);
    // The town's own requests go first: the queue keeps one in flight.
    for (int round = 0; round < 20 && callsTo(profileUrl()).empty(); ++round) {
        // Each round answers the open requests with an empty object, which lets the next one out
        // of the queue. The loop stops when the profile request appears, so that answerProfile()
        // can give it a proper reply, and 20 rounds bound it if that never happens.
        for (size_t i = 0; i < http->count(); ++i)
            if (!http->call(i).answered) http->succeed(i, "{}");
        frame();
    }
    answerProfile({"ng_regist"});
    // The starting point: without it, finding the id in the list later would prove nothing.
    ASSERT_FALSE(holds(layer->getNgUserList(), kOther));
    const size_t before = profileRequests();

    // The popup and the chat drawer both hear this event. The list changes as soon as it is
    // handled, the message shows once, on the profile popup, and the profile is asked for again
    // after OK.
    sio->fireEvent(roomClient(), "register_ng_result",
                   R"({"error_message": "", "message": "ブロックしました", "to_user_master_id": 88})");
    frame();
    EXPECT_EQ(newestMessage(popup), "ブロックしました");
    EXPECT_TRUE(childrenOf<PopupOk>(town).empty()) << "the drawer stacked a second popup over the profile's";
    EXPECT_TRUE(holds(layer->getNgUserList(), kOther)) << "before OK";
    EXPECT_EQ(profileRequests(), before) << "the reload waits for OK";
    ok(popup);
    EXPECT_EQ(profileRequests(), before + 1);

    // A refusal shows its text and changes nothing.
    sio->fireEvent(roomClient(), "unregister_ng_result", R"({"error_message": "できません", "message": ""})");
    frame();
    EXPECT_EQ(newestMessage(popup), "できません");
    ok(popup);
    EXPECT_EQ(profileRequests(), before + 1);
    EXPECT_TRUE(holds(layer->getNgUserList(), kOther));

    // A result that does not parse is no success: no popup, no change to the list.
    for (const char* garbage : {"{not json", "", "[1]", "\"text\""}) {
        // "[1]" and "\"text\"" are valid JSON but no objects, so parsing alone is not enough to
        // accept a result. An absent error_message must not be taken for success.
        SCOPED_TRACE(garbage);
        sio->fireEvent(roomClient(), "unregister_ng_result", garbage);
        frame();
        EXPECT_TRUE(childrenOf<PopupOk>(popup).empty());
        EXPECT_TRUE(holds(layer->getNgUserList(), kOther));
    }

    // Unblocking takes the id off at once.
    sio->fireEvent(roomClient(), "unregister_ng_result", R"({"error_message": "", "message": "解除しました"})");
    frame();
    EXPECT_EQ(newestMessage(popup), "解除しました");
    EXPECT_FALSE(holds(layer->getNgUserList(), kOther));
    EXPECT_TRUE(holds(layer->getNgUserList(), 77));

    // With the popup gone, a block result (from the chat drawer's own menus) is the drawer's
    // to show.
    popup->removeFromParent();
    sio->fireEvent(roomClient(), "register_ng_result",
                   R"({"error_message": "", "message": "ブロックしました", "to_user_master_id": 88})");
    frame();
    // The popup that kept the drawer quiet is gone, so the drawer now shows the message on the
    // town, and the list still follows the result.
    EXPECT_EQ(childrenOf<PopupOk>(town).size(), 1u);
    EXPECT_TRUE(holds(layer->getNgUserList(), kOther));
}

TEST_F(ProfilePopupLayerTest, FollowActionShowsTheLastMembersMessageAndOkReloads) {
    struct Case {
        const char* text;
        const char* message;
    };
    // The members are looked at in the order add, added, remove, and a later one replaces the text
    // of an earlier one: with add and remove both present, the remove text shows. Presence is what
    // counts, so two empty arrays still give the added text. A result with none of them, or one
    // that does not parse, opens a popup with an empty text.
    const Case cases[] = {
        {R"({"add": [{"user_master_id": 77}]})", ProfilePopupLayer::kAddText},
        {R"({"added": [{"user_master_id": 77}]})", ProfilePopupLayer::kAddedText},
        {R"({"remove": {"user_master_id": 77}})", ProfilePopupLayer::kRemoveText},
        {R"({"add": [{"user_master_id": 77}], "remove": {"user_master_id": 77}})", ProfilePopupLayer::kRemoveText},
        {R"({"add": [], "added": []})", ProfilePopupLayer::kAddedText},
        {"{}", ""},
        {"{broken", ""},
    };
    ProfilePopupLayer* popup = open();
    answerProfile({"application"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Sent on the area socket, whereas the block results come in on the room socket.
        sio->fireEvent(areaClient(), "follow_action", c.text);
        frame();
        EXPECT_TRUE(childrenOf<PopupOk>(popup).empty()) << "0.1 s later";
        // Takes the clock past the 0.1 s delay. The frame before it must not have shown the popup
        // yet.
        advance(0.12f);
        ASSERT_EQ(childrenOf<PopupOk>(popup).size(), 1u);
        EXPECT_EQ(newestMessage(popup), c.message);
        const size_t before = profileRequests();
        ok(popup);
        EXPECT_EQ(profileRequests(), before + 1);
        // OK has asked for the profile again. Answering here leaves no open request behind for the
        // next case's count.
        answerProfile({"application"});
    }
    // A deferred result is dropped with a popup that has gone.
    sio->fireEvent(roomClient(), "follow_action", R"({"add": []})");
    frame();
    popup->removeFromParent();
    // Runs past the delay with the popup gone. No expectation follows: the point is that the
    // deferred step no longer touches the popup.
    advance(0.2f);
}

TEST_F(ProfilePopupLayerTest, LocationAnswersReachOnlyAPendingLivePopup) {
    ProfilePopupLayer* popup = open();
    answerProfile({"application"});
    // An answer with no request pending.
    popup->onSuccess("early");
    frame();
    EXPECT_TRUE(sent("follow_request").empty());

    tap(cardButton(popup, ProfilePopupSprite::TAG_APPLICATION));
    EXPECT_TRUE(popup->isLocationPending());
    // The popup leaves before the answer: the answer reaches nothing.
    popup->removeFromParent();
    frame();
    std::thread([] { GpsManager::onSuccess("late"); }).join();
    frame();
    EXPECT_TRUE(sent("follow_request").empty());
    // Leaving the scene has to take the popup off as the delegate, otherwise the manager would
    // keep a pointer to a layer that may be destroyed.
    EXPECT_EQ(GpsManager::getDelegate(), nullptr);

    // Nor after a pending popup is destroyed while the answer is on its way.
    ProfilePopupLayer* second = open();
    answerProfile({"application"});
    tap(cardButton(second, ProfilePopupSprite::TAG_APPLICATION));
    // Here the order is turned round: the answer is handed in while the popup is still there, and
    // the popup leaves before frame() delivers it. Clearing the delegate alone would not cover
    // this.
    GpsManager::onSuccess("in flight");
    second->removeFromParent();
    frame();
    frame();
    EXPECT_TRUE(sent("follow_request").empty());
}

TEST_F(ProfilePopupLayerTest, AnActionWithTheRoomSocketOutShowsTheErrorAndReloads) {
    ProfilePopupLayer* popup = open();
    answerProfile({});
    // The popup is opened and answered first, so the connection is lost under a card already on
    // screen.
    sio->fireClose(roomClient());
    frame();
    ASSERT_FALSE(TalkSocket::getInstance()->isAuthenticated());
    // Set after the close, so the zero expected below covers the actions alone.
    markEmits();
    struct Case {
        const char* kind;
        int tag;
        // True for the actions that ask yes or no first. The lost connection is then reported
        // after Yes, not at the tap.
        bool confirmFirst;
    };
    for (const Case& c : {Case{"ng_regist", ProfilePopupSprite::TAG_NG_REGIST, true},
                          Case{"ng_unregist", ProfilePopupSprite::TAG_NG_UNREGIST, true},
                          Case{"talk", ProfilePopupSprite::TAG_TALK, false},
                          Case{"application", ProfilePopupSprite::TAG_APPLICATION, false},
                          Case{"application_cancel", ProfilePopupSprite::TAG_APPLICATION_CANCEL, true},
                          Case{"friend_remove", ProfilePopupSprite::TAG_FRIEND_REMOVE, true}}) {
        SCOPED_TRACE(c.kind);
        // Hands the profile to the popup without a request, so the number of requests changes
        // through the action alone.
        popup->getProfileCallback(profileReply({c.kind}));
        const size_t before = profileRequests();
        vantor::Button* button = cardButton(popup, c.tag);
        ASSERT_NE(button, nullptr);
        tap(button);
        frame();
        if (c.confirmFirst) yes(popup);
        EXPECT_EQ(newestMessage(popup), TalkSocket::kErrorMessage);
        // This holds for talk too, which closes the popup when its event can be sent.
        EXPECT_EQ(popup->getParent(), scene) << "the popup stays";
        // The reload goes out together with the error message, not after OK as it does for a block
        // result.
        EXPECT_EQ(profileRequests(), before + 1);
        // With the socket out the application must not start waiting for a location it could not
        // send.
        EXPECT_FALSE(popup->isLocationPending());
        EXPECT_EQ(roomEmits(), 0u);
        ok(popup);
        answerProfile({c.kind});
        ASSERT_NE(cardButton(popup, c.tag), nullptr);
        // The reload was asked for above and is answered after OK. A button left disabled by the
        // failed action would keep the player from trying again.
        EXPECT_TRUE(cardButton(popup, c.tag)->isEnabled()) << "the reload gives the button back";
    }
}

TEST_F(ProfilePopupLayerTest, AvatarStandsAtItsPlaceInMesh2DUnits) {
    ProfilePopupLayer* popup = ProfilePopupLayer::create(kTarget);
    // Both points fit x / 360 - 2 and y / 512 - 0.25: for (360, 520) that is 1 - 2 = -1 and
    // 1.015625 - 0.25 = 0.765625, and for (720, 1280) it is 0 and 2.25. The popup is in no scene
    // yet, so the conversion must not depend on one.
    const vantor::Vec2 p = popup->convertFromLayerToMesh2D(vantor::Vec2(360, 520));
    EXPECT_FLOAT_EQ(p.x, -1.0f);
    EXPECT_FLOAT_EQ(p.y, 0.765625f);
    const vantor::Vec2 corner = popup->convertFromLayerToMesh2D(vantor::Vec2(720, 1280));
    EXPECT_FLOAT_EQ(corner.x, 0.f);
    EXPECT_FLOAT_EQ(corner.y, 2.25f);

    scene->addChild(popup);
    frame();
    advance(0.15f);
    answerProfile({});
    // The avatar need not be there in the frame after the answer. The loop gives it up to five
    // frames and stops as soon as it exists.
    for (int i = 0; i < 5 && popup->getModel() == nullptr; ++i) frame();
    Mesh2DAppModel* model = popup->getModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getParent(), popup);
    EXPECT_EQ(model->getLocalZOrder(), ProfilePopupLayer::TAG_MODEL);
    // An exact comparison works because both coordinates are sums of powers of two, which a float
    // holds without rounding.
    EXPECT_EQ(model->getNowPoint(), vantor::Vec2(-1.0f, 0.765625f));
    EXPECT_FLOAT_EQ(model->getScale(), 0.8f);
    // A reload replaces it: one avatar at a time.
    popup->getProfileCallback(profileReply({}));
    // Gives the second avatar the same five frames. The old model pointer is not read after the
    // reload, since its avatar may have been destroyed.
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(childrenOf<Mesh2DAppModel>(popup).size(), 1u);
}

} // namespace
