// The dress-up screen against the engine's fake HTTP service: its layout and requests,
// how a chosen number changes the edited look (sets, hair types and colours), the check
// marks, reverting, the save flow's replies, the strip's geometry and arrows, the tap
// gate, the tabs, the cancel button, the coin widget and the change-ticket badge.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "Analysis/SankeyDiagramDataPoster.h"
#include "Common/HeaderData.h"
#include "Common/HeaderLayer.h"
#include "Common/PopupNoYes.h"
#include "Common/PopupOk.h"
#include "Common/RegistrationScrollLayer.h"
#include "Common/ScrollBarSprite.h"
#include "Scene/Common/Layer/ChangeAvatar/AvatarData.h"
#include "Scene/Common/Layer/ChangeAvatar/ChangeAvatarLayer.h"
#include "Scene/Common/Layer/ChangeAvatar/ColorPaletteSprite.h"
#include "Scene/Common/Layer/ChangeAvatar/ItemSprite.h"
#include "Scene/Common/Layer/Shop/CoinLayer.h"
#include "Scene/Common/Layer/Shop/PurchaseLayer.h"
#include "WardrobeTestSupport.h"
#include "input/TouchInjector.h"
#include "mesh2d_app/Mesh2DAppModel.h"
#include "ui/Button.h"

using vantor::Node;
using vantor::Vec2;
using wardrobetest::WardrobeTest;
using CA = ChangeAvatarLayer;

namespace {

// The player wears hair 11 (type "11": 11, 12, 13 in colours 1 to 3), eye 2, mouth 3 and
// the set 50 (upper = lower = 50, flag on).
const char* const kItemList = R"({
  "0": {"parts": "hair", "no": "11", "count": "1", "same_hair_type_no_list": {"0": 11, "1": 12, "2": 13},
        "no_by_hair_color_no_list": {"1": 11, "2": 12, "3": 13, "4": 0}},
  "1": {"parts": "hair", "no": "21", "count": "", "same_hair_type_no_list": {"0": 21, "1": 22},
        "no_by_hair_color_no_list": {"1": 21, "2": 22}},
  "2": {"parts": "eye", "no": "2", "count": "1"},
  "3": {"parts": "eye", "no": "5", "count": "2"},
  "4": {"parts": "mouth", "no": "3", "count": "1"},
  "5": {"parts": "head", "no": "36", "count": "1"},
  "6": {"parts": "upper_body", "no": "40", "count": "3"},
  "7": {"parts": "upper_body", "no": "36", "count": "0"},
  "8": {"parts": "lower_body", "no": "41", "count": "1"},
  "9": {"parts": "set_body", "no": "50", "count": "1"},
  "10": {"parts": "clothes", "no": "9", "count": "1"}
})";

// Pastes both arguments into the JSON unchecked: itemList has to be a JSON object, and sex a bare
// number, which the text around it quotes. The worn numbers are fixed, so a test that needs
// another look edits the returned string.
std::string listReply(const std::string& itemList = kItemList, const std::string& sex = "1") {
    return R"({"user_master": {"sex": ")" + sex +
           R"(", "avatar_no_hair": "11", "avatar_no_eye": "2", "avatar_no_mouth": "3", "avatar_no_head": "36",
              "avatar_no_upper_body": "50", "avatar_no_lower_body": "50"},
              "set_body_flg": true, "consume_coin_change_face": 100, "item_id_avatar_change_ticket": 71,
              "avatar_item_list": )" +
           itemList + "}";
}

// Holds one screen at a time, together with what its two callbacks reported. open() creates the
// screen and answers its requests; after that the helpers read the look, the marks and the
// thumbnails from the screen itself, so they need an answered list request behind them.
class ChangeAvatarLayerTest : public WardrobeTest {
public:
    void SetUp() override {
        WardrobeTest::SetUp();
        // The poster is a singleton and would carry its queue over from the test before; a fresh
        // one lets the count start from zero, so that creating a screen gives exactly 1.
        SankeyDiagramDataPoster::resetInstance();
        // An item whose picture is missing gets no thumbnail, so this list decides what the strips
        // can show. The woman's pictures are limited to hair 11, which leaves hair 21 without a
        // thumbnail when the reply says sex 2.
        for (const char* rel :
             {"hair/man/11.png", "hair/man/21.png", "eye/man/2.png", "eye/man/5.png", "mouth/man/3.png",
              "clothes/man/36/head.png", "clothes/man/40/upper_body.png", "clothes/man/36/upper_body.png",
              "clothes/man/41/lower_body.png", "clothes/man/50/set_body.png", "hair/woman/11.png"}) {
            addDownloaded(std::string("download/Avatar/thumbnail/") + rel);
        }
        addTouchCounter(scene, touchesBelow);
    }
    void TearDown() override {
        SankeyDiagramDataPoster::resetInstance();
        WardrobeTest::TearDown();
    }

