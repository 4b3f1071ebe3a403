// The drawer's two input bars in a real town: the box's growth, the NG check, every
// payload of both bars, the footer panels they toggle, the keyboard-close layer, and the
// upload answers, which come from another thread.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "2d/Label.h"
#include "Common/PopupOk.h"
#include "Scene/Home/Layer/ThreadWrite/UploadButtonLayer.h"
#include "Scene/Talk/Layer/Stamp/StampChoiceLayer.h"
#include "Tools/EditBoxUtil.h"
#include "TownDrawerTestSupport.h"
#include "platform/ImageUploaderNativeBridge.h"
#include "ui/EditBox.h"

namespace {

using json11::Json;
using Bar = TalkScene::EditBlockNodeBase;

// Drives the room bar and the area bar through their common base type and compares what they send,
// down to the JSON text. A test notes how many events each socket has carried, acts on a bar, and
// passes both counts to sent, which returns just the newer events. The room bar sends only while a
// room is open, while the area bar needs none. The NG word list is static state shared with
// everything else that checks text, so it is set before and cleared after each test.
class InputBarTest : public talktown::TownDrawerTest {
public:
    void SetUp() override {
        TownDrawerTest::SetUp();
        // One banned word is enough for the suite; the texts of the other tests do not contain it.
        EditBoxUtil::ng_word_list = R"({"0": {"text": "ばか"}})";
        room = dynamic_cast<ChatRoomScrollLayer*>(talk->scrollLayers[3]);
        // A fatal failure in SetUp makes the test body be skipped, so no test runs with a null
        // room.
        ASSERT_NE(room, nullptr);
    }
    void TearDown() override {
        // The list is static and would otherwise outlive this suite and block texts in later ones.
        EditBoxUtil::ng_word_list.clear();
        TownDrawerTest::TearDown();
    }
    Bar* bar(bool areaBar) const {
        // The casts give both branches the same type, as the conditional operator needs, and the
        // tests then work on either bar without caring which.
        return areaBar ? static_cast<Bar*>(talk->areaBar) : static_cast<Bar*>(talk->chatBar);
    }
    /// Opens room 5, a one-to-one room with user 9 whom the player does not follow.
    void openRoom() {
        room->setTalkGroupId(5);
        // The member who is not the player is the one a text may send a follow request to: user 9
        // here.
        room->setMembers(Json(Json::array{Json::object{{"user_master_id", towntest::kOwn}}, Json::object{{"user_master_id", 9}}}));
        // This flag is what makes the first case of EveryPayloadOfBothBars send follow_request
        // after its text.
        room->setIsFriendMeToYou(false);
    }
    void type(Bar* b, const std::string& text) {
        // Typing goes through the open keyboard, so the bar also puts up its keyboard-close layer,
        // which a plain setText would not show.
        b->getEditBox()->openKeyboard();
        b->getEditBox()->typeText(text);
    }
    /// What went out since `from`: "event payload" lines of both sockets, room first.
    std::vector<std::string> sent(size_t roomFrom, size_t areaFrom) const {
        // The result is grouped by socket, not by time: room events first, then area events, each
        // in sending order. A count equal to the present size leaves that socket out.
        std::vector<std::string> out;
        const auto r = sio->emits(roomClient());
        for (size_t i = roomFrom; i < r.size(); ++i) out.push_back(r[i].event + " " + r[i].payload);
        const auto a = sio->emits(areaClient());
        for (size_t i = areaFrom; i < a.size(); ++i) out.push_back(a[i].event + " " + a[i].payload);
        return out;
    }
    std::vector<std::string> popupTexts() const {
        std::vector<std::string> out;
        for (vantor::Node* child : townScene->getChildren()) {
            auto* popup = dynamic_cast<PopupOk*>(child);
            // A popup without a frame has no labels to read and is passed over.
            if (popup == nullptr || popup->getFrame() == nullptr) continue;
            for (vantor::Node* part : popup->getFrame()->getChildren())
                if (auto* label = dynamic_cast<vantor::Label*>(part)) out.push_back(label->getString());
        }
        return out;
    }

