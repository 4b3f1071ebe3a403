// The profile card: the buttons the data makes visible (tag, picture, place, message), none
// visible, overlapping buttons in tag order, the request button's single tap, the balloon
// for empty and long comments, the close button's swipe limit and a reload.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/NineSliceSprite.h"
#include "2d/Sprite.h"
#include "FooterTestSupport.h"
#include "Scene/Common/Layer/Profile/ProfilePopupSprite.h"
#include "image/TextureCache.h"
#include "input/TouchInjector.h"
#include "ui/Button.h"

using footertest::FooterTest;
using json11::Json;
using Tag = ProfilePopupSprite::Tag;

namespace {

// Feeds made-up card data to a ProfilePopupSprite, touches it with injected taps and drags, and
// compares its children and the callbacks that ran. The fixture hangs one card in a scene and lets
// its callbacks append a string to a shared list, so a tap is judged by what that list holds
// afterwards. cardData turns a list of kinds into the JSON that setProfileData takes. Buttons are
// then looked up by tag, and looked up again after a reload, because loading data replaces them.
const char* const kKinds[] = {"ng_unregist", "ng_regist",          "talk",
                              "talk_invalid", "profile_change",     "application",
                              "application_invalid", "application_cancel", "friend_remove"};

/// Card data with the given kinds visible, each with the message "<kind>!".
Json cardData(const std::vector<std::string>& visible, const std::string& comment = "よろしく",
              const std::string& back = "init/Profile/back/back_1.png") {
    Json::object data{{"comment", comment}, {"title_name", "さくら"}, {"back_image", back}};
    // Walks the full list of kinds rather than the argument, so hidden kinds are present with
    // is_visible false instead of missing. cardData({"talk"}) gives button_data_talk true and the
    // other eight false. A name that is not in kKinds adds nothing.
    for (const char* kind : kKinds) {
        bool shown = false;
        for (const auto& v : visible) shown = shown || v == kind;
        // Hidden kinds get their message too. As it contains the kind's own name, a button that
        // passes on another kind's message shows up in the recorded call.
        data[std::string("button_data_") + kind] = Json::object{{"is_visible", shown}, {"message", std::string(kind) + "!"}};
    }
    return Json(data);
}

class ProfilePopupSpriteTest : public FooterTest {
public:
    void SetUp() override {
        // The base goes first because the scene used below is inherited from it.
        FooterTest::SetUp();
        card = ProfilePopupSprite::create();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use card
        // without checking it.
        ASSERT_NE(card, nullptr);
        card->setPosition(360, 660);
        scene->addChild(card);
        frame();
        card->setOnTouchClose([this] { calls.push_back("close"); });
        // Kinds that hand over a message are recorded as "kind:message", the others as the bare
        // kind. The recorded string therefore shows both which callback ran and what it was given.
        card->setOnTouchNgUnregist([this](std::string m) { calls.push_back("ng_unregist:" + m); });
        card->setOnTouchNgRegist([this](std::string m) { calls.push_back("ng_regist:" + m); });
        card->setOnTouchTalk([this] { calls.push_back("talk"); });
        card->setOnTouchTalkInvalid([this](std::string m) { calls.push_back("talk_invalid:" + m); });
        card->setOnTouchProfileChange([this] { calls.push_back("profile_change"); });
        card->setOnTouchApplication([this] { calls.push_back("application"); });
        card->setOnTouchApplicationInvalid([this](std::string m) { calls.push_back("application_invalid:" + m); });
        card->setOnTouchApplicationCancel([this] { calls.push_back("application_cancel"); });
        card->setOnTouchFriendRemove([this] { calls.push_back("friend_remove"); });
    }
    std::vector<int> buttonTags() const {
        std::vector<int> tags;
        // Relies on the nine button tags being consecutive, 15 to 23. Counting upwards gives a
        // sorted result whatever order the children are in, and the close button's tag lies
        // outside this range.
        for (int t = Tag::TAG_NG_REGIST; t <= Tag::TAG_FRIEND_REMOVE; ++t)
            if (card->getChildByTag(t) != nullptr) tags.push_back(t);
        return tags;
    }
    // Null both when the tag is absent and when the child is not a Button.
    vantor::Button* button(int tag) const { return dynamic_cast<vantor::Button*>(card->getChildByTag(tag)); }
    static std::string pictureOf(vantor::Button* b) {
        if (b == nullptr || b->getNormalSprite() == nullptr) return "";
        // The sprite does not tell its file name, so the name comes from the texture cache's key.
        // Cutting at "init/" drops whatever comes before the resource path, which keeps the
        // comparison independent of where the resources lie.
        const std::string key = vantor::TextureCache::instance().getKeyForTexture(b->getNormalSprite()->getTexture());
        return key.substr(key.find("init/"));
    }