    // The frame after addChild lets the screen enter and send its list request, which must exist
    // before it can be answered. A second call replaces the reference in held, so the earlier
    // screen should have left the scene by then. A failed ASSERT in here ends this helper, not the
    // test that called it.
    void open(const std::string& reply = listReply()) {
        screen = CA::create([this](std::string name) { avatarChanged.push_back(name); }, [this] { ++coinChanges; });
        ASSERT_NE(screen, nullptr);
        // Keeps the screen readable after it has taken itself off the scene, as cancel and the
        // header's return make it do.
        held = screen;
        scene->addChild(screen, 2, 2);
        frame();
        answerList(reply);
    }
    /// Answers the screen's list request (asking again when it has been answered), then
    /// the badge's and the coin widget's, which the queue sends one after the other.
    void answerList(const std::string& reply = listReply()) {
        long call = lastCallTo("user/get_user_avatar_list.php?a=a");
        // A negative index means that no such call was made. A new list request can wait in the
        // queue behind the badge and coin requests, so those are drained before the index is
        // looked up again.
        if (call < 0 || http->call(static_cast<size_t>(call)).answered) {
            screen->getAvatarListRequest();
            drain();
            call = lastCallTo("user/get_user_avatar_list.php?a=a");
        }
        ASSERT_GE(call, 0);
        // The parameter hides the inherited reply(), hence this->.
        this->reply(static_cast<size_t>(call), reply);
        drain();
    }
    /// Answers the badge and coin requests waiting in the queue.
    void drain() {
        // Answering one request can send the next, so the unanswered calls are read afresh after
        // each reply instead of being walked to their end. The limit of 20 rounds ends the loop if
        // the screen keeps on asking.
        for (int round = 0; round < 20; ++round) {
            bool answered = false;
            for (size_t i : http->unanswered()) {
                const std::string& url = http->call(i).url;
                if (url == std::string(kHost) + "user/get_item_data.php?") {
                    reply(i, R"({"error": true})");
                } else if (url == std::string(kHost) + "user/get_coin_data.php?") {
                    reply(i, R"({"coin": "120"})");
                } else {
                    // A list, confirm or change request stays open for the test to answer itself.
                    continue;
                }
                answered = true;
                break;
            }
            if (!answered) return;
        }
    }
    // Null until a list reply has built the records, so look() and saveBody() need one first.
    AvatarData* edited() const { return screen->getEditedAvatar(); }
    // Flattens the edited record to hair, eye, mouth, head, upper body, lower body and the set
    // flag as 0 or 1; {11, 2, 3, 36, 50, 50, 1} is the worn look with its set.
    std::vector<int> look() const {
        AvatarData* a = edited();
        return {a->getAvatarNoHair(),      a->getAvatarNoEye(),       a->getAvatarNoMouth(), a->getAvatarNoHead(),
                a->getAvatarNoUpperBody(), a->getAvatarNoLowerBody(), a->getSetBodyFlg() ? 1 : 0};
    }
    /// The tags of the thumbnails that carry a check mark.
    std::vector<int> checked() const {
        std::vector<int> out;
        RegistrationScrollLayer* strip = screen->getStrip();
        if (strip == nullptr) return out;
        for (Node* child : strip->getContainer()->getChildren()) {
            if (child->getName() != "check") continue;
            // A mark carries the tag -1, so its thumbnail is found by position: marks and
            // thumbnails share the container's coordinates, and the thumbnail whose box holds the
            // mark's centre is the marked one.
            for (vantor::Sprite* thumb : screen->getThumbnails())
                if (thumb->getBoundingBox().containsPoint(child->getPosition())) out.push_back(thumb->getTag());
        }
        return out;
    }
    std::vector<int> thumbTags() const {
        std::vector<int> out;
        for (vantor::Sprite* thumb : screen->getThumbnails()) out.push_back(thumb->getTag());
        return out;
    }
    // Null when the shown strip has no such tag. The sprite belongs to the current strip, so it is
    // to be looked up again after the category changes.
    vantor::Sprite* thumb(int tag) const {
        for (vantor::Sprite* t : screen->getThumbnails())
            if (t->getTag() == tag) return t;
        return nullptr;
    }
    // Reaches a category without sending a touch to the tab buttons.
    void chooseCategory(int category) {
        screen->setAvatarCategory(category);
        screen->setupAvatarButton();
    }
    /// A thumbnail tap and the 0.5 s gate after it.
    void tapThumb(int tag) {
        vantor::Sprite* t = thumb(tag);
        ASSERT_NE(t, nullptr) << tag;
        tap(centreOf(t));
        advance(0.55f);
    }
    ColorPaletteSprite* palette() const {
        return dynamic_cast<ColorPaletteSprite*>(screen->getChildByTag(CA::kPaletteTag));
    }
    // The hair category has to be shown, since palette() is null in the others.
    void tapColor(int color) {
        tap(centreOf(palette()->getChildByTag(color)));
        advance(0.55f);
    }
    // The request carries the six numbers but not the set flag, the seventh entry of look(). It
    // describes the look at the moment of the call, so it is taken before the save: a refused
    // confirmation puts the old eye back.
    std::string saveBody() const {
        const std::vector<int> l = look();
        return "user_master_id=12345&password=" + std::string(kPassword) + "&avatar_no_hair=" + std::to_string(l[0]) +
               "&avatar_no_eye=" + std::to_string(l[1]) + "&avatar_no_mouth=" + std::to_string(l[2]) +
               "&avatar_no_head=" + std::to_string(l[3]) + "&avatar_no_upper_body=" + std::to_string(l[4]) +
               "&avatar_no_lower_body=" + std::to_string(l[5]);
    }
    // Null both for a missing tag and for a child of another type, so one check covers presence
    // and class.
    template <class T>
    T* child(int tag) const {
        return dynamic_cast<T*>(screen->getChildByTag(tag));
    }

    CA* screen = nullptr;
    vantor::RefPtr<CA> held;
    std::vector<std::string> avatarChanged;
    int coinChanges = 0;
    int touchesBelow = 0;
};

