// The profile popup against the development server, end to end with GL: the main menu opens
// the player's own profile with its avatar (kept under the build tree as
// tests/profile/screens/: profile_own.png, profile_editor.png, profile_edited.png), the comment
// is edited and the reload shows it; and the popup of another player (profile_other.png)
// blocks and unblocks that player, changing the town's block list at once.
#include <gtest/gtest.h>

#include <string>

#include "../../town/devserver/TownDevServerFixture.h"
#include "2d/NineSliceSprite.h"
#include "Common/PopupNoYes.h"
#include "Common/PopupOk.h"
#include "Scene/Common/Layer/Footer/FooterLayer.h"
#include "Scene/Common/Layer/Menu/MenuLayer.h"
#include "Scene/Common/Layer/Profile/ProfileChangeLayer.h"
#include "Scene/Common/Layer/Profile/ProfilePopupLayer.h"
#include "Scene/Common/Layer/Profile/ProfilePopupSprite.h"
#include "mesh2d_app/Mesh2DAppModel.h"
#include "ui/EditBox.h"

namespace {

using town_devserver::seedUser;

// Plays the profile popup in a running town as a seeded player, touching buttons at their centres
// and waiting for the server's answers to show on screen. A test first calls enterTown, then opens
// a popup and polls it with runUntil, because replies arrive some frames after the touch. The
// helpers look nodes up anew on each call, since a reload replaces the card's buttons and balloon.
// Both tests change stored data and end by undoing it: one sends the seeded comment back, the
// other unblocks the player it blocked.
class ProfileDevServerTest : public town_devserver::TownDevServerFixture {
public:
    // The second seeded player: the first one's coins are read exactly by the footer's test,
    // and entering the town claims the day's login bonus.
    ProfileDevServerTest() : TownDevServerFixture("profile", 1) {}