    ProfilePopupSprite* card = nullptr;
    // Callbacks in the order they ran. Tests that tap several times clear it in between where they
    // judge each tap alone.
    std::vector<std::string> calls;
};

TEST_F(ProfilePopupSpriteTest, EachVisibleKindMakesItsButtonThatPassesItsMessage) {
    struct Case {
        const char* kind;
        int tag;
        const char* picture;
        float x;
        const char* call;
    };
    // Some kinds share picture and place: talk and talk_invalid both show bt_talk.png at x 580.
    // Their tag and recorded call are what tell them apart.
    const Case cases[] = {
        {"ng_unregist", 16, "init/Profile/bt_ng_release.png", 140, "ng_unregist:ng_unregist!"},
        {"ng_regist", 15, "init/Profile/bt_ng.png", 140, "ng_regist:ng_regist!"},
        {"talk", 17, "init/Profile/bt_talk.png", 580, "talk"},
        {"talk_invalid", 18, "init/Profile/bt_talk.png", 580, "talk_invalid:talk_invalid!"},
        {"profile_change", 19, "init/Profile/bt_profile_change.png", 360, "profile_change"},
        {"application", 20, "init/Profile/bt_friend_request.png", 360, "application"},
        {"application_invalid", 21, "init/Profile/bt_friend_request.png", 360, "application_invalid:application_invalid!"},
        {"application_cancel", 22, "init/Profile/bt_friend_application_cancel.png", 360, "application_cancel"},
        {"friend_remove", 23, "init/Profile/bt_friend_release.png", 360, "friend_remove"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        card->setProfileData(cardData({c.kind}));
        // The same card is reloaded on each pass, so finding exactly one tag also proves that the
        // previous kind's button has gone.
        EXPECT_EQ(buttonTags(), std::vector<int>{c.tag});
        vantor::Button* b = button(c.tag);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getPosition(), vantor::Vec2(c.x, 90));
        // The tag doubles as the z order, which decides the front button when several share a
        // place.
        EXPECT_EQ(b->getLocalZOrder(), c.tag);
        EXPECT_EQ(pictureOf(b), c.picture);
        calls.clear();
        clearSounds();
        tap(b);
        EXPECT_EQ(calls, std::vector<std::string>{c.call});
        EXPECT_EQ(sounds(), std::vector<std::string>{"button.mp3"});
    }
    // Only the two confirm-then-disable kinds are kept for the owner.
    card->setProfileData(cardData({"application_cancel"}));
    EXPECT_EQ(card->getApplicationCancelButton(), button(22));
    EXPECT_EQ(card->getFriendRemoveButton(), nullptr);
    card->setProfileData(cardData({"friend_remove"}));
    EXPECT_EQ(card->getFriendRemoveButton(), button(23));
    EXPECT_EQ(card->getApplicationCancelButton(), nullptr) << "a reload keeps no old button";
}

TEST_F(ProfilePopupSpriteTest, NoVisibleButtonLeavesTheStaticPartsAndUserInfo) {
    card->setProfileData(cardData({}));
    EXPECT_TRUE(buttonTags().empty());
    const vantor::Size size = card->getContentSize();
    EXPECT_EQ(size, vantor::Size(720, 750));
    vantor::Node* bar = card->getChildByTag(Tag::TAG_TITLE_BAR);
    ASSERT_NE(bar, nullptr);
    // With its anchor at the top middle and y equal to the card's height of 750, the bar lies
    // flush with the upper edge.
    EXPECT_EQ(bar->getPosition(), vantor::Vec2(360, 750));
    EXPECT_EQ(bar->getAnchorPoint(), vantor::Vec2(0.5f, 1.f));
    ASSERT_NE(button(Tag::TAG_CLOSE), nullptr);
    EXPECT_EQ(button(Tag::TAG_CLOSE)->getPosition(), vantor::Vec2(680, 730));
    auto* title = dynamic_cast<vantor::Label*>(card->getChildByTag(Tag::TAG_TITLE));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "さくら");
    EXPECT_EQ(title->getPosition(), vantor::Vec2(360, 710));
    ASSERT_NE(card->getChildByTag(Tag::TAG_BACK_IMAGE), nullptr);
    EXPECT_EQ(card->getChildByTag(Tag::TAG_BACK_IMAGE)->getPosition(), vantor::Vec2(360, 405));
    ASSERT_NE(card->getChildByTag(Tag::TAG_BALLOON), nullptr);
    // Taps off the buttons go nowhere, and not through the card.
    calls.clear();
    tap(vantor::Vec2(360, 500));
    EXPECT_TRUE(calls.empty());
}

