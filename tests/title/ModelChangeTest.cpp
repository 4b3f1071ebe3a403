// Both device-transfer layers against the fake HTTP service: the issue reply, the redeem
// reply table (accepted, refused, accepted without credentials) with the controls it
// leaves enabled or disabled, the encoded bodies, the finish and the move to the title.
#include "TitleTestSupport.h"

#include "2d/Menu.h"
#include "Common/PopupOk.h"
#include "Common/PopupStayButtonLayer.h"
#include "Common/popupChangePageLayer.h"
#include "Scene/Title/Layer/ModelChange/ModelChangeRequests.h"
#include "Scene/Title/Layer/ModelChange/ModelchangeLayer.h"
#include "Scene/Title/Layer/ModelChange/PopupModelChangeLayer.h"
#include "ui/EditBox.h"

using namespace titletest;

namespace {

// The tests find recorded calls by comparing the whole address, so each of these has to match
// exactly what the layers request.
const std::string kIssueUrl = "http://game.test/user/new_code.php";
const std::string kRedeemUrl = "http://game.test/user/new_models.php";
const std::string kFinishUrl = "http://game.test/user/finish_code.php";

// Both layers are given `host` at creation and are also added to it. The menu's layer puts its
// popups on `host`, the title's popup keeps its own as children, and so the tests search under
// `host` for one and under the layer for the other.
class ModelChangeTest : public TitleTest {
public:
    void SetUp() override {
        TitleTest::SetUp();
        storeOldPlayer();
        host = vantor::Layer::create();
        scene->addChild(host);
    }
    /// The player before any transfer: 30, mid-tutorial.
    static void storeOldPlayer() {
        // The table tests store this player again for each case, because an accepted reply
        // overwrites the id and password with those of player 5.
        SaveData::saveString("user_master_id", "30");
        SaveData::saveString("password", "OldPw30OldPw30");
        SaveData::saveInt("tutorialStatus", 0);
    }
    /// The menu's transfer layer on the host, after its first frame (its code request sent).
    ModelchangeLayer* openMenuLayer() {
        ModelchangeLayer* layer = ModelchangeLayer::create(host);
        host->addChild(layer);
        // The code request goes out during this frame; without it `answer(kIssueUrl, ...)` would
        // find no call to reply to.
        frame();
        return layer;
    }
    /// The title's transfer popup on the host, after its first frame.
    PopupModelChangeLayer* openTitlePopup() {
        PopupModelChangeLayer* layer = PopupModelChangeLayer::create(host);
        host->addChild(layer, 8);
        frame();
        return layer;
    }
    /// The code screen's texts on layer, in child order.
    static std::vector<vantor::Label*> codeTexts(ModelchangeLayer* layer) {
        std::vector<vantor::Label*> out;
        for (vantor::Node* child : layer->getChildren()) {
            auto* label = dynamic_cast<vantor::Label*>(child);
            if (label && child->getTag() == ModelchangeLayer::kCodeTextTag) out.push_back(label);
        }
        return out;
    }
    // Replies to the latest call to `url`, so in a loop each case answers its own request. The
    // assertion leaves only this helper: when no call was made, the test is marked failed but its
    // next lines still run.
    void answer(const std::string& url, const std::string& body) {
        const long i = lastCallTo(url);
        ASSERT_GE(i, 0) << url;
        reply(static_cast<size_t>(i), body);
    }
    // Id and password are compared as one string, so a transfer that replaced just one of them
    // would fail.
    std::string credentials() { return SaveData::loadString("user_master_id") + ":" + SaveData::loadString("password"); }

