// The sign-up steps: the nickname and sex step with its checks, the face step's strip, tabs
// and tap gate, the costume step (marking, widths, the registration request and its reply),
// the gacha animation and results on the manual clock, and the finish request.
#include <gtest/gtest.h>

#include <functional>

#include "RegistrationTestSupport.h"
#include "Common/RegistrationScrollLayer.h"
#include "Scene/Common/Layer/ChangeAvatar/ColorPaletteSprite.h"
#include "Scene/SignUp/Layer/RegistrationChoiceGachaLayer.h"
#include "Scene/SignUp/Layer/RegistrationConfirmLayer.h"
#include "Scene/SignUp/Layer/RegistrationFinishLayer.h"
#include "Scene/SignUp/Layer/RegistrationGachaAnimationLayer.h"
#include "Scene/SignUp/Layer/RegistrationGachaResultLayer.h"
#include "Scene/SignUp/Layer/RegistrationInputNameLayer.h"
#include "Scene/SignUp/Layer/RegistrationSelectAvatarLayer.h"
#include "Tools/Helpers.h"
#include "ss/SS5Player.h"

using registrationtest::RegistrationTest;
using registrationtest::avatarList;
using vantor::Vec2;

namespace {
// The nickname check, the registration and the finish request all end their bodies with these
// fields.
const std::string kSuffix = "&application_version=1.01&os=android";

/// The tag of the picture the strip's check mark stands on, or 0.
int markedTag(RegistrationScrollLayer* strip) {
    // Returns 0 without a strip, a container or a check mark, so a caller can pass the result of
    // getStrip() directly.
    vantor::Node* container = strip ? strip->getContainer() : nullptr;
    vantor::Node* check = container ? container->getChildByName("check") : nullptr;
    if (check == nullptr) return 0;
    for (vantor::Node* child : container->getChildren()) {
        // The mark itself and untagged children are no pictures and are passed over.
        if (child == check || child->getTag() <= 0) continue;
        const auto& size = child->getContentSize();
        // A picture's position is taken as its lower left corner, so half of its scaled size leads
        // to the centre. The mark may be off by less than one unit.
        const Vec2 centre = child->getPosition() + Vec2(size.width * child->getScaleX() / 2, size.height * child->getScaleY() / 2);
        if ((check->getPosition() - centre).length() < 1.f) return child->getTag();
    }
    // A mark that stands on no picture gives -1, which keeps a misplaced mark apart from a missing
    // one.
    return -1;
}
} // namespace

// --- Nickname and sex ---

