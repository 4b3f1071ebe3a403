// The user search page: the input check before anything is sent, the search event, the
// result rows (0.1 s later, by name bytes, ids only from numbers), the empty result's text,
// a row tap, and a page that never entered a scene leaving the sockets when it goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Label.h"
#include "Common/PopupOk.h"
#include "FriendTestSupport.h"
#include "Scene/Talk/Layer/Friend/SearchUserLayer.h"
#include "ui/EditBox.h"

namespace {

using friendtest::user;
using json11::Json;

class SearchUserLayerTest : public friendtest::FriendPageTest {
public:
    SearchUserLayer* open() {
        SearchUserLayer* p = SearchUserLayer::create();
        talk->pageContainer->addChild(p, 2000);
        p->setPosition(vantor::Vec2(0, 75));
        talk->scrollLayers.push_back(p);
        talk->scrollMove(0);
        frame();
        return p;
    }
    std::vector<std::string> searches() const {
        std::vector<std::string> out;
        for (const auto& e : sio->emits(areaClient()))
            if (e.event == "user_search") out.push_back(e.payload);
        return out;
    }
    static std::vector<std::string> names(SearchUserLayer* p) {
        std::vector<std::string> out;
        for (vantor::Node* n : p->getRows()) out.push_back(static_cast<SearchUserLayer::FriendBlockSprite*>(n)->user_name);
        return out;
    }
    std::vector<PopupOk*> popups() const { return childrenOf<PopupOk>(town); }
};

TEST_F(SearchUserLayerTest, ChecksTheTextWhenEditingEndsAndSendsOnlyAcceptedOnes) {
    SearchUserLayer* p = open();
    auto* box = dynamic_cast<vantor::EditBox*>(p->getChildByTag(SearchUserLayer::kSearchFieldTag));
    ASSERT_NE(box, nullptr);
    struct Case {
        const char* text;
        bool sent;
    };
    const Case cases[] = {{"みずきさん1234", false}, {"みずきさん123", true}, {"", false}, {"haruto", true}};
    size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const size_t before = popups().size();
        box->setText(c.text);
        p->editBoxEditingDidEnd(box);
        frame();
        if (c.sent) {
            ASSERT_EQ(searches().size(), ++sent);
            std::string err;
            EXPECT_EQ(Json::parse(searches().back(), err), Json(Json::object{{"search_text", c.text}}));
            EXPECT_EQ(popups().size(), before);
        } else {
            EXPECT_EQ(searches().size(), sent);
            ASSERT_EQ(popups().size(), before + 1) << "a refusal shows the check's message";
            EXPECT_EQ(popups().back()->getLocalZOrder(), 21);
        }
    }
}

TEST_F(SearchUserLayerTest, ShowsTheResultRowsByNameBytesATenthOfASecondLater) {
    SearchUserLayer* p = open();
    const Json result = Json(Json::array{user(3, "b"), user("7", "ab"), user(2, "a"), user(4, "あ"), user(1, "B")});
    sio->fireEvent(areaClient(), "user_search", result.dump());
    frame(0.05f);
    EXPECT_TRUE((p->getRows().size() == 0)) << "rows come 0.1 s after the event";
    advance(0.1f);
    EXPECT_EQ(names(p), (std::vector<std::string>{"B", "a", "ab", "b", "あ"}));
    EXPECT_EQ(p->getContainer()->getChildByTag(SearchUserLayer::kNotFoundTag), nullptr);
    // A string id reads 0.
    for (vantor::Node* n : p->getRows()) {
        auto* row = static_cast<SearchUserLayer::FriendBlockSprite*>(n);
        if (row->user_name == "ab") {
            EXPECT_EQ(row->user_master_id, 0);
        }
        if (row->user_name == "あ") {
            EXPECT_EQ(row->user_master_id, 4);
        }
    }
    // Stacked from the top: the first row's top edge at the content's top.
    float top = static_cast<float>(p->getContentHeight());
    for (vantor::Node* n : p->getRows()) {
        EXPECT_FLOAT_EQ(n->getPositionY(), top);
        top -= n->getContentSize().height;
    }

    // A tap on a row calls the drawer with its id.
    auto* row = static_cast<SearchUserLayer::FriendBlockSprite*>(p->getRows()[4]);
    tap(row->getItem());
    EXPECT_EQ(tapped, std::vector<int>{4});

    // An empty array, something else, or no JSON at all: no rows, the not-found text.
    for (const char* payload : {"[]", R"({"0": {"user_master_id": 3}})", "not json"}) {
        SCOPED_TRACE(payload);
        sio->fireEvent(areaClient(), "user_search", payload);
        advance(0.15f);
        EXPECT_TRUE((p->getRows().size() == 0));
        auto* none = dynamic_cast<vantor::Label*>(p->getContainer()->getChildByTag(SearchUserLayer::kNotFoundTag));
        ASSERT_NE(none, nullptr);
        EXPECT_EQ(none->getString(), "ユーザが見つかりませんでした");
        EXPECT_EQ(none->getPosition(), vantor::Vec2(360, -20));
        EXPECT_EQ(none->getAnchorPoint(), vantor::Vec2(0.5f, 1));
    }
}

TEST_F(SearchUserLayerTest, APageThatNeverEnteredASceneLeavesBothSockets) {
    {
        vantor::RefPtr<SearchUserLayer> p(SearchUserLayer::create());
    }
    frame();
    // Delivered to every registered delegate: a page left behind would be used after it went.
    sio->fireEvent(areaClient(), "user_search", "[]");
    sio->fireEvent(roomClient(), "user_search", "[]");
    advance(0.2f);

    // The close button takes the page off the drawer's stack and out of its parent.
    SearchUserLayer* p = open();
    p->close();
    EXPECT_EQ(std::count(talk->scrollLayers.begin(), talk->scrollLayers.end(), p), 0);
    sio->fireEvent(areaClient(), "user_search", "[]");
    advance(0.2f);
}

} // namespace