TEST_F(ProfilePopupSpriteTest, BackgroundThatLoadsNothingIsLeftOut) {
    for (const char* back : {"", "init/Profile/back/no_such.png"}) {
        SCOPED_TRACE(back);
        card->setProfileData(cardData({"talk"}, "x", back));
        EXPECT_EQ(card->getChildByTag(Tag::TAG_BACK_IMAGE), nullptr);
        // The balloon and the talk button are checked as well, so a picture that fails to load
        // must not cut the building of the card short.
        EXPECT_NE(card->getChildByTag(Tag::TAG_BALLOON), nullptr);
        EXPECT_NE(button(Tag::TAG_TALK), nullptr);
    }
}

TEST_F(ProfilePopupSpriteTest, ButtonsOfOnePlaceStackInTagOrderAndTheFrontOneTakesTheTap) {
    // The pointer pair selects the vector's iterator constructor. The 9 is the length of kKinds
    // and has to change with it.
    card->setProfileData(cardData({kKinds, kKinds + 9}));
    EXPECT_EQ(buttonTags(), (std::vector<int>{15, 16, 17, 18, 19, 20, 21, 22, 23}));
    struct Case {
        vantor::Vec2 at;
        const char* front;
    };
    // The highest tag at a place wins: 16 over 15 at x 140, 18 over 17 at x 580, and 23 over 19 to
    // 22 at x 360.
    for (const Case& c : {Case{{140, 90}, "ng_unregist:ng_unregist!"}, Case{{580, 90}, "talk_invalid:talk_invalid!"},
                          Case{{360, 90}, "friend_remove"}}) {
        calls.clear();
        // The places are in card coordinates, while tap takes a point in the world.
        tap(card->convertToWorldSpace(c.at));
        EXPECT_EQ(calls, std::vector<std::string>{c.front}) << c.front;
    }
}

TEST_F(ProfilePopupSpriteTest, RequestButtonDisablesItselfSoTwoTapsSendOne) {
    card->setProfileData(cardData({"application"}));
    vantor::Button* request = button(Tag::TAG_APPLICATION);
    ASSERT_NE(request, nullptr);
    tap(request);
    tap(request);
    EXPECT_EQ(calls, std::vector<std::string>{"application"});
    // The fixture's callback merely records, so the disabling comes from the card itself. This is
    // read before the reload below, which makes another button.
    EXPECT_FALSE(request->isEnabled());
    // A reload gives a fresh, enabled button.
    card->setProfileData(cardData({"application"}));
    ASSERT_NE(button(Tag::TAG_APPLICATION), nullptr);
    EXPECT_TRUE(button(Tag::TAG_APPLICATION)->isEnabled());
    // Without a callback the button still disables itself, silently.
    card->setOnTouchApplication(nullptr);
    clearSounds();
    tap(button(Tag::TAG_APPLICATION));
    EXPECT_FALSE(button(Tag::TAG_APPLICATION)->isEnabled());
    EXPECT_TRUE(sounds().empty());
}