TEST_F(RegistrationTest, NicknameChecksOnTheDeviceAndOnTheServer) {
    struct Case {
        const char* title;
        std::string name;      // what the record holds when next is tapped
        bool sent;             // a check request goes out
        std::string reply;     // the server's reply to it
        std::string popup;     // the OK popup's text ("" for none)
        const char* step;      // the step afterwards
    };
    // The first three names are refused on the device and send nothing. The limit counts
    // characters and not bytes: nine kana take 27 bytes in UTF-8 but are refused for being more
    // than eight. The last case shows that a reply without an error_message counts as accepted.
    const std::vector<Case> cases = {
        {"empty", "", false, "", "ニックネームを入力してください", "name_layer"},
        {"nine characters", "あいうえおかきくけ", false, "", "ニックネームが文字数制限を超えています\n※最大文字数8文字", "name_layer"},
        {"a refused character", "a:b", false, "", "", "name_layer"},
        {"an emoji, refused by the server", "ねこ\xF0\x9F\x98\xBA", true,
         "{\"error_message\":\"ニックネームに使用できない文字が含まれています\"}",
         "ニックネームに使用できない文字が含まれています", "name_layer"},
        {"a banned word from the server", "ばかもの", true, "{\"error_message\":\"NGワードが含まれています\"}",
         "NGワードが含まれています", "name_layer"},
        {"accepted", "たろう", true, "{\"error_message\":\"\"}", "", "avatar_layer"},
        {"accepted, no message at all", "はなこ", true, "{\"other\":true}", "", "avatar_layer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_NE(startDefault(), nullptr);
        auto* nameStep = step<RegistrationInputNameLayer>(0);
        // A sex is chosen first so that the expected body reads sex=1.
        tap(nameStep->getManButton());
        // The name goes straight into the record. Typed into the box, the nine-character name
        // would be cut to eight and the length check would not be reached.
        signUp->setUserName(c.name);
        // Each case opens a new scene, but the requests of earlier cases stay recorded, so the
        // count is compared with the one before the tap.
        const size_t before = bodiesTo("user/check_user_data.php").size();
        // Clears the sound of the sex button, so the first sound found below belongs to the next
        // button. It plays even when the name is refused.
        clearSounds();
        tap(nameStep->getNextButton());
        ASSERT_FALSE(sounds().empty());
        EXPECT_EQ(sounds()[0], "button.mp3");
        const auto bodies = bodiesTo("user/check_user_data.php");
        ASSERT_EQ(bodies.size(), before + (c.sent ? 1 : 0));
        if (c.sent) {
            EXPECT_EQ(bodies.back(), "user_name=" + URLEncode(c.name) + "&sex=1" + kSuffix);
            reply(callsTo(std::string(kHost) + "user/check_user_data.php").back(), c.reply);
        }
        const std::string popup = popupText(nameStep);
        // For this case the popup is compared by its opening words, which is why the table holds
        // no text for it.
        if (std::string(c.title) == "a refused character")
            EXPECT_EQ(popup.rfind("無効な文字列が含まれています", 0), 0u) << popup;
        else
            EXPECT_EQ(popup, c.popup);
        // Long enough for the slide to finish, so an accepted name has settled on the face step
        // before the next case.
        advance(0.2f);
        EXPECT_EQ(signUp->getLayerName(), c.step);
        EXPECT_EQ(signUp->getUserName(), c.name);  // kept for a correction
    }
}

TEST_F(RegistrationTest, NicknameWithAmpersandAndEqualsAndNoSexGoOutAsTyped) {
    ASSERT_NE(startDefault(), nullptr);
    auto* nameStep = step<RegistrationInputNameLayer>(0);
    vantor::EditBox* box = nameStep->getEditBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->openKeyboard());
    box->typeText("a&b=c");
    EXPECT_EQ(signUp->getUserName(), "a&b=c");  // every keystroke reaches the record
    // Five characters are already there, so three of the four fit: "a&b=c" becomes "a&b=cddd".
    box->typeText("dddd");                       // the box holds at most 8
    EXPECT_EQ(signUp->getUserName(), "a&b=cddd");
    tap(nameStep->getNextButton());
    // The ampersand is escaped, as it would otherwise start a new field, while the equals sign
    // goes out as typed. A sex that was not chosen does not hold the request back; it is sent as
    // -1.
    EXPECT_EQ(bodiesTo("user/check_user_data.php"), std::vector<std::string>{"user_name=a%26b=cddd&sex=-1" + kSuffix});
}

TEST_F(RegistrationTest, SexSwitchResetsTheFaceAndMovesTheMark) {
    ASSERT_NE(startDefault(), nullptr);
    auto* nameStep = step<RegistrationInputNameLayer>(0);
    EXPECT_EQ(nameStep->getChildByTag(RegistrationInputNameLayer::kCheckTag), nullptr);
    struct Case {
        vantor::Sprite* button;
        int sex;
        float x;
    };
    // The man button is tapped twice in a row: choosing the same sex again resets the face as well
    // and must not add a second mark.
    for (const Case& c : {Case{nameStep->getWomanButton(), 2, 500}, Case{nameStep->getManButton(), 1, 220},
                          Case{nameStep->getManButton(), 1, 220}}) {
        // Values other than 1 are set before each tap, or the reset to 1 could not be seen.
        signUp->setAvatarNoHair(33);
        signUp->setAvatarNoEye(4);
        signUp->setAvatarNoMouth(5);
        tap(c.button);
        EXPECT_EQ(signUp->getSex(), c.sex);
        EXPECT_EQ(signUp->getAvatarNoHair(), 1);
        EXPECT_EQ(signUp->getAvatarNoEye(), 1);
        EXPECT_EQ(signUp->getAvatarNoMouth(), 1);
        vantor::Node* mark = nameStep->getChildByTag(RegistrationInputNameLayer::kCheckTag);
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->getPosition(), Vec2(c.x, 495));
        // getChildByTag() returns a single match, so a leftover mark under the same tag is found
        // by counting.
        int marks = 0;
        for (vantor::Node* child : nameStep->getChildren()) marks += child->getTag() == RegistrationInputNameLayer::kCheckTag;
        EXPECT_EQ(marks, 1);
    }
}

TEST_F(RegistrationTest, TheHintFollowsEditingAndTheRecordedName) {
    ASSERT_NE(startDefault(), nullptr);
    auto* nameStep = step<RegistrationInputNameLayer>(0);
    vantor::EditBox* box = nameStep->getEditBox();
    EXPECT_TRUE(nameStep->getHint()->isVisible());
    box->openKeyboard();
    EXPECT_FALSE(nameStep->getHint()->isVisible());
    // While the keyboard is open, an extra node takes the taps outside the form; it is removed
    // again when editing ends.
    EXPECT_NE(nameStep->getChildByTag(RegistrationInputNameLayer::kKeyboardCloseTag), nullptr);
    box->closeKeyboard();
    EXPECT_TRUE(nameStep->getHint()->isVisible());  // still empty
    box->openKeyboard();
    box->typeText("ゆき");
    // A tap outside the form closes the keyboard and still reaches the woman button.
    tap(nameStep->getWomanButton());
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(nameStep->getChildByTag(RegistrationInputNameLayer::kKeyboardCloseTag), nullptr);
    // The hint stays hidden this time, because closing the keyboard left a name in the record.
    EXPECT_FALSE(nameStep->getHint()->isVisible());
    EXPECT_EQ(signUp->getSex(), 2);
}