TEST_F(ChangeAvatarLayerTest, OpensOnTheClothesTabWithItsRequestRecordsAndChildren) {
    screen = CA::create(nullptr, nullptr);
    held = screen;
    EXPECT_EQ(SankeyDiagramDataPoster::getInstance()->getQueuedCount(), 1u) << "node 8 on creation";
    scene->addChild(screen, 2, 2);
    frame();
    const long call = lastCallTo("user/get_user_avatar_list.php?a=a");
    ASSERT_GE(call, 0);
    EXPECT_EQ(http->call(call).body, suffixed("&resource_version=7&user_master_id=12345"));
    EXPECT_EQ(screen->getChildByTag(CA::kHeaderTag), nullptr) << "built by the reply";
    answerList();

    EXPECT_EQ(screen->getAvatarCategory(), CA::HEAD);
    // The two records start out equal: choices change the edited one, while the saved one keeps
    // what returnCheckMark goes back to.
    for (int tag : {CA::kEditedAvatarTag, CA::kSavedAvatarTag}) {
        auto* record = child<AvatarData>(tag);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->getLocalZOrder(), 0);
        EXPECT_EQ(record->getSex(), 1);
        EXPECT_EQ(record->getPartList().at(0), 11);
        EXPECT_EQ(record->getAvatarNoUpperBody(), 50);
        EXPECT_TRUE(record->getSetBodyFlg());
    }
    EXPECT_EQ(screen->getConsumeCoinChangeFace(), 100);

    struct Expect {
        int tag, z;
        const char* picture;  // "" for a node that is no plain picture
        Vec2 position;
    };
    const Expect children[] = {
        {CA::kBackTag, 0, "init/ChangeAvatar/bk.png", {360, 0}},
        {CA::kCoinTag, 1, "", {0, 0}},
        {CA::kTicketBadgeTag, 2, "", {180, 1080}},
        {CA::kPanelTag, 3, "init/Common/back_white.png", {360, 520}},
        {CA::kStripBackTag, 4, "init/Tutorial/bk_pale_brown1.png", {360, 375}},
        {CA::kStripTag, 5, "", {0, 0}},
        {CA::kCancelTag, 6, "init/Common/bt_cancel.png", {220, 170}},
        {CA::kSaveTag, 6, "init/Common/bt_save.png", {500, 170}},
        {CA::kScrollBarTag, 7, "", {360, 238}},
        {CA::kHeaderTag, 10, "", {0, 0}},
        {CA::kFaceTabTag, 11, "", {720, 877}},
        {CA::kClothesTabTag, 12, "", {720, 747}},
    };
    for (const Expect& e : children) {
        SCOPED_TRACE(e.tag);
        Node* node = screen->getChildByTag(e.tag);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getLocalZOrder(), e.z);
        if (*e.picture) {
            EXPECT_TRUE(shows(node, e.picture));
        }
        // The position {0, 0} in these three rows is a filler, not a claim; the coin widget's
        // place is checked further down through its frame.
        if (e.tag != CA::kCoinTag && e.tag != CA::kStripTag && e.tag != CA::kHeaderTag) {
            EXPECT_EQ(node->getPosition(), e.position);
        }
    }
    EXPECT_EQ(screen->getChildByTag(CA::kPaletteTag), nullptr) << "only in the hair category";
    EXPECT_EQ(child<HeaderLayer>(CA::kHeaderTag)->getHeaderData()->getTitle(), "着替え");
    EXPECT_TRUE(shows(child<vantor::Button>(CA::kClothesTabTag)->getNormalSprite(), "init/ChangeAvatar/bt_clothe.png"));
    EXPECT_TRUE(shows(child<vantor::Button>(CA::kFaceTabTag)->getNormalSprite(), "init/ChangeAvatar/bt_face2.png"));
    EXPECT_EQ(thumbTags(), std::vector<int>{36});
    EXPECT_TRUE(checked().empty()) << "with the set worn the head tab opens with no mark";

    // The badge asks for the ticket the reply named; the coin widget is the frame button at (540, 1080).
    const long badge = lastCallTo("user/get_item_data.php?");
    ASSERT_GE(badge, 0);
    EXPECT_EQ(http->call(badge).body, suffixed("&user_master_id=12345&item_id=71"));
    auto* coin = child<CoinLayer>(CA::kCoinTag);
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->getCoinUIType(), CoinLayer::TYPE_FRAME_BUTTON);
    EXPECT_EQ(coin->getChildByTag(CoinLayer::kFrameTag)->getPosition(), Vec2(540, 1080));

    tap(Vec2(360, 900));
    EXPECT_EQ(touchesBelow, 0) << "the screen claims every touch";
}

TEST_F(ChangeAvatarLayerTest, TabPicturesFollowTheCategory) {
    open();
    const char* names[] = {"hair", "eye", "mouth", "head", "upper_body", "lower_body", "set"};
    // Both groups spread over a width of 720: three face tabs stand 240 apart from x = 120, four
    // clothes tabs 180 apart from x = 90. The two arrays follow the order of the category enum,
    // because the loops index them with it.
    const float xs[] = {120, 360, 600, 90, 270, 450, 630};
    for (int shown = 0; shown < CA::CATEGORY_COUNT; ++shown) {
        SCOPED_TRACE(names[shown]);
        chooseCategory(shown);
        const bool face = shown <= CA::MOUTH;
        for (int c = 0; c < CA::CATEGORY_COUNT; ++c) {
            vantor::Sprite* tab = screen->getCategoryTab(c);
            // True when tab c and the shown category belong to different groups. With the eye
            // shown, tabs 3 to 6 have to be absent.
            if ((c <= CA::MOUTH) != face) {
                EXPECT_EQ(tab, nullptr) << "only the shown group";
                continue;
            }
            ASSERT_NE(tab, nullptr);
            EXPECT_EQ(tab->getPosition(), Vec2(xs[c], 559));
            EXPECT_EQ(tab->getTag(), CA::kCategoryTabTag);
            // The chosen tab uses the plain name and the others add a 2: with the eye shown it is
            // bt_tab_ava_eye.png beside bt_tab_ava_hair2.png.
            const std::string picture =
                std::string("init/Tutorial/bt_tab_ava_") + names[c] + (c == shown ? "" : "2") + ".png";
            EXPECT_TRUE(shows(tab, picture)) << picture;
        }
        EXPECT_EQ(screen->getChildByTag(CA::kPaletteTag) != nullptr, shown == CA::HAIR);
    }
    // Touching a tab: its category, the button sound, the strip of that category.
    chooseCategory(CA::HEAD);
    clearSounds();
    tap(screen->getCategoryTab(CA::UPPER_BODY)->getPosition());
    EXPECT_EQ(screen->getAvatarCategory(), CA::UPPER_BODY);
    EXPECT_EQ(sounds(), std::vector<std::string>{"button.mp3"});
    // The order is that of the item list, and item 36 appears although its count is 0.
    EXPECT_EQ(thumbTags(), (std::vector<int>{40, 36}));
    // The face tab at touch-down: hair, with its pictures swapped.
    clearSounds();
    // Just the touch-down is sent, and the checks come before the release, so they hold for a tab
    // that acts on the press.
    vantor::TouchInjector().began(centreOf(screen->getChildByTag(CA::kFaceTabTag)));
    EXPECT_EQ(screen->getAvatarCategory(), CA::HAIR);
    EXPECT_TRUE(shows(child<vantor::Button>(CA::kFaceTabTag)->getNormalSprite(), "init/ChangeAvatar/bt_face.png"));
    EXPECT_TRUE(shows(child<vantor::Button>(CA::kClothesTabTag)->getNormalSprite(), "init/ChangeAvatar/bt_clothe2.png"));
    EXPECT_EQ(sounds(), std::vector<std::string>{"button.mp3"});
    vantor::TouchInjector().ended(centreOf(screen->getChildByTag(CA::kFaceTabTag)));
}

