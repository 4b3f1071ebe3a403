// The change-ticket badge: its request, the replies that fill it or leave it alone, the
// refused picture paths, and a badge removed before its reply.
#include <gtest/gtest.h>

#include <string>

#include "2d/Label.h"
#include "Scene/Common/Layer/ChangeAvatar/ItemSprite.h"
#include "WardrobeTestSupport.h"

using vantor::Vec2;
using wardrobetest::WardrobeTest;

namespace {

// The fixture offers two pictures of different names and sizes, so a test can tell which one a
// badge shows. Tests add a badge, look up its request by URL and answer it by hand.
class ItemSpriteTest : public WardrobeTest {
public:
    void SetUp() override {
        WardrobeTest::SetUp();
        addDownloaded("download/Item/ticket.png", 300, 64);
        addDownloaded("download/Item/ticket_gold.png", 320, 70);
    }
    // The frame after addChild lets the badge enter the scene, so its request is already recorded
    // when this returns.
    ItemSprite* addBadge(int itemId) {
        ItemSprite* badge = ItemSprite::create(itemId);
        badge->setPosition(180, 1080);
        scene->addChild(badge);
        frame();
        return badge;
    }
    // Gives null while the badge has no count label, so callers check the result before reading
    // text from it.
    static vantor::Label* countLabel(ItemSprite* badge) {
        return dynamic_cast<vantor::Label*>(badge->getChildByTag(ItemSprite::kCountLabelTag));
    }
    // The ids travel in the body, so this one URL matches the requests of different badges.
    const std::string url = std::string(kHost) + "user/get_item_data.php?";
};

TEST_F(ItemSpriteTest, AsksForItsItemOnEntryAndShowsThePictureAndTheCountAtTheRight) {
    ItemSprite* badge = addBadge(71);
    ASSERT_EQ(callsTo(url).size(), 1u);
    EXPECT_EQ(http->call(callsTo(url)[0]).body, suffixed("&user_master_id=12345&item_id=71"));
    EXPECT_EQ(badge->getTexture(), nullptr) << "blank until the reply";
    EXPECT_EQ(badge->getChildrenCount(), 0u);

    reply(callsTo(url)[0], R"({"error": false, "back_file_path": "download/Item/ticket.png", "count_item": "×3"})");
    EXPECT_TRUE(shows(badge, "download/Item/ticket.png"));
    EXPECT_EQ(badge->getContentSize(), vantor::Size(300, 64));
    vantor::Label* label = countLabel(badge);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "×3");
    // For the 300 x 64 picture this is 10 in from the right edge (300 - 10) and half the height
    // (64 / 2).
    EXPECT_EQ(label->getPosition(), Vec2(290, 32));
    EXPECT_EQ(label->getAnchorPoint(), Vec2(1, 0.5f)) << "a longer count grows to the left";
    EXPECT_EQ(label->getTextColor(), vantor::Color4B(43, 43, 43, 255));

    // Entering again asks again; the same label is reused.
    badge->retain();
    // The extra reference taken just before keeps the badge alive while it has no parent. It is
    // given back after addChild, when the scene holds the badge again.
    badge->removeFromParent();
    scene->addChild(badge);
    badge->release();
    frame();
    ASSERT_EQ(callsTo(url).size(), 2u);
    reply(callsTo(url)[1], R"({"back_file_path": "download/Item/ticket_gold.png", "count_item": "×12"})");
    EXPECT_TRUE(shows(badge, "download/Item/ticket_gold.png"));
    // Compares pointers, so a second label with the right text would fail here.
    EXPECT_EQ(countLabel(badge), label);
    EXPECT_EQ(label->getString(), "×12");
}

// Each badge is first filled with ticket.png and "×1", then entered again. The case's body answers
// that second request, so "left alone" can be told from "never filled".
TEST_F(ItemSpriteTest, RepliesThatLeaveTheBadgeAsItWas) {
    struct Case {
        const char* name;
        const char* body;
        const char* picture;  // what the badge shows afterwards
        const char* count;
    };
    // Picture and count are judged separately. A refused path keeps the old picture but still
    // takes the new count, while a missing count empties the text.
    const Case cases[] = {
        {"error true", R"({"error": true, "back_file_path": "download/Item/ticket_gold.png", "count_item": "×9"})",
         "download/Item/ticket.png", "×1"},
        {"not json", "<html>oops</html>", "download/Item/ticket.png", "×1"},
        {"an absolute picture path", R"({"back_file_path": "/etc/passwd", "count_item": "×2"})",
         "download/Item/ticket.png", "×2"},
        {"a picture path that climbs", R"({"back_file_path": "download/../../secret.png", "count_item": "×4"})",
         "download/Item/ticket.png", "×4"},
        {"no picture, no count", R"({"error": false})", "download/Item/ticket.png", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemSprite* badge = addBadge(5);
        // The newest call belongs to this case's badge; callsTo(url)[0] would still name the first
        // case's request.
        reply(http->count() - 1, R"({"back_file_path": "download/Item/ticket.png", "count_item": "×1"})");
        badge->retain();
        badge->removeFromParent();
        scene->addChild(badge);
        badge->release();
        frame();
        reply(http->count() - 1, c.body);
        EXPECT_TRUE(shows(badge, c.picture));
        ASSERT_NE(countLabel(badge), nullptr);
        EXPECT_EQ(countLabel(badge)->getString(), c.count);
        badge->removeFromParent();
    }
}

TEST_F(ItemSpriteTest, ABadgeRemovedBeforeItsReplyWithdrawsTheRequest) {
    ItemSprite* badge = addBadge(9);
    // Nothing else holds the badge, so removal destroys it and the raw pointer must not be used
    // afterwards.
    vantor::WeakRef<ItemSprite> weak(badge);
    const size_t call = callsTo(url)[0];
    badge->removeFromParent();
    frame();
    EXPECT_FALSE(weak.alive());
    // The empty check comes first because front() needs at least one entry.
    EXPECT_TRUE(HttpConnectNew::getRequestList().empty() ||
                HttpConnectNew::getRequestList().front()->getUrl() != url);
    reply(call, R"({"back_file_path": "download/Item/ticket.png", "count_item": "×1"})");
    EXPECT_TRUE(callsTo(url).size() == 1u) << "nothing resent, nothing handled";
}

} // namespace