TEST_F(RegistrationTest, StepsIgnoreTouchesWhileAnotherStepIsCurrent) {
    ASSERT_NE(startDefault(), nullptr);
    moveTo("avatar_layer");
    auto* nameStep = step<RegistrationInputNameLayer>(0);
    // A valid nickname is recorded, since an empty one would be refused on the device and send no
    // request in any case.
    signUp->setUserName("たろう");
    // The nickname step lies one width to the left; its buttons do nothing from here.
    nameStep->setPosition(0, 0);
    // The layer now lies under the touch points again, so the missing reactions come from the
    // check of the current step and not from its place.
    tap(nameStep->getNextButton());
    tap(nameStep->getWomanButton());
    EXPECT_TRUE(bodiesTo("user/check_user_data.php").empty());
    EXPECT_EQ(signUp->getSex(), -1);
}

// --- Face ---

TEST_F(RegistrationTest, FaceStripThresholdsTabsAndMarks) {
    const std::vector<int> eleven = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // The same numbers go into the pictures and into the reply, so each thumbnail the strip asks
    // for exists.
    addThumbnails(kHair, eleven, {1}, {1});
    ASSERT_NE(startSignUp(avatarList(kHair, eleven, {1}, {1})), nullptr);
    // The sex is chosen before the face step opens, because it selects the folder the thumbnails
    // come from.
    tap(step<RegistrationInputNameLayer>(0)->getWomanButton());
    moveTo("avatar_layer");
    auto* face = step<RegistrationSelectAvatarLayer>(1);

    // Hair: three types, hair 1 belongs to the first, which is marked; the palette is there.
    EXPECT_EQ(face->getThumbnails().size(), 3);
    EXPECT_EQ(markedTag(face->getStrip()), 1);
    EXPECT_NE(face->getChildByTag(RegistrationSelectAvatarLayer::kPaletteTag), nullptr);
    EXPECT_TRUE(RegistrationTest::shows(face->getThumbnails()[1], "download/Avatar/thumbnail/hair/woman/31.png"));

    // Eyes: 11 thumbnails in 6 columns, two rows filled column by column.
    tap(face->getTabButton(1));
    EXPECT_EQ(face->getTab(), 1);
    EXPECT_EQ(face->getChildByTag(RegistrationSelectAvatarLayer::kPaletteTag), nullptr);
    ASSERT_EQ(face->getThumbnails().size(), 11);
    // Two rows hold 11 thumbnails in 6 columns, the last of them half filled. Columns are 135
    // units apart, so the eleventh stands in the upper row at 5 + 5 * 135 = 680.
    EXPECT_EQ(face->getColumns(), 6);
    EXPECT_EQ(face->getThumbnailPositions()[0], Vec2(5, 210));
    EXPECT_EQ(face->getThumbnailPositions()[1], Vec2(5, 75));
    EXPECT_EQ(face->getThumbnailPositions()[10], Vec2(680, 210));
    EXPECT_FLOAT_EQ(face->getThumbnails()[0]->getScale(), 0.65f);
    RegistrationScrollLayer* strip = face->getStrip();
    ASSERT_NE(strip, nullptr);
    // Six columns of 135 and the margin of 5 make 815.
    EXPECT_EQ(strip->getContainer()->getContentSize().width, 815);
    struct Offset {
        float x;
        bool left, right;
    };
    // The left arrow needs an offset below -10. The strip ends at 720 - 815 = -95, and the right
    // arrow goes 20 units before that, at -75. The last entry scrolls back, which shows that the
    // arrows also change in the other direction.
    for (const Offset& o : {Offset{0, false, true}, Offset{-11, true, true}, Offset{-74, true, true},
                            Offset{-75, true, false}, Offset{-95, true, false}, Offset{-10, false, true}}) {
        SCOPED_TRACE(o.x);
        strip->getScrollView()->setContentOffset(Vec2(o.x, 0));
        EXPECT_EQ(face->getChildByTag(RegistrationSelectAvatarLayer::kLeftArrowTag) != nullptr, o.left);
        EXPECT_EQ(face->getChildByTag(RegistrationSelectAvatarLayer::kRightArrowTag) != nullptr, o.right);
    }
    EXPECT_EQ(markedTag(strip), 1);
}

