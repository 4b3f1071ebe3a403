// The open room: its message rows (geometry of own and others' messages, links, Japanese
// wrapping, the taps, media that load later) and the list (order, repeats, short rooms,
// the read mark, history paging, the placeholder, the banner and leaving).
#include <gtest/gtest.h>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Common/ClipMenuLayer.h"
#include "Common/ScrollAbleMenu.h"
#include "Common/WebViewLoadLayer.h"
#include "Scene/Common/Layer/MediaList/MediaListLayer.h"
#include "Scene/Common/Layer/StampShop/StampShopLayer.h"
#include "Scene/Common/Layer/StampShop/StampShopPackageDetailLayer.h"
#include "Scene/Talk/Layer/ChatRoom/CommentBlockSprite.h"
#include "Scene/Talk/Layer/ChatRoom/MessageRule.h"
#include "Scene/Talk/Layer/TalkList/TalkBlockSprite.h"
#include "TalkRoomTestSupport.h"
#include "image/TextureCache.h"
#include "input/TouchInjector.h"
#include "ui/ScrollView.h"

using talktest::Json;
using talktest::message;

namespace {

// The request test expects this id as the literal 5 in its JSON text, and the order test passes it
// as the text "5". A new value has to be changed in both places too.
constexpr int kRoom = 5;
constexpr int kOther = 77;

// Each test starts with the room kRoom already open. Rows are fed in with setScroll() as JSON, and
// the tests then check the resulting nodes, requests and saved values.
class ChatRoomTest : public talktest::DrawerTest {
public:
    // The base SetUp() goes first because scene and talk are used right after it. The footer has
    // to be in the scene before a stamp is tapped, since the tap test looks for the shop among its
    // children.
    void SetUp() override {
        DrawerTest::SetUp();
        footer = vantor::Node::create();
        footer->setName("FooterLayer");
        scene->addChild(footer);
        talk->getChatAtId(kRoom, true);
        advance(0.3f);
    }
    /// Shows one message and gives its row.
    CommentBlockSprite* show(const Json& m) {
        // setScroll() adds to the rows already there instead of replacing them, so the new row has
        // to be searched for by talk_id. Rows from earlier calls stay usable, which lets a test
        // show several messages first and tap them afterwards. The result is null if the list took
        // no such row.
        chat()->setScroll(Json(Json::array{m}), false);
        for (CommentBlockSprite* row : chat()->getRows())
            if (row->getTalkId() == m["talk_id"].string_value()) return row;
        return nullptr;
    }
    // The talk_ids in the order of getRows(), so one comparison covers order, repeats and rejected
    // messages.
    std::vector<std::string> ids() const {
        std::vector<std::string> out;
        for (CommentBlockSprite* row : chat()->getRows()) out.push_back(row->getTalkId());
        return out;
    }
    // Looks at direct children only and gives the first match, or null if there is none. A
    // leftover layer of the same type would be found before a new one, so tests remove a layer
    // before they look for the next. The parent must not be null.
    template <class T>
    T* childOf(vantor::Node* parent) const {
        for (vantor::Node* child : parent->getChildren())
            if (auto* t = dynamic_cast<T*>(child)) return t;
        return nullptr;
    }
    // Builds consecutive messages from kOther with talk_id = 1000 + talk_no: messages(20, 15)
    // gives talk_no 20 to 34 and talk_id "1020" to "1034".
    static Json messages(int fromTalkNo, int count) {
        Json::array out;
        for (int i = 0; i < count; ++i) {
            const int no = fromTalkNo + i;
            out.push_back(message(kRoom, std::to_string(1000 + no), no, kOther, "メッセージ" + std::to_string(no)));
        }
        return Json(out);
    }