    /// The settled town (see TownDevServerFixture::enterTown) with its room socket signed in.
    TownScene* enterTown() {
        TownScene* town = TownDevServerFixture::enterTown();
        // Null is handed on so that the calling test can stop with its own ASSERT.
        if (town == nullptr) return nullptr;
        // The socket may not exist yet, so the null check comes before the question whether it is
        // authenticated. EXPECT is used because ASSERT cannot stand in a function that returns a
        // value.
        EXPECT_TRUE(runUntil([&] { return TalkSocket::getInstance() != nullptr && TalkSocket::getInstance()->isAuthenticated(); }))
            << "the room socket never authenticated";
        return town;
    }
    static std::string comment(ProfilePopupLayer* popup) {
        ProfilePopupSprite* card = popup->getCard();
        vantor::Node* balloon = card ? card->getChildByTag(ProfilePopupSprite::TAG_BALLOON) : nullptr;
        // Marker texts instead of a failure let this be polled while the card is absent or being
        // rebuilt. They also show in a failed comparison which part was missing.
        if (balloon == nullptr) return "<no balloon>";
        for (vantor::Node* child : balloon->getChildren())
            if (auto* label = dynamic_cast<vantor::Label*>(child)) return label->getString();
        return "<no label>";
    }
    static vantor::Node* button(ProfilePopupLayer* popup, int tag) {
        return popup->getCard() ? popup->getCard()->getChildByTag(tag) : nullptr;
    }
    /// The index-th item of the menu of a popup's frame.
    static vantor::Node* item(vantor::Sprite* frame, size_t index) {
        // In an OK popup index 0 is OK; in a yes/no popup 0 is No and 1 is Yes.
        for (vantor::Node* child : frame->getChildren())
            if (auto* menu = dynamic_cast<vantor::Menu*>(child))
                if (index < menu->getChildren().size()) return menu->getChildren()[index];
        return nullptr;
    }
    template <class T>
    static T* newest(vantor::Node* parent) {
        // Overwritten at each match, so the last one in child order is returned, or null when
        // there is none, which makes it fit for polling.
        T* found = nullptr;
        for (vantor::Node* c : parent->getChildren())
            if (auto* t = dynamic_cast<T*>(c)) found = t;
        return found;
    }
    void capture(const std::string& name) {
        if (haveArt) saveScreen("tests/profile/screens/" + name, 0.3);
    }
    /// Saves text through the open popup's editor and waits for the reload.
    void editComment(ProfilePopupLayer* popup, const std::string& text, const std::string& screenshot = "") {
        vantor::TouchInjector().tap(centreOf(button(popup, ProfilePopupSprite::TAG_PROFILE_CHANGE)));
        // Looks the editor up on each call, so the same lambda shows that it opened and, by
        // returning null, that it closed.
        auto editor = [popup] { return dynamic_cast<ProfileChangeLayer*>(popup->getChildByTag(ProfilePopupLayer::TAG_EDITOR)); };
        ASSERT_NE(editor(), nullptr);
        // The editor is there right after the tap, but its edit box appears later, so the text
        // must not be touched before this wait ends.
        ASSERT_TRUE(runUntil([&] { return editor()->getEditBox() != nullptr; }, 30)) << "the comment never came";
        // The editor has to start from the text the balloon shows. On a second edit this also
        // proves that the first one came back whole.
        EXPECT_EQ(editor()->getEditBox()->getText(), comment(popup));
        editor()->getEditBox()->setText(text);
        if (!screenshot.empty()) capture(screenshot);
        vantor::TouchInjector().tap(centreOf(editor()->getFrame()->getChildByTag(ProfileChangeLayer::TAG_SAVE)));
        auto saved = [&] { return dynamic_cast<PopupOk*>(editor()->getChildByTag(ProfileChangeLayer::TAG_MESSAGE)); };
        ASSERT_TRUE(runUntil([&] { return saved() != nullptr; }, 30)) << "no answer to the save";
        runFor(0.2);
        vantor::TouchInjector().tap(centreOf(item(saved()->getFrame(), 0)));
        ASSERT_TRUE(runUntil([&] { return editor() == nullptr; }, 5)) << "the editor stayed";
        // The editor closing does not mean the new data has arrived, so the balloon itself is
        // polled until it shows the text.
        ASSERT_TRUE(runUntil([&] { return comment(popup) == text; }, 30)) << "the reload never showed " << text;
    }
};

TEST_F(ProfileDevServerTest, TheMenuOpensTheOwnProfileWithItsAvatarAndTheEditedCommentComesBack) {
    TownScene* town = enterTown();
    ASSERT_NE(town, nullptr);
    auto* footer = dynamic_cast<FooterLayer*>(Utility::searchNodeByName(town, "FooterLayer"));
    ASSERT_NE(footer, nullptr);
    footer->openFooterContents("menu");
    auto* menu = dynamic_cast<MenuLayer*>(footer->getChildByTag(FooterLayer::kMenuTag));
    ASSERT_NE(menu, nullptr);
    runFor(0.3);
    // The menu's handler is called directly with no sender, so this step does not depend on where
    // the item is drawn.
    menu->onTouchProfileMenuItem(nullptr);
    auto* popup = dynamic_cast<ProfilePopupLayer*>(menu->getChildByTag(6));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getToUserMasterId(), own);
    // The profile and the avatar are awaited separately: this button shows that the card data has
    // come, the model that the avatar is ready.
    ASSERT_TRUE(runUntil([&] { return button(popup, ProfilePopupSprite::TAG_PROFILE_CHANGE) != nullptr; }, 30)) << "no profile";
    ASSERT_TRUE(runUntil([&] { return popup->getModel() != nullptr; }, 30)) << "no avatar";
    // Index 1 counts from zero and matches the player chosen in the constructor.
    const json11::Json me = seedUser(1);
    EXPECT_EQ(comment(popup), me["comment"].string_value());
    // Both sides are booleans: on the player's own card tag 19 must be present, and 15 to 18 and
    // 20 to 23 must be absent.
    for (int tag = ProfilePopupSprite::TAG_NG_REGIST; tag <= ProfilePopupSprite::TAG_FRIEND_REMOVE; ++tag)
        EXPECT_EQ(button(popup, tag) != nullptr, tag == ProfilePopupSprite::TAG_PROFILE_CHANGE) << tag;
    EXPECT_NE(popup->getCard()->getChildByTag(ProfilePopupSprite::TAG_BACK_IMAGE), nullptr);
    capture("profile_own.png");