TEST_F(RegistrationTest, FaceTapsAreGatedAndTheHairMarkStaysOnTheType) {
    ASSERT_NE(startDefault(), nullptr);
    moveTo("avatar_layer");
    auto* face = step<RegistrationSelectAvatarLayer>(1);
    advance(0.3f);
    Mesh2DAppModel* first = signUp->getPreviewModel();
    ASSERT_NE(first, nullptr);

    face->onTouchAvatarThumb(31);
    // The first tap closes the gate, so the record, the mark and the preview stay with hair 31.
    face->onTouchAvatarThumb(61);  // within 0.5 s: dropped
    EXPECT_EQ(signUp->getAvatarNoHair(), 31);
    EXPECT_EQ(markedTag(face->getStrip()), 31);
    advance(0.2f);
    EXPECT_NE(signUp->getPreviewModel(), nullptr);
    // Together with the 0.2 s before, 0.6 s have passed since the accepted tap and the gate of 0.5
    // s is open again.
    advance(0.4f);

    // A colour of the palette: the number of that colour of the type, the mark stays.
    auto* palette = dynamic_cast<ColorPaletteSprite*>(face->getChildByTag(RegistrationSelectAvatarLayer::kPaletteTag));
    ASSERT_NE(palette, nullptr);
    ASSERT_TRUE(static_cast<bool>(palette->getOnTouchColor()));
    // Colour 3 of the type that starts at 31 is hair 33. The strip holds one picture per type, so
    // the mark has to stay on 31.
    palette->getOnTouchColor()(3);
    EXPECT_EQ(signUp->getAvatarNoHair(), 33);
    EXPECT_EQ(markedTag(face->getStrip()), 31);
    // Waits out the gate first, so that the next colour is refused for not being offered and not
    // for coming too early.
    advance(0.6f);
    palette->getOnTouchColor()(12);  // a colour the type does not offer
    EXPECT_EQ(signUp->getAvatarNoHair(), 33);
    // A refused colour does not close the gate, so the player can choose again at once.
    EXPECT_TRUE(face->isTapEnabled());

    // Switching tabs keeps the parts; the mouth tab marks the current mouth.
    face->onTouchAvatarThumb(-1);
    EXPECT_TRUE(face->isTapEnabled());
    tap(face->getTabButton(2));
    face->onTouchAvatarThumb(2);
    EXPECT_EQ(signUp->getAvatarNoMouth(), 2);
    EXPECT_EQ(signUp->getAvatarNoHair(), 33);
    tap(face->getTabButton(0));
    // The strip is built anew for the tab, and the mark is found from the recorded hair 33, which
    // leads back to type 31.
    EXPECT_EQ(markedTag(face->getStrip()), 31);
    int models = 0;
    // Gives the last preview request time to finish. A new model has to replace the old one, so
    // exactly one may be left among the children.
    advance(0.5f);
    for (vantor::Node* child : signUp->getChildren()) models += dynamic_cast<Mesh2DAppModel*>(child) != nullptr;
    EXPECT_EQ(models, 1);
}

TEST_F(RegistrationTest, AHairNumberOfNoTypeMarksNothingAndThePaletteWaits) {
    ASSERT_NE(startDefault(), nullptr);
    // The number is set before the step opens and belongs to none of the types in the list.
    signUp->setAvatarNoHair(99);
    moveTo("avatar_layer");
    auto* face = step<RegistrationSelectAvatarLayer>(1);
    // The helper gives 0 for no mark at all; a mark placed beside the pictures would give -1.
    EXPECT_EQ(markedTag(face->getStrip()), 0);
    auto* palette = dynamic_cast<ColorPaletteSprite*>(face->getChildByTag(RegistrationSelectAvatarLayer::kPaletteTag));
    ASSERT_NE(palette, nullptr);
    // Without a type there is no hair number for a colour to lead to, so the palette is shown with
    // no callback set.
    EXPECT_FALSE(static_cast<bool>(palette->getOnTouchColor()));
}

// --- Confirmation ---