    // Not an owning pointer: the scene holds the node once SetUp() has added it.
    vantor::Node* footer = nullptr;
};

TEST_F(ChatRoomTest, OwnAndOthersTextRowsStandOnTheirSides) {
    // "こんにちは": 5 letters of 30 points, one 36-point line.
    CommentBlockSprite* own = show(message(kRoom, "11", 1, towntest::kOwn, "こんにちは"));
    CommentBlockSprite* other = show(message(kRoom, "12", 2, kOther, "こんにちは"));
    ASSERT_NE(own, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(own->getBubbleWidth(), 150);
    // An own bubble ends at 575 whatever its width, so its left edge is 575 - 150 = 425.
    EXPECT_EQ(own->getBubbleX(), 425);
    EXPECT_FLOAT_EQ(own->getTextLabel()->getPositionX(), 425);
    EXPECT_FLOAT_EQ(own->getContentSprite()->getPositionX(), 425);
    EXPECT_FLOAT_EQ(own->getContentSprite()->getContentSize().width + own->getContentSprite()->getPositionX(), 575);
    EXPECT_FLOAT_EQ(own->getTail()->getPositionX(), 606);
    EXPECT_FLOAT_EQ(own->getTail()->getScaleX(), -1);
    EXPECT_FLOAT_EQ(own->getNameLabel()->getPositionX(), 615);
    EXPECT_EQ(own->getNameLabel()->getAnchorPoint(), vantor::Vec2(1, 1));
    EXPECT_FLOAT_EQ(own->getThumbnailMenu()->getPositionX(), 670);
    EXPECT_FLOAT_EQ(own->getDateLabel()->getPositionX(), 395);

    // Others' rows mirror the own ones across a width of 720, so matching positions add up to 720:
    // tails 606 + 114, names 615 + 105, thumbnails 670 + 50, dates 395 + 325. A change to one side
    // needs the same change on the other.
    EXPECT_FLOAT_EQ(other->getTextLabel()->getPositionX(), 145);
    EXPECT_FLOAT_EQ(other->getContentSprite()->getPositionX(), 145);
    EXPECT_FLOAT_EQ(other->getTail()->getPositionX(), 114);
    EXPECT_FLOAT_EQ(other->getTail()->getScaleX(), 1);
    EXPECT_FLOAT_EQ(other->getNameLabel()->getPositionX(), 105);
    EXPECT_FLOAT_EQ(other->getThumbnailMenu()->getPositionX(), 50);
    EXPECT_FLOAT_EQ(other->getDateLabel()->getPositionX(), 145 + 5 + 150 + 25);
    // The row's top is the top of its name.
    const float nameTop = 20 + 56 + 8 + own->getNameLabel()->getContentSize().height;
    EXPECT_FLOAT_EQ(own->getContentSize().height, nameTop);
    // The own name is anchored at its upper right corner, so its y is its top edge and equals the
    // height of the row.
    EXPECT_FLOAT_EQ(own->getNameLabel()->getPositionY(), nameTop);
}

TEST_F(ChatRoomTest, TwoLinksGiveTwoPreviewsUnderTheTextAndJapaneseWrapsAt400) {
    const std::string text = "見て https://a.example/x と https://b.example/y";
    CommentBlockSprite* row = show(message(kRoom, "20", 1, kOther, text,
                                           {{"url_list", "https://a.example/x,https://b.example/y"}, {"url_index_list", "3-20,24-41"}}));
    ASSERT_NE(row, nullptr);
    // Each of the two previews takes 120 points, and the text starts 30 above them.
    EXPECT_EQ(row->getPreviewHeight(), 240);
    EXPECT_FLOAT_EQ(row->getTextLabel()->getContentSize().width, 400) << "a text with links is 400 wide";
    EXPECT_FLOAT_EQ(row->getTextLabel()->getPositionY(), 240 + 30);
    ASSERT_EQ(row->getPreviewMenus().size(), 2u);
    ASSERT_EQ(row->getPreviewFrames().size(), 2u);
    // y grows upwards, so the first link gets the larger value. With a step of 120 the menus stand
    // at 120 + 80 = 200 and 80, the frames at 120 + 20 = 140 and 20.
    EXPECT_FLOAT_EQ(row->getPreviewMenus()[0]->getPositionY(), 200) << "the first link's preview is the upper one";
    EXPECT_FLOAT_EQ(row->getPreviewMenus()[1]->getPositionY(), 80);
    EXPECT_FLOAT_EQ(row->getPreviewFrames()[0]->getPositionY(), 140);
    EXPECT_FLOAT_EQ(row->getPreviewFrames()[1]->getPositionY(), 20);
    // The textures are compared by pointer, so this relies on two loads of the same path sharing
    // one texture. The cast needs every preview frame to be a Sprite.
    auto frameTexture = [](vantor::Node* n) { return static_cast<vantor::Sprite*>(n)->getTexture(); };
    EXPECT_EQ(frameTexture(row->getPreviewFrames()[0]), vantor::Sprite::create("init/Talk/url_square.png")->getTexture());
    EXPECT_EQ(frameTexture(row->getPreviewFrames()[1]), vantor::Sprite::create("init/Talk/url.png")->getTexture());
    // The link letters are blue, the others black.
    EXPECT_EQ(row->getTextLabel()->getLetter(0)->getColor(), vantor::Color3B::BLACK);
    // Letters 3 and 24 are the starts of the two ranges in url_index_list; letter 0 lies before
    // both.
    EXPECT_EQ(row->getTextLabel()->getLetter(3)->getColor(), vantor::Color3B::BLUE);
    EXPECT_EQ(row->getTextLabel()->getLetter(24)->getColor(), vantor::Color3B::BLUE);

    // Twenty Japanese letters without a blank wrap into a 400-point bubble of two lines.
    CommentBlockSprite* wrapped = show(message(kRoom, "21", 2, towntest::kOwn, "あいうえおかきくけこさしすせそたちつてと"));
    ASSERT_NE(wrapped, nullptr);
    // A 14th letter would make 420 and pass the limit of 400, so the bubble shrinks to the 13 that
    // fit. The other 7 go to the second line, giving 2 * 36 = 72 in height.
    EXPECT_EQ(wrapped->getBubbleWidth(), 390) << "13 letters of 30 on a line";
    EXPECT_EQ(wrapped->getBubbleHeight(), 72);
    // The right edge stays at 575: 575 - 390 = 185.
    EXPECT_EQ(wrapped->getBubbleX(), 185);
}

TEST_F(ChatRoomTest, TheTapTable) {
    CommentBlockSprite* stamp = show(message(kRoom, "30", 1, kOther, "download/stamp/3/5.png", {{"talk_type", "stamp"}}));
    CommentBlockSprite* shortPath = show(message(kRoom, "31", 2, kOther, "stamp.png", {{"talk_type", "stamp"}}));
    CommentBlockSprite* escaping = show(message(kRoom, "32", 3, kOther, "../../etc/stamp.png", {{"talk_type", "stamp"}}));
    CommentBlockSprite* text = show(message(kRoom, "33", 4, kOther, "コピーして"));
    CommentBlockSprite* own = show(message(kRoom, "34", 5, towntest::kOwn, "自分"));

    // The handlers are called directly, so this test covers what a tap does and not how touches
    // reach the row.
    stamp->onDetailTap();
    auto* shop = childOf<StampShopLayer>(footer);
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->getLocalZOrder(), 10);
    auto* detail = childOf<StampShopPackageDetailLayer>(shop);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->getLocalZOrder(), 100);
    // The package is the path piece after "download/stamp/", here 3; the 5 is the file's own name.
    EXPECT_EQ(detail->getPackageId(), 3);
    // Without this the next childOf() would find this shop again, with its detail page still open.
    shop->removeFromParent();