TEST_F(ChangeAvatarLayerTest, AChosenNumberChangesTheLookByCategory) {
    struct Case {
        const char* name;
        int category;
        int no;
        std::vector<int> look;  // hair, eye, mouth, head, upper, lower, set flag
    };
    // Every case starts from the worn look: hair 11, eye 2, mouth 3, head 36, set 50.
    const Case cases[] = {
        {"upper body over the set", CA::UPPER_BODY, 40, {11, 2, 3, 36, 40, 0, 0}},
        {"lower body over the set", CA::LOWER_BODY, 41, {11, 2, 3, 36, 0, 41, 0}},
        {"a set", CA::SET_BODY, 50, {11, 2, 3, 36, 50, 50, 1}},
        {"head keeps the set", CA::HEAD, 36, {11, 2, 3, 36, 50, 50, 1}},
        {"eye", CA::EYE, 5, {11, 5, 3, 36, 50, 50, 1}},
        {"hair of another type", CA::HAIR, 21, {21, 2, 3, 36, 50, 50, 1}},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The earlier request has been answered, so this asks again and the records are filled
        // from the same reply. Without it a case would start from the look the one before left
        // behind.
        answerList();  // back to the worn look
        chooseCategory(c.category);
        // Called directly, so the half-second tap gate plays no part.
        screen->changeAvatarThumbCheck(c.no);
        // A set fills both body numbers, so a single piece chosen over it clears the other half
        // and the flag: 50/50/1 becomes 40/0/0 for the upper body and 0/41/0 for the lower.
        // Choosing a set writes its number to both halves. Head, eye and hair leave the body
        // alone.
        EXPECT_EQ(look(), c.look);
        EXPECT_EQ(checked(), std::vector<int>{c.no});
    }
    // Then from a set: the upper body 40 gives 40/0/off, choosing the set 50 again 50/50/on.
    answerList();
    chooseCategory(CA::UPPER_BODY);
    tapThumb(40);
    EXPECT_EQ(look(), (std::vector<int>{11, 2, 3, 36, 40, 0, 0}));
    chooseCategory(CA::SET_BODY);
    EXPECT_TRUE(checked().empty()) << "no set is worn any more";
    tapThumb(50);
    EXPECT_EQ(look(), (std::vector<int>{11, 2, 3, 36, 50, 50, 1}));
    chooseCategory(CA::UPPER_BODY);
    EXPECT_TRUE(checked().empty());
    chooseCategory(CA::SET_BODY);
    EXPECT_EQ(checked(), std::vector<int>{50});
}

TEST_F(ChangeAvatarLayerTest, HairColoursComeOnlyFromTheTypesMap) {
    open();
    chooseCategory(CA::HAIR);
    EXPECT_EQ(thumbTags(), (std::vector<int>{11, 21}));
    EXPECT_EQ(checked(), std::vector<int>{11});
    ASSERT_NE(palette(), nullptr);
    EXPECT_EQ(palette()->getPosition(), Vec2(360, 595));

    struct Step {
        const char* name;
        int color;
        int hair;  // afterwards
    };
    // Colours are looked up in the worn type's no_by_hair_color_no_list. Type 11 turns 2 into 12
    // and 3 into 13; a 0, as for 4, or an absent key, as for 7, leaves the hair at 13.
    const Step steps[] = {
        {"colour 2 of type 11", 2, 12}, {"colour 3", 3, 13}, {"colour 4 maps to 0", 4, 13},
        {"colour 7 is not offered", 7, 13}, {"colour 1 again", 1, 11},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        tapColor(s.color);
        EXPECT_EQ(edited()->getAvatarNoHair(), s.hair);
        // Hair 12 and 13 have no thumbnail of their own. The mark goes to the item whose
        // same_hair_type_no_list holds the worn number, here the one with no 11.
        EXPECT_EQ(checked(), std::vector<int>{11}) << "the type's thumbnail keeps the mark";
    }
    // Another type re-binds the palette to its own colours.
    tapThumb(21);
    EXPECT_EQ(checked(), std::vector<int>{21});
    tapColor(2);
    EXPECT_EQ(edited()->getAvatarNoHair(), 22);
    tapColor(3);
    EXPECT_EQ(edited()->getAvatarNoHair(), 22) << "type 21 has no colour 3";

    // A hair number no type lists: the mark and the palette's binding stay as they were.
    screen->changeAvatarThumbCheck(99);
    EXPECT_EQ(edited()->getAvatarNoHair(), 99);
    EXPECT_EQ(checked(), std::vector<int>{21});
    tapColor(1);
    // The palette is still bound to type 21, so colour 1 gives 21 although 99 was worn in between.
    EXPECT_EQ(edited()->getAvatarNoHair(), 21);

    // The palette's callback does nothing once another category is shown.
    const std::function<void(int)> callback = palette()->getOnTouchColor();
    // The function was copied out first, because the palette is present only in the hair category.
    // Type 21 maps colour 2 to 22, so a hair that stays 21 shows that the callback looks at the
    // category.
    screen->setAvatarCategory(CA::EYE);
    callback(2);
    EXPECT_EQ(edited()->getAvatarNoHair(), 21);
}