TEST_F(RegistrationTest, ConfirmationShowsTheLatestNickname) {
    ASSERT_NE(startDefault(), nullptr);
    signUp->setUserName("たろう");
    moveTo("confirm_layer");
    auto* confirm = step<RegistrationConfirmLayer>(2);
    auto name = [&] {
        std::vector<std::string> out;
        // All labels with the name's tag are collected, so an old nickname left under the new one
        // would make the list longer and fail the comparison.
        for (vantor::Node* child : confirm->getChildren())
            if (child->getTag() == RegistrationConfirmLayer::kNameTag) out.push_back(static_cast<vantor::Label*>(child)->getString());
        return out;
    };
    EXPECT_EQ(name(), std::vector<std::string>{"たろう"});
    tap(confirm->getRedoButton());
    // If this tap counted, the scene would not rest on the face step after the wait.
    tap(confirm->getOkButton());  // within 0.15 s: dropped
    advance(0.2f);
    EXPECT_EQ(signUp->getLayerName(), "avatar_layer");
    // From the face step back to the nickname step, so the second visit to the confirmation runs
    // through the same moves as a correction by the player.
    signUp->movePrevious();
    advance(0.2f);
    signUp->setUserName("じろう");
    moveTo("confirm_layer");
    EXPECT_EQ(name(), std::vector<std::string>{"じろう"});
}

// --- Costume and registration ---