    vantor::Layer* host = nullptr;
};

// A redeem reply and what both layers make of it.
struct RedeemCase {
    const char* name;
    const char* body;
    // The layers' verdict, not the reply's `err` field: two rows have `err` "true" and still count
    // as refused, because the password is missing or empty.
    bool accepted;
    // Read only for refused rows. A reply with its own message shows that message; the others fall
    // back to `kRefusedText`.
    std::string shown;  // the refusal text shown
};
// The accepted row has to stay first, since the finish test takes its redeem reply from
// `kRedeemCases[0]`.
const RedeemCase kRedeemCases[] = {
    {"accepted", R"({"err": "true", "user_master_id": "5", "password": "NewPw5NewPw5"})", true, ""},
    {"refused", R"({"err": "false", "message": "この機種変更コードは使用済みです。"})", false, "この機種変更コードは使用済みです。"},
    {"accepted without credentials", R"({"err": "true", "user_master_id": "", "password": ""})", false,
     model_change::kRefusedText},
    {"accepted without a password", R"({"err": "true", "user_master_id": "5"})", false, model_change::kRefusedText},
    {"not JSON", "maintenance", false, model_change::kRefusedText},
};

// The five texts are joined with bars, so an empty label still leaves its place visible. The first
// case has an empty third text: its `next_time` "x" is not shown. In the second only the third
// text is filled, and the code "1" that came with `err` "0" appears nowhere.
TEST_F(ModelChangeTest, TheMenuLayerShowsTheIssuedCodeOrOnlyTheNextTime) {
    const struct {
        const char* body;
        std::string texts;
    } cases[] = {
        {R"({"err": "1", "code": "123456789012", "next_time": "x"})",
         "あなたの機種変更コード|123456789012||上記コードを引継ぎ先の端末の「機種変更」で\n入力する事でデータの引継ぎが行えます。|※機種変更コードは発行日から7日間有効です。"},
        {R"({"err": "0", "code": "1", "next_time": "明日の10時から発行できます"})", "||明日の10時から発行できます||"},
    };
    for (const auto& c : cases) {
        HttpConnect::reset();
        ModelchangeLayer* layer = openMenuLayer();
        ASSERT_GE(lastCallTo(kIssueUrl), 0);
        EXPECT_EQ(http->call(lastCallTo(kIssueUrl)).body, suffixed("user_master_id=30"));
        answer(kIssueUrl, c.body);
        const std::vector<vantor::Label*> texts = codeTexts(layer);
        std::string joined;
        for (size_t i = 0; i < texts.size(); ++i) joined += (i ? "|" : "") + texts[i]->getString();
        EXPECT_EQ(texts.size(), 5u);
        EXPECT_EQ(joined, c.texts);
        // Each case opens its own layer, so the old one leaves the host first.
        layer->removeFromParent();
        frame();
    }
}

// The explanation's two lines and the red validity note under it stand where the screen puts
// them (centred at 472 and 430); in our font each line's glyphs are at most one font size
// (27) high, so baselines a font size apart keep the three lines from touching.
TEST_F(ModelChangeTest, TheMenuLayersExplanationLinesClearTheValidityNote) {
    ModelchangeLayer* layer = openMenuLayer();
    answer(kIssueUrl, R"({"err": "1", "code": "123456789012"})");
    vantor::Label* explanation = nullptr;
    vantor::Label* note = nullptr;
    for (vantor::Label* label : codeTexts(layer)) {
        // `rfind` with position 0 matches only at the start of the text. The heading also contains
        // コード but does not begin with 上記コード, so it is not taken for the explanation.
        if (label->getString().rfind("上記コード", 0) == 0) explanation = label;
        if (label->getString().rfind("※", 0) == 0) note = label;
    }
    ASSERT_NE(explanation, nullptr);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(explanation->getPosition(), vantor::Vec2(360, 472));
    EXPECT_EQ(note->getPosition(), vantor::Vec2(360, 430));
    // Baselines in the layer, top to bottom.
    std::vector<float> baselines;
    for (vantor::Label* label : {explanation, note}) {
        // The label is placed by its centre, so half its height below that is its lower edge, from
        // which the line baselines are counted.
        const float bottom = label->getPositionY() - label->getContentSize().height / 2;
        for (const auto& line : label->getTextLayout().lines) baselines.push_back(bottom + line.baseline);
    }
    // Two lines from the explanation's line break and one from the note. If either text wrapped,
    // there would be a fourth and the test would stop here.
    ASSERT_EQ(baselines.size(), 3u);
    for (size_t i = 1; i < baselines.size(); ++i)
        EXPECT_GE(baselines[i - 1] - baselines[i], 27.f) << "lines " << i - 1 << " and " << i;
}

TEST_F(ModelChangeTest, TheMenuLayerRedeemReplyTable) {
    for (const RedeemCase& c : kRedeemCases) {
        SCOPED_TRACE(c.name);
        HttpConnect::reset();
        storeOldPlayer();
        // Calls are searched from this index on, so a redeem request of an earlier case cannot be
        // taken for one of this case.
        const size_t start = http->count();
        ModelchangeLayer* layer = openMenuLayer();
        answer(kIssueUrl, R"({"err": "1", "code": "1"})");
        auto* box = dynamic_cast<vantor::EditBox*>(layer->getChildByTag(ModelchangeLayer::kCodeBoxTag));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->getMaxLength(), 12);
        EXPECT_EQ(box->getInputMode(), vantor::EditBox::InputMode::NUMERIC);
        // The space and the ampersand are there for the encoding: "12 3&4" has to go out as
        // `12%203%264`. A bare & would end the `handling_code` value after the 3.
        box->setText("12 3&4");
        // OK asks first, on the menu's parent; yes redeems.
        tap(layer->getChildByTag(ModelchangeLayer::kOkMenuTag)->getChildByTag(ModelchangeLayer::kOkItemTag));
        frame();
        auto* confirm = findUnder<PopupStayButtonLayer>(host);
        ASSERT_NE(confirm, nullptr);
        EXPECT_EQ(confirm->getParent(), host);
        // -1 means no call: tapping OK has only raised the question and sent nothing yet.
        EXPECT_EQ(lastCallTo(kRedeemUrl, start), -1);
        const size_t before = http->count();
        // Called directly instead of tapping yes, so the question popup is still on the host when
        // the reply arrives.
        layer->modelchangeCheckRequest();
        frame();
        ASSERT_GE(lastCallTo(kRedeemUrl, before), 0);
        EXPECT_EQ(http->call(lastCallTo(kRedeemUrl, before)).body, suffixed("user_master_id=30&handling_code=12%203%264"));
        answer(kRedeemUrl, c.body);

        // The box and the OK menu end up disabled after every reply in the table, refusals
        // included. The title's popup differs: a refusal leaves its box enabled.
        EXPECT_FALSE(box->isEnabled());
        auto* okMenu = dynamic_cast<vantor::Menu*>(layer->getChildByTag(ModelchangeLayer::kOkMenuTag));
        ASSERT_NE(okMenu, nullptr);
        EXPECT_FALSE(okMenu->isEnabled());
        if (c.accepted) {
            EXPECT_EQ(credentials(), "5:NewPw5NewPw5");
            EXPECT_EQ(SaveData::loadInt("tutorialStatus"), 0);  // the menu's transfer leaves it
            ASSERT_GE(lastCallTo(kFinishUrl, before), 0);
            EXPECT_EQ(http->call(lastCallTo(kFinishUrl, before)).body, suffixed("user_master_id=5"));
            answer(kFinishUrl, "{}");
        } else {
            EXPECT_EQ(credentials(), "30:OldPw30OldPw30");
            // The finish request belongs to an accepted transfer alone; a refusal keeps player 30
            // and sends nothing more.
            EXPECT_EQ(lastCallTo(kFinishUrl, before), -1);
            auto* popup = findUnder<PopupOk>(host);
            ASSERT_NE(popup, nullptr);
            EXPECT_EQ(textsUnder(popup), c.shown);
            EXPECT_NE(findUnder<PopupStayButtonLayer>(host), nullptr);  // the question stays
        }
        // The popups hang on the host beside the layer, so removing just the layer would leave
        // them for the next case's `findUnder` to find.
        host->removeAllChildren();
        frame();
    }
}