TEST_F(ChangeAvatarLayerTest, AnUnlistedWornHairLeavesEveryHairThumbnailUnmarked) {
    std::string reply = listReply();
    // 22 is the length of the replaced text, quotes and space included. If the spacing in
    // listReply changed, find would return npos and replace would throw.
    reply.replace(reply.find(R"("avatar_no_hair": "11")"), 22, R"("avatar_no_hair": "77")");
    open(reply);
    chooseCategory(CA::HAIR);
    EXPECT_TRUE(checked().empty());
    EXPECT_FALSE(palette()->getOnTouchColor()) << "no type to colour";
}

TEST_F(ChangeAvatarLayerTest, RevertingRestoresOnlyTheShownFaceCategory) {
    open();
    chooseCategory(CA::HAIR);
    tapThumb(21);
    chooseCategory(CA::EYE);
    tapThumb(5);
    chooseCategory(CA::UPPER_BODY);
    tapThumb(40);
    EXPECT_EQ(look(), (std::vector<int>{21, 5, 3, 36, 40, 0, 0}));

    struct Case {
        int category;
        std::vector<int> look;
    };
    // The looks build on one another, as nothing resets the screen between cases: the eye goes
    // from 5 to 2 in the third and is still 2 in the fourth, when the hair goes from 21 back to
    // 11.
    const Case cases[] = {
        {CA::UPPER_BODY, {21, 5, 3, 36, 40, 0, 0}},  // clothes: nothing
        {CA::SET_BODY, {21, 5, 3, 36, 40, 0, 0}},
        {CA::EYE, {21, 2, 3, 36, 40, 0, 0}},  // only the eye
        {CA::HAIR, {11, 2, 3, 36, 40, 0, 0}},  // the saved type in its listed number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        chooseCategory(c.category);
        screen->returnCheckMark();
        EXPECT_EQ(look(), c.look);
    }
    EXPECT_EQ(checked(), std::vector<int>{11});
}