TEST_F(RegistrationTest, CostumeStripWidthsArrowsAndTheMarkTheRecordTakes) {
    struct Case {
        const char* title;
        std::vector<int> costumes;
        int head;  // the record's head before the step
        int marked;
        int recorded;
        float width;
        float noRightFrom;  // the right arrow shows while offset.x > this
    };
    // Each costume takes 205 units, so four make 820 and two make 410. The right arrow ends 10
    // units before the far end: 720 - 820 + 10 = -90, and for the short strip 720 - 410 + 10 =
    // 320.
    const std::vector<Case> cases = {
        {"four costumes, costume 1 marked and taken", {1, 2, 3, 4}, 0, 1, 1, 820, -90},
        {"the record's costume is marked", {1, 2, 3, 4}, 3, 3, 3, 820, -90},
        {"no costume 1: nothing marked, nothing taken", {5, 6}, 0, 0, 0, 410, 320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        addThumbnails(kHair, {1}, {1}, c.costumes);
        ASSERT_NE(startSignUp(avatarList(kHair, {1}, {1}, c.costumes)), nullptr);
        // Set before the step opens, because the step picks its first mark from the recorded head.
        // With 0 it falls back to costume 1, if the list has one.
        signUp->setAvatarNoHead(c.head);
        moveTo("choice_layer");
        auto* choice = step<RegistrationChoiceGachaLayer>(3);
        EXPECT_EQ(choice->getMarked(), c.marked);
        EXPECT_EQ(markedTag(choice->getStrip()), c.marked);
        // Opening the step already writes the marked costume to head, upper body and lower body,
        // so the player can decide without a tap.
        EXPECT_EQ(signUp->getAvatarNoHead(), c.recorded);
        EXPECT_EQ(signUp->getAvatarNoUpperBody(), c.recorded);
        EXPECT_EQ(signUp->getAvatarNoLowerBody(), c.recorded);
        EXPECT_EQ(choice->getStrip()->getContainer()->getContentSize().width, c.width);
        EXPECT_EQ(choice->getThumbnails()[1]->getPosition(), Vec2(205, 0));
        // One unit inside the limit and the limit itself: at -89 the arrow is there, at -90 it is
        // gone.
        for (float x : {c.noRightFrom + 1, c.noRightFrom}) {
            choice->getStrip()->getScrollView()->setContentOffset(Vec2(x, 0));
            EXPECT_EQ(choice->getChildByTag(RegistrationChoiceGachaLayer::kRightArrowTag) != nullptr, x > c.noRightFrom) << x;
        }
        // A tap on a costume of the strip takes it; a number the strip does not hold changes nothing.
        const int other = c.costumes.back();
        choice->onTapCostume(other);
        choice->onTapCostume(77);
        EXPECT_EQ(signUp->getAvatarNoHead(), other);
        EXPECT_EQ(signUp->getAvatarNoLowerBody(), other);
        EXPECT_EQ(markedTag(choice->getStrip()), other);
    }
}

TEST_F(RegistrationTest, RegistrationBodyFieldByFieldAndTheSetFlag) {
    struct Case {
        const char* flag;  // "set_body_flg" as the server sends it
        int setBody;
    };
    // The flag counts as set for the JSON value true alone. The number 1 and the text "true" both
    // leave it at 0.
    for (const Case& c : {Case{"true", 1}, Case{"1", 0}, Case{"\"true\"", 0}, Case{"false", 0}}) {
        SCOPED_TRACE(c.flag);
        ASSERT_NE(startDefault(), nullptr);
        tap(step<RegistrationInputNameLayer>(0)->getWomanButton());
        // The name mixes characters that need escaping with one that does not: the ampersand
        // becomes %26, the space %20 and the percent sign %25, while the equals sign stays.
        signUp->setUserName("た&=b %");
        moveTo("avatar_layer");
        // These come after the tap on the woman button, which would put all three back to 1.
        signUp->setAvatarNoHair(32);
        signUp->setAvatarNoEye(2);
        signUp->setAvatarNoMouth(2);
        moveTo("choice_layer");
        auto* choice = step<RegistrationChoiceGachaLayer>(3);
        // A single tap fills the three costume fields of the body with 3.
        choice->onTapCostume(3);
        const size_t before = bodiesTo("user/update_registration_data.php").size();
        tap(choice->getDecideButton());
        const auto bodies = bodiesTo("user/update_registration_data.php");
        ASSERT_EQ(bodies.size(), before + 1);
        EXPECT_EQ(bodies.back(),
                  "user_master_id=12345&password=pw12345678&user_name=%E3%81%9F%26=b%20%25&sex=2&avatar_no_hair=32"
                  "&avatar_no_eye=2&avatar_no_mouth=2&avatar_no_head=3&avatar_no_upper_body=3&avatar_no_lower_body=3" +
                      kSuffix);
        reply(callsTo(std::string(kHost) + "user/update_registration_data.php").back(),
              std::string("{\"error_message\":\"\",\"set_body_flg\":") + c.flag + "}");
        EXPECT_EQ(signUp->getSetBodyFlg(), c.setBody);
        EXPECT_EQ(signUp->getLayerName(), "animation_layer");
    }
}

TEST_F(RegistrationTest, ARefusedRegistrationStaysOnTheCostumeStep) {
    ASSERT_NE(startDefault(), nullptr);
    moveTo("choice_layer");
    auto* choice = step<RegistrationChoiceGachaLayer>(3);
    tap(choice->getDecideButton());
    // The reply carries an error and a set flag together. The error wins: the flag is not taken
    // over and the scene does not move.
    reply(callsTo(std::string(kHost) + "user/update_registration_data.php").back(),
          "{\"error_message\":\"衣装を選択してください\",\"set_body_flg\":true}");
    EXPECT_EQ(popupText(choice), "衣装を選択してください");
    EXPECT_EQ(signUp->getSetBodyFlg(), 0);
    // Longer than a slide takes, so a move started by mistake would have shown by now.
    advance(0.3f);
    EXPECT_EQ(signUp->getLayerName(), "choice_layer");
}

// --- Gacha ---

TEST_F(RegistrationTest, GachaDrawStartsOnATapAndASecondTapSkipsItAndStopsTheSound) {
    ASSERT_NE(startDefault(), nullptr);
    moveTo("animation_layer");
    auto* anim = step<RegistrationGachaAnimationLayer>(4);
    auto* draw = dynamic_cast<ss::Player*>(anim->getChildByTag(RegistrationGachaAnimationLayer::kDrawTag));
    ASSERT_NE(draw, nullptr);
    // The draw is already in place but paused, with the looping prompt above it, until the first
    // tap.
    EXPECT_TRUE(draw->isPaused());
    EXPECT_EQ(draw->getPlayAnimeName(), "one_gacha4_1/anime_1");
    auto* prompt = dynamic_cast<ss::Player*>(anim->getChildByTag(RegistrationGachaAnimationLayer::kPromptTag));
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->getLoop(), 100);
    EXPECT_GT(prompt->getLocalZOrder(), draw->getLocalZOrder());

    clearSounds();
    tap(Vec2(360, 640));
    EXPECT_TRUE(anim->isStarted());
    EXPECT_EQ(anim->getChildByTag(RegistrationGachaAnimationLayer::kPromptTag), nullptr);
    EXPECT_FALSE(draw->isPaused());
    EXPECT_EQ(sounds(), std::vector<std::string>{"one_gacha.mp3"});
    // The id is read while the draw still runs, since the skip must stop this very sound and not
    // just any effect.
    const unsigned id = anim->getSoundId();
    // Well short of the draw's 3 s, so the next tap lands in the middle of it and is a skip.
    advance(0.5f);
    EXPECT_EQ(signUp->getLayerName(), "animation_layer");

    // Cleared so that a stopEffect call found below can come from the second tap only.
    vantor::AudioEngine::instance().clearCalls();
    tap(Vec2(360, 640));
    EXPECT_EQ(anim->getChildByTag(RegistrationGachaAnimationLayer::kDrawTag), nullptr);
    bool stopped = false;
    for (const auto& call : vantor::AudioEngine::instance().calls()) stopped = stopped || (call.op == "stopEffect" && call.id == id);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(signUp->getLayerName(), "result_layer");
    // Nothing more follows: more taps and the time the draw would have lasted.
    tap(Vec2(360, 640));
    // The end of the skipped draw must not trigger another move, which would carry the scene on to
    // finish_layer.
    advance(3.f);
    EXPECT_EQ(signUp->getLayerName(), "result_layer");
}