    shortPath->onDetailTap();
    shop = childOf<StampShopLayer>(footer);
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(childOf<StampShopPackageDetailLayer>(shop), nullptr) << "no package piece: the shop alone";
    // A piece that is not a number gives 0, the value for no package.
    EXPECT_EQ(CommentBlockSprite::stampPackageId("download/stamp/x/1.png"), 0);
    // A path that could leave the assets shows the placeholder.
    EXPECT_EQ(escaping->getContentSprite()->getTexture(), vantor::Sprite::create("init/Talk/bt_image.png")->getTexture());

    // A picture or a movie opens the room's media viewer around its talk_id.
    for (const auto& [type, id] : {std::make_pair("picture", "35"), std::make_pair("movie", "36")}) {
        CommentBlockSprite* media = show(message(kRoom, id, 6, kOther, "9", {{"talk_type", type}}));
        media->onDetailTap();
        auto* viewer = childOf<MediaListLayer>(town);
        ASSERT_NE(viewer, nullptr) << type;
        EXPECT_EQ(viewer->getLocalZOrder(), 10000);
        // The viewer is given the row's talk_id, not the message text "9", which names the
        // uploaded media.
        EXPECT_EQ(viewer->getRelatedPrimaryId(), id);
        // Needed for the next round and for the text check below, which expects no viewer at all.
        town->removeChild(viewer);
    }
    text->onDetailTap();
    EXPECT_EQ(childOf<MediaListLayer>(town), nullptr) << "a text opens nothing";

