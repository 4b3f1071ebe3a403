// The comment editor: reading the comment behind the tap-blocking layer, the limit, the
// check's refusals (empty, 71 characters), the form encoding of the saved text, a second
// save during a save, a refused save keeping the editor and a saved one closing it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/HeaderLayer.h"
#include "FooterTestSupport.h"
#include "ProfileTestSupport.h"
#include "Scene/Common/Layer/Profile/ProfileChangeLayer.h"
#include "Tools/EditBoxUtil.h"
#include "ui/Button.h"
#include "ui/EditBox.h"

using footertest::FooterTest;
using profiletest::popupItem;
using profiletest::popupText;

namespace {

// The form decoding the development server does: only %XX.
std::string percentDecoded(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // An escape needs two characters behind the percent sign. In "100%" the sign is at index 3
        // of 4, 3 + 2 < 4 is false, and it is copied as it is. A plus is copied too, not turned
        // into a space.
        if (text[i] == '%' && i + 2 < text.size()) {
            // One escape gives one byte, so a Japanese character comes back together from three
            // escapes in a row.
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

class ProfileChangeLayerTest : public FooterTest {
public:
    void SetUp() override {
        FooterTest::SetUp();
        // The callback stands for the owner of the editor: changed counts how often it was told
        // that the comment is new.
        editor = ProfileChangeLayer::create([this] { ++changed; });
        ASSERT_NE(editor, nullptr);
        // The extra reference keeps the editor readable after it has closed itself, which open()
        // relies on when it asks for the parent.
        keep.reset(editor);
        scene->addChild(editor, 5, 5);
        frame();
        advance(0.15f);
    }
    std::string url(const char* path) const { return std::string(kHost) + path; }
    void answerComment(const std::string& body) {
        const auto calls = callsTo(url(ProfileChangeLayer::kGetCommentPath));
        ASSERT_FALSE(calls.empty());
        // The newest request is the one answered. An ASSERT in a helper leaves the helper, not the
        // test that called it.
        reply(calls.back(), body);
    }
    // These are indices into the recorded HTTP calls, so back() is the latest save and size()
    // counts the saves so far.
    std::vector<size_t> saves() const { return callsTo(url(ProfileChangeLayer::kUpdateCommentPath)); }
    vantor::Button* frameButton(int tag) const {
        return editor->getFrame() ? dynamic_cast<vantor::Button*>(editor->getFrame()->getChildByTag(tag)) : nullptr;
    }
    PopupOk* message() const { return dynamic_cast<PopupOk*>(editor->getChildByTag(ProfileChangeLayer::TAG_MESSAGE)); }
    void tapOk() {
        PopupOk* popup = message();
        ASSERT_NE(popup, nullptr);
        advance(0.12f);
        tap(popupItem(popup->getFrame(), 0));
        // Lets the popup fade, so that a later message() finds a new popup and not this one.
        advance(0.3f);
    }
    bool open() const { return editor->getParent() == scene; }

    ProfileChangeLayer* editor = nullptr;
    vantor::RefPtr<ProfileChangeLayer> keep;
    int changed = 0;
};

TEST_F(ProfileChangeLayerTest, ReadsTheCommentBehindTheTapBlockingLayer) {
    const auto calls = callsTo(url(ProfileChangeLayer::kGetCommentPath));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(http->call(calls[0]).body, suffixed("&user_master_id=12345"));
    ASSERT_NE(editor->getChildByTag(ProfileChangeLayer::TAG_MODAL), nullptr);
    // The edit box does not exist before the comment has arrived, so there is nothing to type into
    // and nothing to overwrite.
    EXPECT_EQ(editor->getEditBox(), nullptr);

    // None of the three ways out works while the comment is loading.
    auto* header = dynamic_cast<HeaderLayer*>(editor->getChildByTag(ProfileChangeLayer::TAG_HEADER));
    ASSERT_NE(header, nullptr);
    ASSERT_NE(header->getHeaderBack(), nullptr);
    vantor::Node* back = header->getHeaderBack()->getChildByTag(HeaderLayer::TAG_RETURN);
    ASSERT_NE(back, nullptr);
    // The three places are the cancel button, a point outside the frame and the header's back
    // button. Each tap is followed by a little time, so that a close it had started would show.
    for (vantor::Vec2 at : {centreOf(frameButton(ProfileChangeLayer::TAG_CANCEL)), vantor::Vec2(20, 100), centreOf(back)}) {
        tap(at);
        advance(0.05f);
        EXPECT_TRUE(open());
    }

    answerComment(R"({"error": false, "comment": "カフェ巡り"})");
    EXPECT_EQ(editor->getChildByTag(ProfileChangeLayer::TAG_MODAL), nullptr);
    vantor::EditBox* box = editor->getEditBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getText(), "カフェ巡り");
    EXPECT_EQ(box->getContentSize(), vantor::Size(532, 260));
    EXPECT_EQ(box->getPosition(), vantor::Vec2(310, 340));
    EXPECT_EQ(box->getMaxLength(), 70);
    auto* limit = dynamic_cast<vantor::Label*>(editor->getFrame()->getChildByTag(ProfileChangeLayer::TAG_LIMIT));
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(limit->getString(), "70文字以内");

    // Now a tap outside the frame closes it.
    tap(vantor::Vec2(20, 100));
    EXPECT_FALSE(open());
}

// Without a comment there is no edit box, and the save button then neither sends a request nor
// shows a popup. Cancel has to work again, or the player would be stuck behind the blocking layer.
TEST_F(ProfileChangeLayerTest, ACommentThatCannotBeReadLeavesNothingToSave) {
    answerComment(R"({"error": true, "message": "読めません"})");
    EXPECT_EQ(editor->getEditBox(), nullptr);
    tap(frameButton(ProfileChangeLayer::TAG_SAVE));
    EXPECT_TRUE(saves().empty());
    EXPECT_EQ(message(), nullptr);
    tap(frameButton(ProfileChangeLayer::TAG_CANCEL));
    EXPECT_FALSE(open());
}

TEST_F(ProfileChangeLayerTest, SavesOnlyWhatTheCheckAcceptsEncodedSoTheServerReadsItUnchanged) {
    answerComment(R"({"error": false, "comment": ""})");
    // The character takes three bytes in UTF-8, so the text is 70 characters but 210 bytes. That
    // it is accepted while one more letter is refused shows that the limit counts characters.
    std::string seventy;
    for (int i = 0; i < 70; ++i) seventy += "字";
    struct Case {
        const char* what;
        std::string text;
        bool sent;
    };
    // One editor serves all the cases, since neither a refusal by the check nor one by the server
    // closes it.
    const Case cases[] = {
        {"empty", "", false},
        {"71 characters", seventy + "a", false},
        {"70 characters", seventy, true},
        {"a percent sign, refused by the check", "100%", false},
        {"form characters", "a&b=c+d", true},
        {"Japanese and an emoji", "よろしく✨ね", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editor->getEditBox()->setText(c.text);
        const size_t before = saves().size();
        tap(frameButton(ProfileChangeLayer::TAG_SAVE));
        if (!c.sent) {
            EXPECT_EQ(saves().size(), before);
            ASSERT_NE(message(), nullptr);
            EXPECT_EQ(popupText(message()->getFrame()), EditBoxUtil::checkEditBox(c.text, "コメント", 70));
            // Needed beside the comparison above: if the check passed the text, both sides could
            // be empty and still be equal.
            EXPECT_NE(popupText(message()->getFrame()), "");
            tapOk();
            EXPECT_TRUE(open());
            continue;
        }
        ASSERT_EQ(saves().size(), before + 1);
        const std::string body = http->call(saves().back()).body;
        const std::string head = "&user_master_id=12345&comment=";
        ASSERT_EQ(body.rfind(head, 0), 0u) << body;
        // suffixed("") is just the tail added to a request body. With the head and that tail cut
        // off, the encoded comment remains.
        const std::string value = body.substr(head.size(), body.size() - head.size() - suffixed("").size());
        // A bare & or = would split the form into other fields. In "a&b=c+d" the & has to travel
        // as %26, and percentDecoded() then has to give back the exact text.
        EXPECT_EQ(value.find_first_of("&=+ "), std::string::npos) << value;
        EXPECT_EQ(percentDecoded(value), c.text);
        // Accepted text is answered with a refusal on purpose: a success would close the editor
        // after OK and end the loop's use of it.
        reply(saves().back(), R"({"error": true, "message": "もう一度"})");
        tapOk();
    }
}

TEST_F(ProfileChangeLayerTest, ASecondSaveDuringASaveDoesNothingAndARefusalKeepsTheEditor) {
    answerComment(R"({"error": false, "comment": "前の"})");
    editor->getEditBox()->setText("新しい");
    tap(frameButton(ProfileChangeLayer::TAG_SAVE));
    // The first save is still unanswered here, so this tap must not send a second request.
    tap(frameButton(ProfileChangeLayer::TAG_SAVE));
    ASSERT_EQ(saves().size(), 1u);

    reply(saves().back(), R"({"error": true, "message": "保存できません"})");
    ASSERT_NE(message(), nullptr);
    EXPECT_EQ(popupText(message()->getFrame()), "保存できません");
    tapOk();
    EXPECT_TRUE(open());
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(editor->getEditBox()->getText(), "新しい");

    // A refusal has to end the running save as well, or this tap would be ignored like the second
    // one above.
    tap(frameButton(ProfileChangeLayer::TAG_SAVE));
    ASSERT_EQ(saves().size(), 2u);
    reply(saves().back(), R"({"error": false, "message": "変更しました"})");
    // The success text comes from the reply. The callback and the closing both wait for its OK, so
    // the player gets to read it first.
    EXPECT_EQ(popupText(message()->getFrame()), "変更しました");
    EXPECT_EQ(changed, 0) << "only after OK";
    tapOk();
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(open());
}

} // namespace