    ChatRoomScrollLayer* room = nullptr;
};

TEST_F(InputBarTest, TheBoxGrowsWithItsTextBetween60And126) {
    Bar* b = bar(true);
    // The reference background's height is the fixed base of the panel's place, so it is read
    // once, before the text changes.
    const float r = b->getReferenceBackground()->getContentSize().height;
    struct Case {
        const char* name;
        std::string text;
        float boxHeight;
        float scale;
    };
    std::string longText;
    // Twelve times a phrase of 13 characters gives 156, far more than the few lines that fit in a
    // box 435 wide and 126 high.
    for (int i = 0; i < 12; ++i) longText += "ながいながいぶんしょうです";
    // From the smallest to the largest box the height rises by 66, from 60 to 126, and the
    // background's scale by 0.55. The empty text measures 50 and still gets 60, the lower limit.
    const std::vector<Case> cases = {
        {"empty (measured 0 counts 50)", "", 60.f, 1.0f},
        {"one short line", "やあ", 60.f, 1.0f},
        {"many lines", longText, 126.f, 1.55f},
    };
    b->onStamp();  // an open panel follows the box
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The callback is called directly with the text, so the height is worked out without a
        // keyboard or typing.
        talk->areaBar->editBoxTextChanged(b->getEditBox(), c.text);
        if (c.text.empty()) {
            EXPECT_EQ(b->getMeasuredHeight(), 50);
        }
        EXPECT_EQ(b->getEditBox()->getContentSize(), vantor::Size(435, c.boxHeight));
        EXPECT_NEAR(b->getBackground()->getScaleY(), c.scale, 1e-4);
        const float bg = b->getBackground()->getContentSize().height;
        vantor::Node* panel = footer()->getFooterContents(Bar::kStampPickerTag);
        ASSERT_NE(panel, nullptr);
        // The panel rises by exactly what the background has gained: nothing at scale 1, and 0.55
        // of its unscaled height at 1.55. The content size is not affected by the scale, so it has
        // to be multiplied in.
        EXPECT_NEAR(panel->getPositionY(), r + 75 - 6 + (bg * c.scale - bg), 1e-3);
        EXPECT_EQ(panel->getPositionX(), 360.f);
    }
    // The last case was the long text. Its measured height is at least 126, so the box stands at
    // its limit.
    EXPECT_GE(b->getMeasuredHeight(), 126);
}

TEST_F(InputBarTest, AnNgWordKeepsTheTextAndSendsNothing) {
    for (bool areaBar : {false, true}) {
        SCOPED_TRACE(areaBar ? "area bar" : "room bar");
        // A room is open in both rounds, so the room bar is held back by the word and not by a
        // missing room.
        openRoom();
        const size_t r = sio->emits(roomClient()).size(), a = sio->emits(areaClient()).size();
        Bar* b = bar(areaBar);
        // The word stands in the middle of a sentence, so the check has to search inside the text,
        // not compare it whole.
        b->getEditBox()->setText("この ばか め");
        b->onSend();
        EXPECT_TRUE(sent(r, a).empty());
        EXPECT_EQ(b->getEditBox()->getText(), "この ばか め");
        const auto texts = popupTexts();
        ASSERT_FALSE(texts.empty());
        // The popup of the first round is still up in the second, hence the last text and not the
        // whole list.
        EXPECT_EQ(texts.back(), Bar::kNgWordText);
    }
}