TEST_F(ModelChangeTest, TheMenuLayerFinishesAndItsOkGoesToTheTitle) {
    ModelchangeLayer* layer = openMenuLayer();
    answer(kIssueUrl, R"({"err": "1", "code": "1"})");
    layer->modelchangeCheckRequest();
    frame();
    answer(kRedeemUrl, kRedeemCases[0].body);
    // The redeem reply has to come first, as its acceptance is what sends the finish request. The
    // finish body is not JSON here, and the success text appears all the same.
    answer(kFinishUrl, "anything");
    auto* popup = findUnder<PopupOk>(host);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(textsUnder(popup), ModelchangeLayer::kSuccessText);
    advance(0.2f);
    // The tap lands near the screen's corner, not on a named button, and still counts as the
    // popup's OK.
    tap(vantor::Vec2(10, 10));
    advance(0.5f);
    EXPECT_EQ(mainLayerName(), "TitleScene");
}

TEST_F(ModelChangeTest, TheTitlePopupRedeemReplyTable) {
    for (const RedeemCase& c : kRedeemCases) {
        SCOPED_TRACE(c.name);
        HttpConnect::reset();
        storeOldPlayer();
        PopupModelChangeLayer* layer = openTitlePopup();
        vantor::EditBox* box = layer->getCodeBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->getMaxLength(), 12);
        EXPECT_EQ(box->getInputMode(), vantor::EditBox::InputMode::NUMERIC);
        box->setText("555");
        tap(named(layer, PopupModelChangeLayer::kOkItemName));
        frame();
        // Here the question is a child of the popup itself, found by tag, not a sibling on the
        // host as with the menu's layer.
        ASSERT_NE(layer->getChildByTag(PopupModelChangeLayer::kConfirmTag), nullptr);
        // Changed after OK was tapped, so the 31 in the body below shows that the id was not kept
        // from an earlier step. A refusal then leaves 31 with the old password.
        SaveData::saveString("user_master_id", "31");  // the id is read when the code goes out
        const size_t before = http->count();
        layer->modelchangeCheckRequest();
        frame();
        EXPECT_EQ(http->call(lastCallTo(kRedeemUrl, before)).body, suffixed("user_master_id=31&handling_code=555"));
        answer(kRedeemUrl, c.body);
        if (c.accepted) {
            EXPECT_EQ(credentials(), "5:NewPw5NewPw5");
            // From 0 to 1: a transfer from the title also moves the tutorial status, which the
            // menu's transfer leaves at 0.
            EXPECT_EQ(SaveData::loadInt("tutorialStatus"), 1);
            EXPECT_FALSE(box->isEnabled());
            EXPECT_EQ(http->call(lastCallTo(kFinishUrl, before)).body, suffixed("user_master_id=5"));
            answer(kFinishUrl, "{}");
        } else {
            EXPECT_EQ(credentials(), "31:OldPw30OldPw30");
            EXPECT_EQ(SaveData::loadInt("tutorialStatus"), 0);
            EXPECT_EQ(lastCallTo(kFinishUrl, before), -1);
            // After a refusal the question is gone and the box still takes input, so another code
            // can be entered.
            EXPECT_TRUE(box->isEnabled());
            EXPECT_EQ(layer->getChildByTag(PopupModelChangeLayer::kConfirmTag), nullptr);
            auto* notice = findUnder<popupChangePageLayer>(layer);
            ASSERT_NE(notice, nullptr);
            EXPECT_EQ(notice->getLocalZOrder(), PopupModelChangeLayer::kNoticeZ);
            EXPECT_EQ(textsUnder(notice), c.shown);
        }
        host->removeAllChildren();
        frame();
    }
}

// The same button is tapped twice: the first tap is taken by the layer that lies over the popup
// while the keyboard is open, and only the second reaches the button.
TEST_F(ModelChangeTest, TheTitlePopupsKeyboardLayerTakesOneTouchAndTheCloseButtonRemovesIt) {
    PopupModelChangeLayer* layer = openTitlePopup();
    vantor::EditBox* box = layer->getCodeBox();
    ASSERT_TRUE(box->openKeyboard());
    ASSERT_NE(layer->getChildByTag(PopupModelChangeLayer::kKeyboardCloseTag), nullptr);
    // A tap on the close button while typing only closes the keyboard.
    tap(named(layer, PopupModelChangeLayer::kCloseItemName));
    frame();
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(layer->getChildByTag(PopupModelChangeLayer::kKeyboardCloseTag), nullptr);
    // Still on the host, so the first tap did not close the popup.
    EXPECT_EQ(layer->getParent(), host);
    tap(named(layer, PopupModelChangeLayer::kCloseItemName));
    advance(0.3f);
    // The popup was the host's only child, so a count of zero shows that it is gone and left
    // nothing behind.
    EXPECT_EQ(host->getChildrenCount(), 0u);
}

}  // namespace