    // Form characters and Japanese come back unchanged, and again after a second edit.
    editComment(popup, "カフェ&パン=好き+よろしく", "profile_editor.png");
    capture("profile_edited.png");
    editComment(popup, "100円+税=おやつ");

    // The seeded comment back for the other suites (the editor refuses an empty one).
    bool restored = false;
    HttpConnectNew::sendHttpRequest(
        popup, base + ProfileChangeLayer::kUpdateCommentPath,
        "&user_master_id=" + std::to_string(own) + "&comment=" + ProfileChangeLayer::encodeFormValue(me["comment"].string_value()),
        [&](const std::string& text) { restored = text.find("\"error\": false") != std::string::npos || text.find("\"error\":false") != std::string::npos; },
        true);
    ASSERT_TRUE(runUntil([&] { return restored; }, 30));
}

TEST_F(ProfileDevServerTest, BlockingAnotherPlayerFromTheProfileChangesTheTownsListAtOnce) {
    TownScene* town = enterTown();
    ASSERT_NE(town, nullptr);
    TownLayer* layer = town->getTownLayer();
    ASSERT_NE(layer, nullptr);
    const int other = seedUser(4)["user_master_id"].int_value();  // no relation with the second player
    auto holds = [&] {
        // Fetches the list on each call, so it reflects the town's present state and not the one
        // at the start.
        const QelVector<int> list = layer->getNgUserList();
        for (int i = 0; i < list.size(); ++i) {
            if (list.at(i) == other) return true;
        }
        return false;
    };
    // The steps below need a player who is not blocked yet, as the card must first offer the block
    // button.
    ASSERT_FALSE(holds());
    auto* popup = ProfilePopupLayer::create(other);
    town->addChild(popup, 21);
    ASSERT_TRUE(runUntil([&] { return button(popup, ProfilePopupSprite::TAG_NG_REGIST) != nullptr; }, 30));
    // A player without a relation gets the request button and the invalid form of talk. No further
    // wait is needed because the buttons come from the same card data.
    EXPECT_NE(button(popup, ProfilePopupSprite::TAG_APPLICATION), nullptr);
    EXPECT_NE(button(popup, ProfilePopupSprite::TAG_TALK_INVALID), nullptr);
    ASSERT_TRUE(runUntil([&] { return popup->getModel() != nullptr; }, 30)) << "no avatar";
    capture("profile_other.png");

    struct Step {
        int tag;
        int after;
        bool blocked;
    };
    // The order matters: the second step taps the button that the first step's reload made, and
    // returns the list to its starting state.
    for (const Step& s : {Step{ProfilePopupSprite::TAG_NG_REGIST, ProfilePopupSprite::TAG_NG_UNREGIST, true},
                          Step{ProfilePopupSprite::TAG_NG_UNREGIST, ProfilePopupSprite::TAG_NG_REGIST, false}}) {
        SCOPED_TRACE(s.tag);
        vantor::TouchInjector().tap(centreOf(button(popup, s.tag)));
        auto* confirm = dynamic_cast<PopupNoYes*>(popup->getChildByTag(ProfilePopupLayer::TAG_NG_CONFIRM));
        ASSERT_NE(confirm, nullptr);
        runFor(0.2);
        // Item 1 is Yes, which sends the request.
        vantor::TouchInjector().tap(centreOf(item(confirm->getFrame(), 1)));
        ASSERT_TRUE(runUntil([&] { return newest<PopupOk>(popup) != nullptr; }, 30)) << "no block result";
        // Checked while the result popup is still open, so the change cannot have come from
        // tapping OK or from the reload after it.
        EXPECT_EQ(holds(), s.blocked) << "before OK";
        runFor(0.2);
        vantor::TouchInjector().tap(centreOf(item(newest<PopupOk>(popup)->getFrame(), 0)));
        ASSERT_TRUE(runUntil([&] { return button(popup, s.after) != nullptr; }, 30)) << "the reload never came";
        // The two buttons share a place on the card, so the swap is proved by tag: the new one is
        // there and the tapped one is gone.
        EXPECT_EQ(button(popup, s.tag), nullptr);
    }
}

} // namespace