TEST_F(InputBarTest, EveryPayloadOfBothBars) {
    struct Case {
        const char* name;
        bool areaBar;
        bool roomOpen;
        int action;  // 0 send "やあ", 1 picture answer, 2 movie answer, 3 stamp 1002
        std::vector<std::string> sent;
    };
    const std::string answer = R"({"upload_success": true, "upload_image_reference_id": "31"})";
    // The keys come out in alphabetical order, so these strings must be written that way.
    // talk_type is present for pictures, movies and stamps and absent for plain text. Stamp
    // numbers and upload ids travel as strings in comment. Only the text sends a follow request;
    // the picture, movie and stamp to the same room do not.
    const std::vector<Case> cases = {
        {"room text", false, true, 0,
         {R"(talk {"comment": "やあ", "talk_group_id": 5})", R"(follow_request {"gps_data": "", "user_master_id": "9"})"}},
        {"room picture", false, true, 1, {R"(talk {"comment": "31", "talk_group_id": 5, "talk_type": "picture"})"}},
        {"room movie", false, true, 2, {R"(talk {"comment": "31", "talk_group_id": 5, "talk_type": "movie"})"}},
        {"room stamp", false, true, 3, {R"(talk {"comment": "1002", "talk_group_id": 5, "talk_type": "stamp"})"}},
        {"room text, no room", false, false, 0, {}},
        {"room picture, no room", false, false, 1, {}},
        {"room stamp, no room", false, false, 3, {}},
        {"area text", true, false, 0, {R"(area_chat {"channel_no": 3, "comment": "やあ", "town_id": 2})"}},
        {"area picture", true, false, 1, {R"(area_chat {"channel_no": 3, "comment": "31", "talk_type": "picture", "town_id": 2})"}},
        {"area movie", true, false, 2, {R"(area_chat {"channel_no": 3, "comment": "31", "talk_type": "movie", "town_id": 2})"}},
        {"area stamp", true, false, 3, {R"(area_chat {"channel_no": 3, "comment": "1002", "talk_type": "stamp", "town_id": 2})"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a room. Otherwise the cases named "no room" would still have
        // room 5 from the ones before.
        room->resetChat();
        if (c.roomOpen) openRoom();
        Bar* b = bar(c.areaBar);
        // Counted after the room is opened, so anything that opening might send is not taken for
        // the bar's.
        const size_t r = sio->emits(roomClient()).size(), a = sio->emits(areaClient()).size();
        switch (c.action) {
            case 0:
                type(b, "やあ");
                b->onSend();
                break;
            case 1: b->onUploadAnswer(answer, "picture"); break;
            case 2: b->onUploadAnswer(answer, "movie"); break;
            default: b->onStampChosen(1002); break;
        }
        EXPECT_EQ(sent(r, a), c.sent);
        if (c.action == 0) {
            // The box empties only when the text went out.
            EXPECT_EQ(b->getEditBox()->getText(), c.sent.empty() ? "やあ" : "");
            // A text that was refused is still in the box, so it is cleared by hand, and the
            // keyboard is closed before the next case.
            b->getEditBox()->setText("");
            b->getEditBox()->closeKeyboard();
        }
    }
}

TEST_F(InputBarTest, ASendTheSocketDroppedKeepsTheTextAndSaysSo) {
    sio->fireClose(areaClient());
    frame();
    Bar* b = bar(true);
    type(b, "とどかない");
    b->onSend();
    EXPECT_EQ(b->getEditBox()->getText(), "とどかない");
    const auto texts = popupTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "ソケット通信エラーにより接続に失敗しました");
}

TEST_F(InputBarTest, UploadAnswersWithoutSuccessSendNothing) {
    // Only the JSON value true counts as success. The string "true", the number 1 and a missing
    // key are refused although an id is there, and so are texts that are not JSON.
    const std::vector<std::string> answers = {
        "",
        "not json",
        R"({"upload_success": false, "upload_image_reference_id": "31"})",
        R"({"upload_success": "true", "upload_image_reference_id": "31"})",
        R"({"upload_success": 1, "upload_image_reference_id": "31"})",
        R"({"upload_image_reference_id": "31"})",
    };
    for (const std::string& text : answers) {
        SCOPED_TRACE(text);
        const size_t a = sio->emits(areaClient()).size();
        bar(true)->onUploadAnswer(text, "picture");
        // The room socket's present count leaves out its events, so this looks at the area socket
        // alone.
        EXPECT_TRUE(sent(sio->emits(roomClient()).size(), a).empty());
    }
}

TEST_F(InputBarTest, AnUploadAnswerFromAnotherThreadIsSentOnTheMainThreadUntilTheBarLeaves) {
    EXPECT_EQ(Bar::uploadFileName("12345", 1700000000), "12345_1700000000");
    Bar* b = bar(true);
    b->onPlus();
    auto* panel = dynamic_cast<UploadButtonLayer*>(footer()->getFooterContents(Bar::kUploadPanelTag));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->getPictureButton(), nullptr);
    // The beginning of the touch is enough: the button acts on it and the panel is gone after the
    // next frame.
    vantor::TouchInjector().began(footertest::FooterTest::centreOf(panel->getPictureButton()));
    frame();
    EXPECT_EQ(footer()->getFooterContents(Bar::kUploadPanelTag), nullptr);

    const size_t a = sio->emits(areaClient()).size();
    std::thread java([] { ImageUploaderNativeBridge::onSuccessImageUpload(R"({"upload_success": true, "upload_image_reference_id": "44"})"); });
    // After the join the answer has surely been delivered, so finding nothing sent means it waits
    // for the main thread and is not merely late.
    java.join();
    EXPECT_TRUE(sent(sio->emits(roomClient()).size(), a).empty()) << "nothing before the main thread's turn";
    frame();
    EXPECT_EQ(sent(sio->emits(roomClient()).size(), a),
              std::vector<std::string>{R"(area_chat {"channel_no": 3, "comment": "44", "talk_type": "picture", "town_id": 2})"});

    // Once the bar has left, a late answer reaches nobody.
    b->onPlus();
    panel = dynamic_cast<UploadButtonLayer*>(footer()->getFooterContents(Bar::kUploadPanelTag));
    ASSERT_NE(panel, nullptr);
    vantor::TouchInjector().began(footertest::FooterTest::centreOf(panel->getMovieButton()));
    frame();
    vantor::RefPtr<vantor::Node> keep(b);
    // The bar stays alive through keep and leaves without cleanup, so it is leaving the scene that
    // must cut the answer off, not the end of the object.
    b->removeFromParentAndCleanup(false);
    const size_t a2 = sio->emits(areaClient()).size();
    std::thread late([] { ImageUploaderNativeBridge::onSuccessImageUpload(R"({"upload_success": true, "upload_image_reference_id": "45"})"); });
    late.join();
    frame();
    EXPECT_TRUE(sent(sio->emits(roomClient()).size(), a2).empty());
}