    // Thumbnails: another sender's runs the drawer's callback once, the own does nothing.
    text->onThumbnailTap();
    own->onThumbnailTap();
    // One entry from two taps: the text row added its sender and the own row added nothing.
    EXPECT_EQ(tapped, std::vector<int>{kOther});

    // A text's long press offers copying; a stamp's does nothing.
    stamp->onDetailLongPress();
    EXPECT_EQ(childOf<ClipMenuLayer>(town), nullptr);
    text->onDetailLongPress();
    auto* clip = childOf<ClipMenuLayer>(town);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->getText(), "コピーして");
    EXPECT_EQ(clip->getLocalZOrder(), 100);
}

TEST_F(ChatRoomTest, AHeldTextOffersCopyingAndOpensNoLink) {
    CommentBlockSprite* row = show(message(kRoom, "40", 1, kOther, "https://a.example/",
                                           {{"url_list", "https://a.example/"}, {"url_index_list", "0-17"}}));
    // View height minus content height is the offset that shows the top of the list, so that the
    // row is in view for the touches.
    chat()->getScrollView()->setContentOffset(vantor::Vec2(0, chat()->getScrollView()->getViewSize().height - chat()->getContentHeight()));
    vantor::Label* label = row->getTextLabel();
    // 20 points in from the left edge falls on the link, since the range 0-17 covers all 18
    // letters of the text.
    const vantor::Vec2 onLink = label->convertToWorldSpace(vantor::Vec2(20, label->getContentSize().height / 2));
    vantor::TouchInjector touch;
    touch.began(onLink);
    // Long enough to count as a long press. The release that follows must not be taken for a tap
    // on the link as well.
    advance(1.4f);
    touch.ended(onLink);
    EXPECT_NE(childOf<ClipMenuLayer>(town), nullptr);
    EXPECT_EQ(childOf<WebViewLoadLayer>(town), nullptr);
    town->removeChild(childOf<ClipMenuLayer>(town));

    touch.tap(onLink);
    auto* page = childOf<WebViewLoadLayer>(town);
    ASSERT_NE(page, nullptr) << "a short tap on a link letter opens it";
    EXPECT_EQ(page->getLocalZOrder(), 1000001);
}