TEST_F(ProfilePopupSpriteTest, BalloonIs519WideAndGrowsUpwardsFromY530) {
    card->setProfileData(cardData({}, ""));
    auto* empty = dynamic_cast<vantor::NineSliceSprite*>(card->getChildByTag(Tag::TAG_BALLOON));
    ASSERT_NE(empty, nullptr);
    // A copy, because the second load replaces this balloon and the heights are compared after
    // that.
    const vantor::Size emptySize = empty->getContentSize();
    EXPECT_FLOAT_EQ(emptySize.width, 519.f);
    EXPECT_EQ(empty->getPosition(), vantor::Vec2(360, 530));
    EXPECT_EQ(empty->getAnchorPoint(), vantor::Vec2(0.5f, 0.f));
    // The sizes checked here are unscaled: a width of 519 appears on the card as 519 x 0.85 =
    // 441.15.
    EXPECT_FLOAT_EQ(empty->getScale(), 0.85f);
    // The label sits at the insets' origin, the tail hangs below the middle.
    vantor::Label* label = nullptr;
    vantor::Sprite* tail = nullptr;
    // The label and the tail are told apart by type, not by tag.
    for (vantor::Node* child : empty->getChildren()) {
        if (auto* l = dynamic_cast<vantor::Label*>(child)) label = l;
        else if (auto* s = dynamic_cast<vantor::Sprite*>(child)) tail = s;
    }
    ASSERT_NE(label, nullptr);
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(label->getPosition(), vantor::Vec2(22, 15));
    // 519 less an inset of 22 on both sides leaves 475. The height follows the same way, with 15
    // above and 15 below the text making the 30 added further down.
    EXPECT_FLOAT_EQ(label->getContentSize().width, 475.f);
    EXPECT_EQ(tail->getPosition(), vantor::Vec2(259.5f, 5));
    EXPECT_EQ(tail->getAnchorPoint(), vantor::Vec2(0.5f, 1.f));
    EXPECT_FLOAT_EQ(emptySize.height, label->getContentSize().height + 30.f);

    // There is no space to break at, so the text has to wrap inside the run of letters for the
    // balloon to get taller.
    const std::string longComment(200, 'w');
    card->setProfileData(cardData({}, longComment));
    auto* tall = dynamic_cast<vantor::NineSliceSprite*>(card->getChildByTag(Tag::TAG_BALLOON));
    ASSERT_NE(tall, nullptr);
    EXPECT_FLOAT_EQ(tall->getContentSize().width, 519.f);
    EXPECT_GT(tall->getContentSize().height, emptySize.height);
    // The anchor's y is 0, so the position is the bottom edge and extra height goes upwards.
    EXPECT_EQ(tall->getPosition().y, 530.f) << "the bottom edge stays where it was";
}

TEST_F(ProfilePopupSpriteTest, CloseActsOnlyForAMoveBelowFifty) {
    // No data has been loaded here: the close button already exists on a newly created card.
    vantor::Button* close = button(Tag::TAG_CLOSE);
    ASSERT_NE(close, nullptr);
    const vantor::Vec2 c = centreOf(close);
    // Starts and ends inside the 60 x 60 button; only the distance decides.
    struct Case {
        vantor::Vec2 from, to;
        bool closes;
    };
    // The limit is exclusive, 49 closes and 50 does not. The last case moves 50 along both axes,
    // which makes 70.7 in a straight line.
    const Case cases[] = {
        {c, c, true},
        {c + vantor::Vec2(-20, 0), c + vantor::Vec2(20, 0), true},
        {c + vantor::Vec2(-24.5f, 0), c + vantor::Vec2(24.5f, 0), true},   // 49
        {c + vantor::Vec2(-25, 0), c + vantor::Vec2(25, 0), false},        // 50
        {c + vantor::Vec2(-25, -25), c + vantor::Vec2(25, 25), false},     // 70.7
    };
    for (const Case& k : cases) {
        calls.clear();
        vantor::TouchInjector().drag(k.from, k.to, 4);
        // Counts every recorded callback, so a refused close must not set off another one either.
        EXPECT_EQ(calls.size(), k.closes ? 1u : 0u) << k.from.distance(k.to);
    }
}

} // namespace
