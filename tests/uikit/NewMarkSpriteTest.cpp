/*
 * Checks a badge that compares the ids in a JSON list with a comma-joined list of seen ids, stored
 * in SaveData under the same key. The comparison is made when the badge enters a scene: unseen ids
 * become pending and keep it visible, and newMarkDataSave() appends them to the stored list and
 * hides it. Badges affect one another only through that stored list, so the order of entering and
 * saving decides what each one shows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/NewMarkSprite.h"
#include "Tools/SaveData.h"
#include "UikitTestSupport.h"

namespace {

using NewMarkSpriteTest = uikittest::UikitTest;

// Builds the numbered form the badge reads: ids 7 and 8 under "no" give {"0": {"no": "7"}, "1":
// {"no": "8"}}. A json11 object sorts its keys as text, so "10" would come before "2"; the ids
// keep their order here because no list has more than three.
json11::Json listOf(const std::string& key, const std::vector<json11::Json>& ids) {
    json11::Json::object list;
    for (size_t i = 0; i < ids.size(); ++i) list[std::to_string(i)] = json11::Json::object{{key, ids[i]}};
    return list;
}

TEST_F(NewMarkSpriteTest, SeenListsDecideVisibility) {
    struct Case {
        const char* what;
        std::string key;
        std::string stored;  // the seen list before
        json11::Json list;
        std::string pending;
        bool shown;
        std::string storedAfterSave;
    };
    const std::vector<Case> cases = {
        {"nothing seen", "no", "", listOf("no", {"5", "6", "7"}), "5,6,7", true, "5,6,7"},
        {"one new", "no", "5,6,7", listOf("no", {"7", "8"}), "8", true, "5,6,7,8"},
        {"all seen", "no", "5,6,7", listOf("no", {"6", "7"}), "", false, "5,6,7"},
        {"whole ids only", "info_id", "112", listOf("info_id", {"12", "11"}), "12,11", true, "112,12,11"},
        {"duplicates once per occurrence", "no", "", listOf("no", {"3", "3"}), "3,3", true, "3,3"},
        {"empty pieces never match", "no", ",5,,6", listOf("no", {"5", "7"}), "7", true, ",5,,6,7"},
        {"notification always shows", "notification", "1", listOf("notification", {"1"}), "", true, "1"},
        {"a number id reads as empty", "no", "", listOf("no", {5}), "", false, ""},
        {"a number id beside a new one", "no", "5", listOf("no", {"7", 8}), "7", true, "5,7"},
        {"not a numbered list", "no", "", json11::Json("x"), "", false, ""},
        {"null list", "no", "", json11::Json(), "", false, ""},
        {"the entries' field is the key", "no", "", listOf("info_id", {"5"}), "", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SaveData::saveString(c.key.c_str(), c.stored);
        auto* badge = NewMarkSprite::create(c.key, c.list);
        ASSERT_NE(badge, nullptr);
        EXPECT_TRUE(badge->isVisible());  // decided only on entry
        scene->addChild(badge);
        EXPECT_EQ(badge->getPendingIds(), c.pending);
        EXPECT_EQ(badge->isVisible(), c.shown);
        badge->newMarkDataSave();
        EXPECT_EQ(SaveData::loadString(c.key.c_str()), c.storedAfterSave);
        if (!c.pending.empty()) {
            EXPECT_FALSE(badge->isVisible());
        }
        // Nothing pending now: a second save writes nothing.
        badge->newMarkDataSave();
        // Ids still pending after the first save would be appended again here, giving
        // "5,6,7,5,6,7" in the first case.
        EXPECT_EQ(SaveData::loadString(c.key.c_str()), c.storedAfterSave);
        badge->removeFromParent();
        SaveData::deleteValueForKey(c.key.c_str());
    }
}

TEST_F(NewMarkSpriteTest, EnteringAgainDecidesAgain) {
    auto* badge = NewMarkSprite::create("no", listOf("no", {"1", "2"}));
    vantor::RefPtr<NewMarkSprite> hold(badge);
    scene->addChild(badge);
    badge->removeFromParentAndCleanup(false);
    scene->addChild(badge);
    // Entering rebuilds the pending ids instead of adding to them, or this would read "1,2,1,2".
    EXPECT_EQ(badge->getPendingIds(), "1,2");
    badge->newMarkDataSave();
    EXPECT_EQ(SaveData::loadString("no"), "1,2");
    badge->removeFromParentAndCleanup(false);
    // Forced visible, so that the hidden state checked below can only come from the new entry and
    // not from the save.
    badge->setVisible(true);
    scene->addChild(badge);
    EXPECT_FALSE(badge->isVisible());
    // The footer and the menu share the "info_id" list.
    SaveData::saveString("info_id", "9");
    auto* footer = NewMarkSprite::create("info_id", listOf("info_id", {"9", "10"}));
    scene->addChild(footer);
    // The stored list becomes "9,10" before the menu's badge enters, which is why that badge finds
    // 10 already seen.
    footer->newMarkDataSave();
    auto* menu = NewMarkSprite::create("info_id", listOf("info_id", {"10"}));
    scene->addChild(menu);
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(NewMarkSpriteTest, PictureAndLog) {
    vantor::LogCapture log;
    auto* badge = NewMarkSprite::create("no", json11::Json());
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->getContentSize(), vantor::Size(30, 30));
    EXPECT_TRUE(log.contains("NewMarkSprite::init()"));
    vantor::FileUtils::instance().setSearchPaths({root + "/"});
    EXPECT_EQ(NewMarkSprite::create("no", json11::Json()), nullptr);
}

} // namespace