TEST_F(ChatRoomTest, PreviewsOpenOnlyWebPages) {
    CommentBlockSprite* row = show(message(kRoom, "41", 1, kOther, "x",
                                           {{"url_list", "javascript:alert(1),https://a.example/"}, {"url_index_list", "0-0,0-0"}}));
    row->onPreviewTap(0);
    EXPECT_EQ(childOf<WebViewLoadLayer>(town), nullptr);
    // The address is spelled as a request would encode it, with ":" as %3A and the brackets as %28
    // and %29. An unencoded address here would match nothing and the check would pass for no
    // reason.
    EXPECT_TRUE(callsTo(std::string(kHost) + "town/get_url_info.php?url=javascript%3Aalert%281%29").empty());
    row->onPreviewTap(1);
    EXPECT_NE(childOf<WebViewLoadLayer>(town), nullptr);
}

TEST_F(ChatRoomTest, APictureLoadsLaterWithoutJumpingAndEveryWayOutLetsTheRowGo) {
    // Twenty rows make the content taller than the view, so there is room to scroll away from the
    // bottom.
    chat()->setScroll(messages(1, 20), false);
    CommentBlockSprite* picture = show(message(kRoom, "2000", 30, kOther, "9", {{"talk_type", "picture"}}));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getContentSprite()->getTexture(), vantor::Sprite::create("init/Talk/bt_image.png")->getTexture());
    // Both counts are taken while the load is still open and holds its references. Only the drop
    // is compared later, so the test does not depend on the exact counts.
    const unsigned held = picture->getReferenceCount();
    const unsigned listHeld = chat()->getReferenceCount();
    chat()->getScrollView()->setContentOffset(vantor::Vec2(0, -300));
    // The thumbnails go first; then the picture.
    const std::string path = std::string(kHost) + "upload/get_image_by_upload_image_reference_id.php?upload_image_reference_id=9";
    // Answers whatever is open with a small image and runs a frame so that waiting requests can
    // start. The condition is checked after each frame, so the loop stops with the picture's
    // request still unanswered. The limit of 40 keeps a request that never comes from hanging the
    // test.
    for (int i = 0; i < 40 && callsTo(path).empty(); ++i) {
        for (size_t c : http->unanswered()) http->succeed(c, pngBytes(8, 8));
        frame();
    }
    ASSERT_FALSE(callsTo(path).empty());
    reply(callsTo(path).front(), pngBytes(300, 200));
    EXPECT_FLOAT_EQ(picture->getContentSprite()->getContentSize().width, 300);
    EXPECT_FLOAT_EQ(chat()->getScrollView()->getContentOffset().y, -300) << "no jump to the bottom";
    EXPECT_FLOAT_EQ(picture->getContentSprite()->getPositionX(), 120);
    EXPECT_LT(picture->getReferenceCount(), held) << "the loaded picture lets the row go";
    EXPECT_LT(chat()->getReferenceCount(), listHeld);

    // A failed request lets go just the same.
    CommentBlockSprite* movie = show(message(kRoom, "2001", 31, towntest::kOwn, "10", {{"talk_type", "movie"}}));
    const unsigned movieHeld = movie->getReferenceCount();
    const std::string still = std::string(kHost) + "upload/get_movie_image.php?upload_image_reference_id=10";
    for (int i = 0; i < 40 && callsTo(still).empty(); ++i) {
        for (size_t c : http->unanswered()) http->succeed(c, pngBytes(8, 8));
        frame();
    }
    ASSERT_FALSE(callsTo(still).empty());
    // The row must be released on this path too, or a failed load would keep it alive after the
    // list dropped it.
    http->fail(callsTo(still).front());
    advance(0.2f);
    EXPECT_LT(movie->getReferenceCount(), movieHeld);
}