TEST_F(RegistrationTest, GachaDrawPlayedOutOpensTheResultOnce) {
    ASSERT_NE(startDefault(), nullptr);
    moveTo("animation_layer");
    auto* anim = step<RegistrationGachaAnimationLayer>(4);
    advance(2.f);  // waiting: nothing moves on without a tap
    EXPECT_EQ(signUp->getLayerName(), "animation_layer");
    tap(Vec2(360, 640));
    // Just past the end of the draw. The scene has to be on the result step and not beyond it, so
    // the end of the draw moves on once.
    advance(3.2f);  // the draw lasts 3 s
    EXPECT_EQ(anim->getChildByTag(RegistrationGachaAnimationLayer::kDrawTag), nullptr);
    EXPECT_EQ(signUp->getLayerName(), "result_layer");
}

TEST_F(RegistrationTest, GachaResultTimelineForSetAndSeparatePieces) {
    struct Piece {
        int capsule, picture;
        float x, opens;
        const char* file;
    };
    // The tags name the capsule and the picture inside it, x is the place of the capsule, and
    // opens is its start in seconds after the step appears.
    struct Case {
        const char* title;
        int setBody;
        std::vector<Piece> pieces;
    };
    // A set shows two capsules and separate pieces three, in both cases 200 units apart and
    // centred on 360. The first opens at 1 s and each further one 0.5 s later.
    const std::vector<Case> cases = {
        {"one-piece set", 1, {{20001, 10001, 260, 1.0f, "head.png"}, {20002, 10002, 460, 1.5f, "set_body.png"}}},
        {"separate pieces", 0,
         {{20001, 10001, 160, 1.0f, "head.png"}, {20002, 10002, 360, 1.5f, "upper_body.png"},
          {20003, 10003, 560, 2.0f, "lower_body.png"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_NE(startDefault(), nullptr);
        tap(step<RegistrationInputNameLayer>(0)->getWomanButton());
        moveTo("choice_layer");
        // The sex and the costume number together make up the picture folder, here
        // clothes/woman/2.
        step<RegistrationChoiceGachaLayer>(3)->onTapCostume(2);
        // The flag is written directly, as no registration reply takes part. It has to be set
        // before the result step opens and lays out its capsules.
        signUp->setSetBodyFlg(c.setBody);
        moveTo("animation_layer");
        clearSounds();
        signUp->moveNext();  // the result step opens now: t = 0
        auto* result = step<RegistrationGachaResultLayer>(5);
        ASSERT_TRUE(result->isVisible());
        // The third picture exists for separate pieces only.
        EXPECT_EQ(result->getChildByTag(10003) != nullptr, c.setBody == 0);
        for (const Piece& p : c.pieces) {
            auto* capsule = dynamic_cast<ss::Player*>(result->getChildByTag(p.capsule));
            ASSERT_NE(capsule, nullptr);
            EXPECT_EQ(capsule->getPosition(), Vec2(p.x, 545));
            EXPECT_EQ(capsule->getLocalZOrder(), 100);
            vantor::Node* picture = result->getChildByTag(p.picture);
            ASSERT_NE(picture, nullptr);
            EXPECT_TRUE(RegistrationTest::shows(picture, std::string("download/Avatar/thumbnail/clothes/woman/2/") + p.file));
            // The pictures are there from the start but fully transparent, so they cannot be seen
            // before their capsules open.
            EXPECT_EQ(picture->getOpacity(), 0);
        }
        float t = 0;
        // Takes a time on the step's own clock and advances by the difference, so the times must
        // not go backwards. They do not: the first piece ends at 1.45 s and the second starts at
        // 1.48 s.
        auto until = [&](float when) {
            advance(when - t, 1.0f / 100);
            t = when;
        };
        for (const Piece& p : c.pieces) {
            SCOPED_TRACE(p.file);
            // The checks stand 0.02 s before and after the opening time, so a capsule that starts
            // early or late by more than that fails.
            until(p.opens - 0.02f);
            EXPECT_TRUE(dynamic_cast<ss::Player*>(result->getChildByTag(p.capsule))->isPaused());
            EXPECT_EQ(result->getChildByTag(p.picture)->getOpacity(), 0);
            until(p.opens + 0.02f);
            EXPECT_FALSE(dynamic_cast<ss::Player*>(result->getChildByTag(p.capsule))->isPaused());
            until(p.opens + 0.18f);
            EXPECT_EQ(result->getChildByTag(p.picture)->getOpacity(), 0);  // 0.2 s after its capsule
            until(p.opens + 0.45f);
            // By 0.45 s after the opening the picture has faded in fully and reached its final
            // scale.
            EXPECT_EQ(result->getChildByTag(p.picture)->getOpacity(), 255);
            EXPECT_FLOAT_EQ(result->getChildByTag(p.picture)->getScale(), 0.8f);
        }
        // One sound per capsule: two for a set, three for separate pieces.
        int capsuleSounds = 0;
        for (const std::string& s : sounds()) capsuleSounds += s == "break_capsule.mp3";
        EXPECT_EQ(capsuleSounds, static_cast<int>(c.pieces.size()));
        until(3.2f);  // each capsule is removed once its animation has played
        for (const Piece& p : c.pieces) EXPECT_EQ(result->getChildByTag(p.capsule), nullptr);
        tap(result->getChangeButton());
        EXPECT_EQ(signUp->getLayerName(), "finish_layer");
    }
}

TEST_F(RegistrationTest, ChangeClothesWorksBeforeAnyCapsuleOpened) {
    ASSERT_NE(startDefault(), nullptr);
    moveTo("result_layer");
    clearSounds();
    // Tapped right after the step is reached, while the first capsule would open only 1 s in. The
    // player does not have to wait for the pieces.
    tap(step<RegistrationGachaResultLayer>(5)->getChangeButton());
    EXPECT_EQ(signUp->getLayerName(), "finish_layer");
    EXPECT_TRUE(sounds().empty());  // this button plays no sound
}

// --- Finish ---

TEST_F(RegistrationTest, BothSignUpRequestsSendThePasswordEncodedAsTheTitleDoes) {
    // A password with characters that mean something in a form body.
    SaveData::saveString("password", "p+w&1 %");
    // In a form body a bare plus sign can be read as a space and an ampersand ends the field. They
    // are therefore expected as %2B and %26, the space as %20 and the percent sign as %25.
    const std::string credential = "user_master_id=12345&password=p%2Bw%261%20%25";
    struct Case {
        const char* path;
        // The test is passed in as a pointer, so each entry can walk to its step and tap through
        // the helpers of the fixture.
        std::function<void(RegistrationTest*)> send;
    };
    const Case cases[] = {
        {"user/update_registration_data.php", [](RegistrationTest* t) {
             t->moveTo("choice_layer");
             auto* choice = t->step<RegistrationChoiceGachaLayer>(3);
             choice->onTapCostume(3);
             t->tap(choice->getDecideButton());
         }},
        {"user/finish_registration_data.php", [](RegistrationTest* t) {
             t->moveTo("finish_layer");
             t->tap(t->step<RegistrationFinishLayer>(6)->getTownButton());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_NE(startDefault(), nullptr);
        const size_t before = bodiesTo(c.path).size();
        c.send(this);
        const auto bodies = bodiesTo(c.path);
        ASSERT_EQ(bodies.size(), before + 1);
        // The body has to begin with the credential. The added ampersand makes sure that the
        // password field ends there and has nothing appended to it.
        EXPECT_EQ(bodies.back().rfind(credential + "&", 0), 0u) << bodies.back();
    }
}

TEST_F(RegistrationTest, FinishRequestAndItsReplies) {
    ASSERT_NE(startDefault(), nullptr);
    moveTo("finish_layer");
    auto* finish = step<RegistrationFinishLayer>(6);
    tap(finish->getTownButton());  // before the preview appeared
    auto bodies = bodiesTo("user/finish_registration_data.php");
    ASSERT_EQ(bodies.size(), 1u);
    // Compared as a whole: this request carries the account and the common fields, but neither the
    // nickname nor the avatar.
    EXPECT_EQ(bodies[0], "user_master_id=12345&password=pw12345678" + kSuffix);
    reply(callsTo(std::string(kHost) + "user/finish_registration_data.php").back(), "{\"error_message\":\"あとでどうぞ\"}");
    EXPECT_EQ(popupText(finish), "あとでどうぞ");
    EXPECT_EQ(signUp->getLayerName(), "finish_layer");
    advance(0.5f);

    // Accepting the second request replaces the scene, so a reference is held until the test is
    // over.
    vantor::RefPtr<RegistrationScene> keep(signUp);
    tap(Vec2(5, 5));  // closes the popup
    advance(0.5f);
    EXPECT_EQ(popupText(finish), "");
    tap(finish->getTownButton());
    // A refusal leaves the button usable: once the popup is closed, the same tap sends the request
    // again.
    ASSERT_EQ(bodiesTo("user/finish_registration_data.php").size(), 2u);
    // Valid JSON without an error_message is taken as success, as in the nickname check.
    reply(callsTo(std::string(kHost) + "user/finish_registration_data.php").back(), "{\"anything\":[1]}");
    // Long enough for the fade to end, so that the map is the running scene.
    advance(1.2f);
    EXPECT_NE(director()->getRunningScene()->getChildByName("AllTownScene"), nullptr);
}