TEST_F(ChangeAvatarLayerTest, TheSaveFlowFollowsTheReplies) {
    struct Case {
        const char* name;
        const char* confirm;
        bool yes;            // the answer to the yes/no popup, when it is shown
        const char* change;  // "" when no change is sent
        const char* okText;  // the OK popup's text at the end, "" for none
        int eyeAfter;        // the edited eye after the flow (changed to 5 before saving)
        bool saved;          // callbacks and analytics 11
    };
    // The rows without a change request have to stay in front: the fake service keeps its calls
    // for the whole test, and those rows check that no change call has been made so far.
    const Case cases[] = {
        {"confirm refused", R"({"error_message": "コインが足りません"})", false, "", "コインが足りません", 2, false},
        {"confirmation declined", R"({"error_message": "", "message": "100コインで着替えますか？"})", false, "", "", 2,
         false},
        {"changed", R"({"message": "着替えますか？"})", true,
         R"({"error_message": "", "message": "着替えました", "user_name": "あおい"})", "着替えました", 5, true},
        {"change refused", R"({"message": "着替えますか？"})", true, R"({"error_message": "チケットがありません"})",
         "チケットがありません", 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        avatarChanged.clear();
        coinChanges = 0;
        SankeyDiagramDataPoster::resetInstance();
        open();
        SankeyDiagramDataPoster* poster = SankeyDiagramDataPoster::getInstance();
        // Counted after opening, because creating the screen queues an entry itself; the
        // difference at the end is then the one for a saved change.
        const size_t queued = poster->getQueuedCount();
        chooseCategory(CA::EYE);
        tapThumb(5);
        const std::string body = saveBody();

        // The save button acts at touch-down and covers the screen until the reply.
        vantor::TouchInjector touch;
        touch.began(centreOf(screen->getChildByTag(CA::kSaveTag)));
        touch.ended(centreOf(screen->getChildByTag(CA::kSaveTag)));
        const long confirm = lastCallTo("user/confirm_change_avatar_data.php");
        ASSERT_GE(confirm, 0);
        EXPECT_EQ(http->call(confirm).body, suffixed(body));
        ASSERT_NE(screen->getChildByTag(CA::kModalTag), nullptr);
        EXPECT_EQ(screen->getChildByTag(CA::kModalTag)->getLocalZOrder(), CA::kModalZ);
        tap(centreOf(screen->getChildByTag(CA::kSaveTag)));
        // &c - cases is the row's index. Calls add up over the rows, one confirmation for each, so
        // the third row expects 1 + 2 = 3; a second tap that got through would make it 4.
        EXPECT_EQ(callsTo(std::string(kHost) + "user/confirm_change_avatar_data.php").size(),
                  static_cast<size_t>(1 + (&c - cases))) << "the modal layer takes the second tap";
        reply(confirm, c.confirm);
        EXPECT_EQ(screen->getChildByTag(CA::kModalTag), nullptr);

        auto* question = child<PopupNoYes>(CA::kNoYesPopupTag);
        const bool refused = std::string(c.confirm).find("コインが足りません") != std::string::npos;
        EXPECT_EQ(question != nullptr, !refused);
        if (question != nullptr) {
            EXPECT_EQ(question->getLocalZOrder(), CA::kNoYesPopupZ);
            advance(0.2f);  // the frame grows before a tap outside counts
        }
        if (question != nullptr && !c.yes) {
            tap(Vec2(360, 1250));  // outside the frame counts as No
            frame();
        }
        if (*c.change) {
            ASSERT_NE(question, nullptr);
            // The popup's Yes: the right-hand button.
            Node* frameNode = question->getFrame();
            std::vector<Node*> buttons;
            // Buttons can sit at any depth in the frame, so the tree is walked recursively, and
            // the lambda needs a std::function to call itself by name. Of the buttons found, the
            // one with the largest centre x is tapped.
            std::function<void(Node*)> collect = [&](Node* n) {
                for (Node* ch : n->getChildren()) {
                    if (dynamic_cast<vantor::Button*>(ch) || dynamic_cast<vantor::MenuItem*>(ch)) buttons.push_back(ch);
                    collect(ch);
                }
            };
            collect(frameNode);
            ASSERT_FALSE(buttons.empty());
            Node* yes = buttons.front();
            for (Node* b : buttons)
                if (centreOf(b).x > centreOf(yes).x) yes = b;
            tap(centreOf(yes));
            frame();
            const long change = lastCallTo("user/change_avatar_data.php");
            ASSERT_GE(change, 0);
            // Confirmation and change carry the same look, so nothing may alter the edited record
            // while the popup is open.
            EXPECT_EQ(http->call(change).body, suffixed(body));
            std::vector<std::string> tokens;
            // Searching with rfind from position 0 is a prefix test, so the token's value does not
            // matter here.
            for (const std::string& h : http->call(change).headers)
                if (h.rfind("X-Request-Token: ", 0) == 0) tokens.push_back(h);
            EXPECT_EQ(tokens.size(), 1u) << "a paid change carries its request token";
            ASSERT_NE(screen->getChildByTag(CA::kModalTag), nullptr);
            reply(change, c.change);
            EXPECT_EQ(screen->getChildByTag(CA::kModalTag), nullptr);
        } else {
            EXPECT_LT(lastCallTo("user/change_avatar_data.php"), 0);
        }

        auto* ok = child<PopupOk>(CA::kOkPopupTag);
        EXPECT_EQ(ok != nullptr, *c.okText != 0);
        // Taken before the OK is tapped, so that the comparison after it counts just the request
        // the OK sends.
        const long listCalls = static_cast<long>(callsTo(std::string(kHost) + "user/get_user_avatar_list.php?a=a").size());
        if (ok != nullptr) {
            EXPECT_EQ(ok->getLocalZOrder(), CA::kOkPopupZ);
            bool found = false;
            std::function<void(Node*)> find = [&](Node* n) {
                for (Node* ch : n->getChildren()) {
                    if (auto* l = dynamic_cast<vantor::Label*>(ch)) found = found || l->getString() == c.okText;
                    find(ch);
                }
            };
            find(ok);
            EXPECT_TRUE(found) << c.okText;
            advance(0.2f);
            tap(Vec2(360, 1250));  // outside the frame: OK
            advance(0.3f);
        }
        // A refused or declined confirmation puts the eye back from 5 to the saved 2. Once a
        // change has been sent the choice stays at 5, even if that change is refused, until the
        // new list arrives.
        EXPECT_EQ(edited()->getAvatarNoEye(), c.eyeAfter);
        // After a change, the OK asks for the list again (and the screen is rebuilt from it).
        const bool changeSent = *c.change != 0;
        EXPECT_EQ(static_cast<long>(callsTo(std::string(kHost) + "user/get_user_avatar_list.php?a=a").size()),
                  listCalls + (changeSent ? 1 : 0));
        EXPECT_EQ(avatarChanged, c.saved ? std::vector<std::string>{"あおい"} : std::vector<std::string>{});
        EXPECT_EQ(coinChanges, c.saved ? 1 : 0);
        EXPECT_EQ(poster->getQueuedCount(), queued + (c.saved ? 1 : 0)) << "node 11 after a saved change";
        if (changeSent) {
            // The request sent by the OK is still unanswered, so this answers it rather than
            // asking again. The canned reply names eye 2, which is why the 5 disappears even after
            // a saved change.
            answerList();
            EXPECT_EQ(screen->getAvatarCategory(), CA::EYE) << "the rebuilt screen keeps its category";
            EXPECT_EQ(edited()->getAvatarNoEye(), 2) << "the records come from the new reply";
        }
        // Popups and the modal layer are children of the screen and leave with it, so the next row
        // opens its screen on a scene without them.
        screen->removeFromParent();
        frame();
    }
}

TEST_F(ChangeAvatarLayerTest, TheStripsGeometryAndArrowsFollowItsLength) {
    struct Case {
        int thumbs;
        float width;
        bool rightAtStart;
    };
    // Thumbnails fill columns of two, 135 wide, after a margin of 5: 10 make 5 columns and 5 + 5 *
    // 135 = 680, while 11 and 12 both make 6 columns and 815. The view is 720 wide, so the right
    // arrow is there at the start from 11 on.
    const Case cases[] = {{0, 5, false}, {10, 680, false}, {11, 815, true}, {12, 815, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.thumbs);
        std::string list = "{";
        // Each number needs its picture among the downloads, or the item would be left out. The
        // comma goes in front of every entry but the first, which keeps the list valid JSON.
        for (int i = 0; i < c.thumbs; ++i) {
            const int no = 100 + i;
            addDownloaded("download/Avatar/thumbnail/clothes/man/" + std::to_string(no) + "/upper_body.png");
            list += (i ? ", \"" : "\"") + std::to_string(i) + R"(": {"parts": "upper_body", "no": ")" +
                    std::to_string(no) + R"(", "count": "1"})";
        }
        list += "}";
        open(listReply(list));
        chooseCategory(CA::UPPER_BODY);
        RegistrationScrollLayer* strip = screen->getStrip();
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->getLocalZOrder(), CA::kStripZ);
        EXPECT_EQ(strip->getScrollView()->getPosition(), Vec2(0, 175));
        EXPECT_EQ(strip->getScrollView()->getViewSize(), vantor::Size(720, 1280));
        EXPECT_FLOAT_EQ(strip->getScrollView()->getContentSize().width, c.width);
        ASSERT_EQ(screen->getThumbnailPositions().size(), c.thumbs);
        for (int k = 0; k < c.thumbs; ++k) {
            // Even indices form the upper row, odd ones the lower: k = 3 is in column 3 / 2 = 1,
            // so it lies at (5 + 135, 75).
            EXPECT_EQ(screen->getThumbnailPositions().at(k), Vec2(5 + 135 * (k / 2), k % 2 == 0 ? 210 : 75)) << k;
            EXPECT_FLOAT_EQ(screen->getThumbnails().at(k)->getScale(), 0.65f);
        }
        EXPECT_EQ(screen->getChildByTag(CA::kLeftArrowTag), nullptr);
        EXPECT_EQ(screen->getChildByTag(CA::kRightArrowTag) != nullptr, c.rightAtStart);
        auto* bar = child<ScrollBarSprite>(CA::kScrollBarTag);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->getPosition(), Vec2(360, 238));
        EXPECT_EQ(bar->isVisible(), c.thumbs > 10);

        if (c.thumbs > 10) {
            // Dragged more than 10 to the left, the left arrow comes; at the far end the right one goes.
            vantor::TouchInjector().drag(Vec2(600, 900), Vec2(585, 900), 3);
            frame();
            ASSERT_NE(screen->getChildByTag(CA::kLeftArrowTag), nullptr);
            EXPECT_EQ(screen->getChildByTag(CA::kLeftArrowTag)->getPosition(), Vec2(30, 375));
            EXPECT_EQ(screen->getChildByTag(CA::kRightArrowTag)->getPosition(), Vec2(690, 375));
            // The far end is 720 - 815 = -95. An offset set from code reaches the screen like a
            // drag, so the arrows change at once, without a frame in between.
            strip->getScrollView()->setContentOffset(Vec2(-95, 0));
            EXPECT_EQ(screen->getChildByTag(CA::kRightArrowTag), nullptr);
            EXPECT_NE(screen->getChildByTag(CA::kLeftArrowTag), nullptr);
        }
        screen->removeFromParent();
        frame();
    }
}