TEST_F(ChatRoomTest, NumericOrderRepeatsAndOtherRooms) {
    chat()->setScroll(Json(Json::array{message(kRoom, "12", 3, kOther, "c"), message(kRoom, "10", 1, kOther, "a"),
                                       message(kRoom, "11", 2, kOther, "b")}),
                      false);
    // The ids arrive as 12, 10, 11 and come out sorted.
    EXPECT_EQ(ids(), (std::vector<std::string>{"10", "11", "12"}));
    chat()->setScroll(Json(Json::array{message(kRoom, "9", 0, kOther, "z"), message(kRoom, "11", 2, kOther, "b"),
                                       message(kRoom + 1, "13", 1, kOther, "other room"),
                                       message(kRoom, "14", 4, kOther, "text id", {{"talk_group_id", "5"}})}),
                      false);
    // "9" comes first only when ids are compared as numbers; as text it would follow "12". The
    // repeated 11 is not added twice, 13 belongs to another room, and 14 is refused because its
    // talk_group_id is text and not a number.
    EXPECT_EQ(ids(), (std::vector<std::string>{"9", "10", "11", "12"}));
    std::vector<float> tops;
    for (CommentBlockSprite* row : chat()->getRows()) tops.push_back(row->getPositionY());
    // Each row right under the one before, the positions cut to whole points.
    for (size_t i = 1; i < tops.size(); ++i) {
        // For example, a row at 500 with a height of 120.5 puts the next one at 379, not 379.5.
        EXPECT_FLOAT_EQ(tops[i], static_cast<int>(tops[i - 1] - chat()->getRows()[i - 1]->getContentSize().height));
    }
    // Anything but an array leaves the rows as they were.
    chat()->setScroll(Json("not a list"), false);
    EXPECT_EQ(ids().size(), 4u);
}

TEST_F(ChatRoomTest, AShortRoomFillsTheViewFromTheTop) {
    chat()->setScroll(messages(1, 3), false);
    const float view = chat()->getScrollView()->getViewSize().height;
    EXPECT_FLOAT_EQ(view, talk->getPositionY() + 1060 - chat()->getPositionY());
    EXPECT_EQ(chat()->getContentHeight(), static_cast<int>(view));
    EXPECT_FLOAT_EQ(chat()->getScrollView()->getContentSize().height, static_cast<int>(view)) << "no bottom margin";
    EXPECT_FLOAT_EQ(chat()->getRows()[0]->getPositionY(), static_cast<int>(view));

    chat()->setScroll(messages(4, 20), false);
    // Once the rows are taller than the view, the scroll size gains a margin of 100 that
    // getContentHeight() does not include.
    EXPECT_FLOAT_EQ(chat()->getScrollView()->getContentSize().height, chat()->getContentHeight() + 100);
}

TEST_F(ChatRoomTest, TheReadMarkRisesToTheHighestShownAndNeverFalls) {
    list()->setScroll({talktest::room(kRoom, "2026-12-27 09:00:00", 57)});
    SaveData::saveInt(MessageRule::readMarkKey(kRoom).c_str(), 40);
    // Checked first, with the mark at 40 below the room's 57, so that the hidden badge later is
    // known to come from showing the messages.
    ASSERT_TRUE(list()->findRow(kRoom)->getUnreadBadge()->isVisible());
    chat()->setScroll(messages(48, 10), false);  // talk_no 48..57
    EXPECT_EQ(SaveData::loadInt(MessageRule::readMarkKey(kRoom).c_str()), 57);
    EXPECT_FALSE(list()->findRow(kRoom)->getUnreadBadge()->isVisible()) << "the badge clears at once";
    // These end at talk_no 47, below the saved 57, so the mark has to stay.
    chat()->setScroll(messages(38, 10), false);  // an older page
    EXPECT_EQ(SaveData::loadInt(MessageRule::readMarkKey(kRoom).c_str()), 57);
}

