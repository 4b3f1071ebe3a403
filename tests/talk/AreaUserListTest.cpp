// The area user list over a real town scene with its drawer, made as the town scene makes
// it: the request, the rows top down with the initial offset, a tapped row handed to the
// drawer's user callback, and closing once, also after a failed request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/HeaderLayer.h"
#include "Common/PopupOk.h"
#include "Common/RegistrationScrollLayer.h"
#include "Scene/Talk/Layer/AreaUserList/AreaUserListLayer.h"
#include "TownDrawerTestSupport.h"

namespace {

using json11::Json;

// Builds the reply body. "user_list" is an object keyed "0", "1" and so on, not an array. json11
// keeps object keys sorted as strings, so from eleven users on "10" would be written before "2";
// the three rows used here are not affected.
std::string userList(const std::vector<std::pair<int, std::string>>& users) {
    Json::object list;
    for (size_t i = 0; i < users.size(); ++i)
        list[std::to_string(i)] = Json::object{{"user_master_id", users[i].first}, {"user_name", users[i].second}};
    return Json(Json::object{{"user_list", list}}).dump();
}

class AreaUserListTest : public talktown::TownDrawerTest {
public:
    void SetUp() override {
        TownDrawerTest::SetUp();
        SaveData::saveString("resource_version", "9");
        talk->scrollMove(-2000);  // closed: the open drawer would lie over the overlay
    }
    AreaUserListLayer* open() {
        // The layer goes in without a tag, which is why isOpen looks for it by name.
        auto* layer = dynamic_cast<AreaUserListLayer*>(townScene->createAreaUserListLayer());
        townScene->addChild(layer, 21);
        frame();
        return layer;
    }
    void answer(const std::string& body) {
        // Requests from earlier cases stay in the list, so the newest call is the one that belongs
        // to the layer just opened. A failed ASSERT here leaves only this helper; the calling test
        // goes on.
        const auto calls = callsTo(std::string(kHost) + AreaUserListLayer::kListPath);
        ASSERT_FALSE(calls.empty());
        reply(calls.back(), body);
    }
    // Finds the header by its type among the layer's children and takes the button from the
    // header's back node. Gives null when no header with a back node exists, so callers check it
    // before they tap.
    static vantor::Node* returnButton(AreaUserListLayer* layer) {
        for (vantor::Node* child : layer->getChildren()) {
            auto* header = dynamic_cast<HeaderLayer*>(child);
            if (header != nullptr && header->getHeaderBack() != nullptr)
                return header->getHeaderBack()->getChildByTag(HeaderLayer::TAG_RETURN);
        }
        return nullptr;
    }
    bool isOpen() const { return Utility::searchNodeByName(townScene, "AreaUserListLayer") != nullptr; }
};

TEST_F(AreaUserListTest, RowsGoTopDownAndATappedRowHandsItsPlayerToTheDrawer) {
    struct Case {
        std::vector<std::pair<int, std::string>> users;
        std::vector<float> rowY;
        // Values for rows 137 high in a view 1097 high. Row i of n stands at (n - 1 - i) * 137, so
        // three rows give 274, 137 and 0, and the first player is on top. The offset is the view
        // height less the height of all rows: 1097 - 3 * 137 = 686, and the full 1097 for an empty
        // list.
        float offsetY;
    };
    const Case cases[] = {
        {{}, {}, 1097},
        {{{8, "Bob"}, {3, "Amy"}, {9, "ゆう"}}, {274, 137, 0}, 1097 - 411},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.users.size());
        // All cases add to the same list, so it is emptied before each one.
        tapped.clear();
        AreaUserListLayer* layer = open();
        const auto calls = callsTo(std::string(kHost) + AreaUserListLayer::kListPath);
        ASSERT_FALSE(calls.empty());
        // The whole body is compared, so the order of the parameters counts too. The version is
        // the one SetUp saved.
        EXPECT_EQ(http->call(calls.back()).body, suffixed("&resource_version=9&user_master_id=12345&town_id=2"));
        ASSERT_NE(returnButton(layer), nullptr) << "the header is there before the reply";
        answer(userList(c.users));
        auto* list = dynamic_cast<RegistrationScrollLayer*>(layer->getChildByTag(AreaUserListLayer::kListTag));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->getScrollView()->getPosition(), vantor::Vec2(0, 75));
        EXPECT_EQ(list->getScrollView()->getViewSize(), vantor::Size(720, 1097));
        EXPECT_EQ(list->getScrollView()->getContentOffset(), vantor::Vec2(0, c.offsetY));
        ASSERT_EQ(layer->getRows().size(), static_cast<int>(c.users.size()));
        for (size_t i = 0; i < c.users.size(); ++i) {
            EXPECT_EQ(layer->getRowPositions().at(static_cast<int>(i)), vantor::Vec2(0, c.rowY[i]));
            // The tag is the row's index in the reply, not the player's id.
            EXPECT_EQ(layer->getRows().at(static_cast<int>(i))->getTag(), static_cast<int>(i));
        }
        if (!c.users.empty()) {
            // The first player is the top row on the screen.
            vantor::Sprite* top = layer->getRows().at(0);
            EXPECT_GT(top->convertToWorldSpace(vantor::Vec2::ZERO).y, layer->getRows().at(1)->convertToWorldSpace(vantor::Vec2::ZERO).y);
            // Row 1 holds player 3, so the index and the id differ and a callback that handed over
            // the index would fail here.
            tap(layer->getRows().at(1));
            EXPECT_EQ(tapped, std::vector<int>{3});
        }
        layer->removeFromParent();
    }
}

TEST_F(AreaUserListTest, TheReturnButtonClosesOnceAlsoAfterAFailedRequest) {
    for (const std::string how : {"answered", "failed"}) {
        SCOPED_TRACE(how);
        AreaUserListLayer* layer = open();
        // Closing takes the layer off the scene; the extra reference keeps the pointer valid for
        // the checks that follow.
        vantor::RefPtr<AreaUserListLayer> keep(layer);
        const size_t call = callsTo(std::string(kHost) + AreaUserListLayer::kListPath).back();
        if (how == "failed") {
            ASSERT_TRUE(http->fail(call));
            frame();
            // The popups are gathered first and removed afterwards, since removing a child while
            // walking getChildren would change the list under the loop.
            std::vector<vantor::Node*> popups;
            for (vantor::Node* child : layer->getChildren())
                if (dynamic_cast<PopupOk*>(child)) popups.push_back(child);
            for (vantor::Node* popup : popups) popup->removeFromParent();
            EXPECT_EQ(layer->getRows().size(), 0);
        } else {
            answer(userList({{8, "Bob"}}));
        }
        vantor::Node* back = returnButton(layer);
        ASSERT_NE(back, nullptr);
        tap(back);
        advance(0.02f);
        // The second tap falls inside the closing delay. The single running action checked below
        // shows that it did not start another close.
        tap(back);
        advance(0.02f);
        EXPECT_TRUE(layer->isClosing());
        EXPECT_EQ(layer->getNumberOfRunningActions(), 1);
        // With the two short waits this makes at least 0.14 s since the first tap, enough for the
        // layer to be gone.
        advance(0.1f);
        EXPECT_FALSE(isOpen());
        EXPECT_TRUE(tapped.empty());
    }
}

} // namespace