TEST_F(ChangeAvatarLayerTest, CountLabelsAndLeftOutPictures) {
    open();
    chooseCategory(CA::UPPER_BODY);
    auto labelOf = [](vantor::Sprite* t) -> vantor::Label* {
        for (Node* ch : t->getChildren())
            if (auto* l = dynamic_cast<vantor::Label*>(ch)) return l;
        return nullptr;
    };
    vantor::Label* three = labelOf(thumb(40));
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->getString(), "×3");
    // The anchor is the label's lower right corner, so the text ends 29 before the thumbnail's
    // right edge and a longer count grows to the left.
    EXPECT_EQ(three->getPosition(), Vec2(thumb(40)->getContentSize().width - 29, 10));
    EXPECT_EQ(three->getAnchorPoint(), Vec2(1, 0));
    EXPECT_EQ(three->getTextColor(), vantor::Color4B(0, 0, 0, 255));
    ASSERT_NE(labelOf(thumb(36)), nullptr);
    // A count of 0 gets a label like 3 does; a count of 1 and an empty one do not.
    EXPECT_EQ(labelOf(thumb(36))->getString(), "×0");
    chooseCategory(CA::HAIR);
    EXPECT_EQ(labelOf(thumb(11)), nullptr) << "count 1";
    EXPECT_EQ(labelOf(thumb(21)), nullptr) << "empty count";

    // A woman's look takes the woman's pictures; an item without its picture is left out.
    screen->removeFromParent();
    frame();
    open(listReply(kItemList, "2"));
    chooseCategory(CA::HAIR);
    EXPECT_EQ(thumbTags(), std::vector<int>{11});
    EXPECT_TRUE(shows(thumb(11), "download/Avatar/thumbnail/hair/woman/11.png"));
    // Clothes are filed by number with the part as the file name, face parts by part with the
    // number as the file name.
    EXPECT_EQ(CA::getAvatarFileName("set_body", "man", "50"), "download/Avatar/thumbnail/clothes/man/50/set_body.png");
    EXPECT_EQ(CA::getAvatarFileName("mouth", "woman", "3"), "download/Avatar/thumbnail/mouth/woman/3.png");
}

TEST_F(ChangeAvatarLayerTest, ASecondTapWithinHalfASecondIsIgnored) {
    open();
    chooseCategory(CA::EYE);
    tap(centreOf(thumb(5)));
    EXPECT_EQ(edited()->getAvatarNoEye(), 5);
    EXPECT_FALSE(screen->isThumbTapEnabled());
    // 0.4 s is still inside the half second, and with the 0.15 s further down 0.55 s have passed,
    // just beyond it.
    advance(0.4f);
    tap(centreOf(thumb(2)));
    EXPECT_EQ(edited()->getAvatarNoEye(), 5) << "the gate is closed";
    advance(0.15f);
    EXPECT_TRUE(screen->isThumbTapEnabled());
    tap(centreOf(thumb(2)));
    EXPECT_EQ(edited()->getAvatarNoEye(), 2);
    // The check mark's own tag (-1) is never applied.
    advance(0.6f);
    // A tap on the marked thumbnail reports its tag and then -1. The gate is still open
    // afterwards, so the -1 is dropped before the gate would close.
    screen->onTouchAvatarThumb(-1);
    EXPECT_TRUE(screen->isThumbTapEnabled());
}

TEST_F(ChangeAvatarLayerTest, CancelActsOnReleaseOverItAndTheHeaderReturnCloses) {
    open();
    const Vec2 cancel = centreOf(screen->getChildByTag(CA::kCancelTag));
    vantor::TouchInjector touch;
    touch.began(cancel);
    touch.moved(cancel + Vec2(0, 300));
    touch.ended(cancel + Vec2(0, 300));
    frame();
    EXPECT_EQ(screen->getParent(), scene) << "slid off: still open";
    tap(cancel);
    EXPECT_EQ(screen->getParent(), nullptr);
    EXPECT_TRUE(avatarChanged.empty());
    EXPECT_LT(lastCallTo("user/confirm_change_avatar_data.php"), 0) << "nothing saved";

    open();
    // The getter returns the stored function, and the second pair of brackets runs it without a
    // touch on the header.
    child<HeaderLayer>(CA::kHeaderTag)->getHeaderData()->getOnTouchReturnButton()();
    EXPECT_EQ(screen->getParent(), nullptr);
}