TEST_F(InputBarTest, PlusAndStampToggleTheirPanelsAndReplaceEachOther) {
    Bar* b = bar(false);
    // Both names are joined when both panels are open, so comparing with a single name also proves
    // that the other is closed.
    auto open = [this] {
        std::string out;
        if (dynamic_cast<UploadButtonLayer*>(footer()->getFooterContents(Bar::kUploadPanelTag))) out += "upload";
        if (dynamic_cast<StampChoiceLayer*>(footer()->getFooterContents(Bar::kStampPickerTag))) out += "stamp";
        return out;
    };
    struct Step {
        bool plus;
        const char* open;
    };
    // In turn: plus opens, plus again closes, stamp opens, plus replaces it, stamp replaces that,
    // stamp again closes.
    for (const Step& s : {Step{true, "upload"}, Step{true, ""}, Step{false, "stamp"}, Step{true, "upload"},
                          Step{false, "stamp"}, Step{false, ""}}) {
        if (s.plus) b->onPlus();
        else b->onStamp();
        frame();
        EXPECT_EQ(open(), s.open) << (s.plus ? "plus" : "stamp");
    }
    b->onStamp();
    vantor::Node* picker = footer()->getFooterContents(Bar::kStampPickerTag);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->getLocalZOrder(), Bar::kPanelZ);
}

TEST_F(InputBarTest, TheReturnKeySendsNothingAndATapOffTheBarClosesTheKeyboard) {
    Bar* b = bar(true);
    const size_t a = sio->emits(areaClient()).size();
    type(b, "まだ");
    EXPECT_NE(b->getChildByTag(Bar::kKeyboardCloseTag), nullptr);
    // Return must neither send nor empty the box; the text goes out by the send button alone.
    b->getEditBox()->pressReturn();
    EXPECT_TRUE(sent(sio->emits(roomClient()).size(), a).empty());
    EXPECT_EQ(b->getText(), "まだ");

    // Opened again so that the taps below start with a focused box, whatever Return has done to
    // the keyboard.
    b->getEditBox()->openKeyboard();
    // A tap on the bar keeps the keyboard; one elsewhere closes it and the layer.
    vantor::TouchInjector().tap(footertest::FooterTest::centreOf(b->getReferenceBackground()));
    frame();
    EXPECT_EQ(vantor::EditBox::getFocusedEditBox(), b->getEditBox());
    EXPECT_NE(b->getChildByTag(Bar::kKeyboardCloseTag), nullptr);
    vantor::TouchInjector().tap(vantor::Vec2(360, 600));  // over the area list
    frame();
    EXPECT_NE(vantor::EditBox::getFocusedEditBox(), b->getEditBox());
    EXPECT_EQ(b->getChildByTag(Bar::kKeyboardCloseTag), nullptr);
}

} // namespace