TEST_F(ChatRoomTest, ScrollingNearTheTopAsksOnceForTheTenOlderPerTwoSeconds) {
    chat()->setScroll(messages(20, 15), false);
    advance(0.5f);
    auto asked = [this] { return payloads(areaClient(), "get_talk"); };
    // Opening the room may already have asked for messages, so requests are counted from here.
    const size_t before = asked().size();
    vantor::ScrollView* view = chat()->getScrollView();
    // Negative, because the content is taller than the view. Adding 200 or 100 to it gives a place
    // that far below the top.
    const float top = view->getViewSize().height - chat()->getContentHeight();
    view->setContentOffset(vantor::Vec2(0, top + 200));
    view->setContentOffset(vantor::Vec2(0, top + 100));
    ASSERT_EQ(asked().size(), before + 1);
    // last_id is the talk_id of the oldest row, 1000 + 20, sent as text, while the room id is sent
    // as a number.
    EXPECT_EQ(asked().back(), R"({"last_id": "1020", "size": 10, "talk_group_id": 5})");
    EXPECT_TRUE(chat()->isLoading());
    // The test gives no reply, so it is the passing time that ends the loading state.
    advance(2.1f);
    EXPECT_FALSE(chat()->isLoading());
    view->setContentOffset(vantor::Vec2(0, top + 50));
    EXPECT_EQ(asked().size(), before + 2);
}

TEST_F(ChatRoomTest, AnEmptyRoomShowsThePlaceholderWithTheOthersThumbnail) {
    chat()->setScroll(Json(Json::array{}), false);
    vantor::Node* container = chat()->getScrollView()->getContainer();
    vantor::Node* placeholder = container->getChildByTag(ChatRoomScrollLayer::kPlaceholderTag);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(childOf<vantor::Label>(placeholder)->getString(), "新しい友達に話しかけてみよう");
    EXPECT_EQ(placeholder->getChildrenCount(), 1u) << "no member known yet";
    // The placeholder is already on screen, so addMember() has to add the thumbnail to it
    // afterwards.
    chat()->addMember(Json(Json::array{Json::object{{"user_master_id", towntest::kOwn}}, Json::object{{"user_master_id", kOther}}}));
    // The pair is the member who is not the own user. It falls back to 0 once that member is
    // removed.
    EXPECT_EQ(chat()->getPairToUserMasterId(), kOther);
    EXPECT_EQ(placeholder->getChildrenCount(), 2u);
    chat()->addMember(Json(Json::array{Json::object{{"user_master_id", kOther}}}));
    // Adding a known member again does not make a second entry.
    EXPECT_EQ(chat()->getMembers().array_items().size(), 2u);
    chat()->setScroll(messages(1, 1), false);
    EXPECT_EQ(container->getChildByTag(ChatRoomScrollLayer::kPlaceholderTag), nullptr);
    chat()->removeMember(kOther);
    EXPECT_EQ(chat()->getPairToUserMasterId(), 0);
}

TEST_F(ChatRoomTest, TheBannerMovesTheListOnceAndLeavingEmptiesThePage) {
    chat()->addMember(Json(Json::array{Json::object{{"user_master_id", kOther}}}));
    const float y = chat()->getScrollView()->getPositionY();
    chat()->setNotFriendAction();
    vantor::Node* banner = chat()->getChildByTag(ChatRoomScrollLayer::kBannerTag);
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->getLocalZOrder(), 11);
    EXPECT_FLOAT_EQ(chat()->getScrollView()->getPositionY(), y - 236);
    EXPECT_FALSE(talk->chatBar->isVisible());
    chat()->closeNotFriendAction();
    // The second call must change nothing; moving the list up by 236 again would leave it at y +
    // 236.
    chat()->closeNotFriendAction();
    EXPECT_FLOAT_EQ(chat()->getScrollView()->getPositionY(), y);

    // The room has to be in the talk list first, or its absence after leaving would prove nothing.
    list()->setScroll({talktest::room(kRoom, "2026-12-27 09:00:00")});
    chat()->setScroll(messages(1, 3), false);
    chat()->leaveChatRoom();
    advance(0.3f);
    // -1 stands for no open room.
    EXPECT_EQ(chat()->getTalkGroupId(), -1);
    EXPECT_TRUE(chat()->getRows().empty());
    EXPECT_EQ(list()->findRow(kRoom), nullptr);
    EXPECT_EQ(talk->getCurrentTab(), 2);
    EXPECT_FALSE(chat()->isVisible());
}

} // namespace