TEST_F(ChangeAvatarLayerTest, TheCoinWidgetOpensTheStoreAndAPurchaseRefreshesIt) {
    open();
    const size_t coinCalls = callsTo(std::string(kHost) + "user/get_coin_data.php?").size();
    EXPECT_EQ(coinCalls, 1u);
    vantor::TouchInjector().began(centreOf(child<CoinLayer>(CA::kCoinTag)->getChildByTag(CoinLayer::kFrameTag)));
    auto* store = child<PurchaseLayer>(CA::kPurchaseTag);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getLocalZOrder(), CA::kPurchaseZ);
    vantor::TouchInjector().ended(Vec2(540, 1080));
    // The store's finish callback is run directly with its flag. False leaves the coin request and
    // the owner alone; true has to do both, tell the owner and ask for the coins again.
    store->getOnFinish()(false);
    EXPECT_EQ(coinChanges, 0);
    EXPECT_EQ(callsTo(std::string(kHost) + "user/get_coin_data.php?").size(), coinCalls);
    store->getOnFinish()(true);
    // The new coin request may be waiting in the queue, so the queue is emptied before the calls
    // are counted.
    drain();
    EXPECT_EQ(coinChanges, 1);
    EXPECT_EQ(callsTo(std::string(kHost) + "user/get_coin_data.php?").size(), coinCalls + 1);
}

TEST_F(ChangeAvatarLayerTest, AReplyThatIsNotJsonBuildsAnEmptyScreen) {
    open("maintenance");
    for (int tag : {CA::kEditedAvatarTag, CA::kSavedAvatarTag}) {
        auto* record = child<AvatarData>(tag);
        ASSERT_NE(record, nullptr);
        // A missing value is read as 0, so the records do not keep AvatarData's own defaults of -1
        // for the sex and 1 or 36 for the parts. The ticket number in the badge's request becomes
        // 0 as well.
        EXPECT_EQ(record->getSex(), 0);
        EXPECT_EQ(record->getAvatarNoHair(), 0);
        EXPECT_EQ(record->getAvatarNoLowerBody(), 0);
        EXPECT_FALSE(record->getSetBodyFlg());
    }
    EXPECT_TRUE(thumbTags().empty());
    EXPECT_EQ(screen->getChildByTag(CA::kLeftArrowTag), nullptr);
    EXPECT_EQ(screen->getChildByTag(CA::kRightArrowTag), nullptr);
    EXPECT_FALSE(child<ScrollBarSprite>(CA::kScrollBarTag)->isVisible());
    const long badge = lastCallTo("user/get_item_data.php?");
    ASSERT_GE(badge, 0);
    EXPECT_EQ(http->call(badge).body, suffixed("&user_master_id=12345&item_id=0"));
    EXPECT_EQ(screen->getChildByTag(CA::kOkPopupTag), nullptr);
}

TEST_F(ChangeAvatarLayerTest, ThePreviewShowsTheNewestLookOnceAndNeverOnAScreenThatHasGone) {
    // Looks through the screen's children at each call, since a rebuild replaces the model. It
    // reads the member screen, so it must not run once that is null.
    auto models = [this] {
        std::vector<Mesh2DAppModel*> out;
        for (Node* n : screen->getChildren())
            if (auto* m = dynamic_cast<Mesh2DAppModel*>(n)) out.push_back(m);
        return out;
    };
    open();
    advance(0.1f);  // the composition is drawn and written in the frames after the request
    ASSERT_EQ(models().size(), 1u);
    Mesh2DAppModel* model = models()[0];
    EXPECT_EQ(model->getLocalZOrder(), CA::kModelZ);
    EXPECT_EQ(screen->getPreviewModel(), model);
    EXPECT_EQ(model->getUserMasterId(), 0);
    EXPECT_FLOAT_EQ(model->getNowPoint().x, -1.f);
    EXPECT_FLOAT_EQ(model->getNowPoint().y, 1.15625f);
    EXPECT_EQ(screen->convertFromLayerToMesh2D(Vec2(360, 720)), Vec2(-1, 1.15625f));

    // Three choices before any composition has finished: one preview, of the last look.
    chooseCategory(CA::EYE);
    // Called without taps, whose gate would refuse the second and third. No frame runs between the
    // choices, so the three rebuilds overlap.
    for (int eye : {5, 2, 5}) screen->changeAvatarThumbCheck(eye);
    EXPECT_TRUE(models().empty()) << "the old preview goes at once";
    advance(0.1f);
    ASSERT_EQ(models().size(), 1u);
    // Runs on past the first preview, so that a late second model from an overtaken request would
    // show up in the count.
    advance(0.2f);
    EXPECT_EQ(models().size(), 1u);

    // A rebuild asked for just before the screen leaves never shows, and nothing breaks
    // when its answer comes after the screen is gone.
    screen->changeAvatarThumbCheck(2);
    screen->removeFromParent();
    advance(0.1f);
    // held still owns the screen here, so its children can be counted although it is off the
    // scene.
    EXPECT_TRUE(models().empty());
    scene->addChild(screen);
    frame();
    screen->changeAvatarThumbCheck(5);
    screen->removeFromParent();
    // Gives up the test's reference while a rebuild is still under way, so that its answer arrives
    // after the screen has gone. The raw pointer is cleared because it must not be used from here
    // on.
    held.reset();
    screen = nullptr;
    advance(0.2f);
}

TEST_F(ChangeAvatarLayerTest, LeavingTheSceneWithdrawsEveryRequest) {
    screen = CA::create(nullptr, nullptr);
    // Removal drops the scene's reference, and the last check still reads the screen.
    held = screen;
    scene->addChild(screen);
    frame();
    const long call = lastCallTo("user/get_user_avatar_list.php?a=a");
    screen->removeFromParent();
    reply(static_cast<size_t>(call), listReply());
    EXPECT_EQ(screen->getEditedAvatar(), nullptr) << "the late reply was not handled";
}

} // namespace
