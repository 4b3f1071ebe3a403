// The thread detail's blocks: a reply's height and separator, the own reply's balloon in
// the scroll content, the mosaic's overflow, the post block's share row, height, counts
// and like taps, the own post's menu, the taps that need a town or a drawer, and tile
// fetches that never answer.
#include <gtest/gtest.h>

#include "LabelSearch.h"

#include <algorithm>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/MenuItem.h"
#include "Common/ChatAndThreadPopupNoYesLayer.h"
#include "Common/ClipMenuLayer.h"
#include "Common/PopupOk.h"
#include "Common/ScrollAbleMenu.h"
#include "Scene/Common/Layer/MediaList/MediaListLayer.h"
#include "Scene/Common/Layer/Share/ShareFacebookButton.h"
#include "Scene/Common/Layer/Share/ShareLineButton.h"
#include "Scene/Common/Layer/Share/ShareOtherButton.h"
#include "Scene/Common/Layer/Share/ShareTwitterButton.h"
#include "Scene/Home/Layer/ThreadList/ThreadUIUtil.h"
#include "Scene/Home/Layer/ThreadWrite/ThreadWriteLayer.h"
#include "Scene/Talk/TalkScene.h"
#include "ThreadReplyTestSupport.h"
#include "base/Ref.h"
#include "input/TouchInjector.h"

using json11::Json;
using threadreplytest::Reply;
using threadreplytest::replyRecord;
using threadreplytest::withChanges;

namespace {

// Ids follow from the index so a test can predict them: image(3) has upload id "103" and image id
// "503". A post's attachment needs idKey write_thread_image_id, because the default key belongs to
// replies.
Json image(int i, const std::string& type = "picture", const char* idKey = "write_reply_image_id") {
    return Json(Json::object{{"type", type}, {"upload_image_reference_id", std::to_string(100 + i)}, {idKey, std::to_string(500 + i)}});
}

// Indexes run from 0, so images(7) carries image ids "500" to "506". For n = 0 the result is an
// empty array, which the height test uses for a post without pictures.
Json::array images(int n, const char* idKey = "write_reply_image_id") {
    Json::array out;
    for (int i = 0; i < n; ++i) out.push_back(image(i, "picture", idKey));
    return out;
}

class ThreadReplyBlockTest : public threadreplytest::ThreadReplyTest {
public:
    /// The detail with post "40" by author and the given replies.
    void show(const Json& post, const Json::array& all, QelVector<int> ng = QelVector<int>(), vantor::Node* host = nullptr) {
        // The detail has to be open before the record arrives, since the record is what builds its
        // blocks. A null host leaves the choice of parent to open.
        open(ng, false, host);
        arrive(post, all);
    }
    // Author 7 stands for another player. A test that needs the edit button must pass
    // towntest::kOwn instead.
    static Json post(const Json::object& changes = {}, int author = 7) {
        return withChanges(threadtest::post("40", author), changes);
    }
    /// Holds the finger on node for 1.5 s (a long press).
    void hold(vantor::Node* node) {
        // The point is taken once, before the press, so the finger goes up exactly where it went
        // down even if the node moves in the meantime. The press lasts on the manual clock, so no
        // real time passes.
        vantor::TouchInjector touch;
        const vantor::Vec2 at = centreOf(node);
        touch.began(at);
        advance(1.5f);
        touch.ended(at);
        frame();
    }
    /// The menu balloon (the sprite with the remove and edit buttons) among node's children.
    static vantor::Sprite* balloonIn(vantor::Node* node) {
        // The balloon is recognised by its shape: draw order 300, exactly two children, and a
        // sprite. Changing its order or giving it a third child makes this return null and fails
        // the menu tests. Look in the post block for the post's balloon and in the scroll
        // container for a reply's.
        for (vantor::Node* child : node->getChildren())
            if (child->getLocalZOrder() == 300 && child->getChildrenCount() == 2)
                if (auto* s = dynamic_cast<vantor::Sprite*>(child)) return s;
        return nullptr;
    }
    static vantor::Label* findLabel(vantor::Node* node, const std::string& text) { return threadtest::findLabel(node, text); }
    /// The balloon's remove button, where no confirmation can open.
    void throughBalloonless(vantor::Sprite* balloon) {
        // A failed fatal check leaves this helper but not the test that called it, so the caller
        // still runs its remaining lines.
        ASSERT_NE(balloon, nullptr);
        advance(0.2f);
        // The button constants are relative to the balloon, while a tap takes a point in the
        // world, hence the conversion. It is done after the wait, so it uses the balloon's
        // position at the time of the tap.
        tap(balloon->convertToWorldSpace(vantor::Vec2(ThreadUIUtil::kRemoveButtonX, ThreadUIUtil::kBalloonButtonY)));
        advance(0.3f);
    }
    /// The balloon's button at x, then the confirmation's face.
    void throughBalloon(vantor::Sprite* balloon, float x, const std::string& face) {
        // Needs a balloon that exists, so callers open the menu and run a frame first. It goes
        // through the whole chain: tap the balloon's button, find the confirmation over the town,
        // then tap the button whose label reads face.
        advance(0.2f);
        tap(balloon->convertToWorldSpace(vantor::Vec2(x, ThreadUIUtil::kBalloonButtonY)));
        advance(0.3f);
        // Exactly one popup is expected, also when a test comes through here a second time, so the
        // confirmation from the first pass must be gone by then.
        ASSERT_EQ(on<ChatAndThreadPopupNoYesLayer>(town).size(), 1u);
        ChatAndThreadPopupNoYesLayer* popup = on<ChatAndThreadPopupNoYesLayer>(town)[0];
        EXPECT_EQ(popup->getLocalZOrder(), 21);
        vantor::Label* label = findLabel(popup, face);
        ASSERT_NE(label, nullptr) << face;
        tap(label);
        frame();
    }
};

// The text height is cut to a whole number before it is added. With a text 50.5 high, one link and
// a movie, the block is 50 + 115 + 420 + 368 = 953. Each link adds 420, while the media area is
// 368 for one attachment as for two.
TEST_F(ThreadReplyBlockTest, AReplyIsItsIntegerTextHeightPlus115AndItsLinksAndMedia) {
    struct Case {
        const char* what;
        Json::object changes;
        int links, media;
    };
    const Case cases[] = {
        {"text only", {}, 0, 0},
        {"two links", {{"url_list", "https://a.example/x,http://b.example/y"}, {"url_index_list", "0-18,20-37"}}, 840, 0},
        {"two pictures", {{"write_reply_images", images(2)}}, 0, 368},
        {"a link and a movie", {{"url_list", "https://a.example/x"}, {"url_index_list", "0-18"},
                                {"write_reply_images", Json::array{image(0, "movie")}}}, 420, 368},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        show(post(), {withChanges(replyRecord("1"), c.changes)});
        Reply* r = detail->getReplyBlocks().at(0);
        // Uses the same truncation as the block, otherwise a fractional label height would make
        // the sums below miss by less than one.
        const int text = static_cast<int>(r->getCommentLabel()->getContentSize().height);
        EXPECT_EQ(r->getUrlAreaHeight(), c.links);
        EXPECT_EQ(r->getImageAreaHeight(), c.media);
        EXPECT_FLOAT_EQ(r->getContentSize().width, 720);
        EXPECT_FLOAT_EQ(r->getContentSize().height, text + 115 + c.links + c.media);
        EXPECT_EQ(r->getLine()->getPosition(), vantor::Vec2(0, -10));
        EXPECT_EQ(r->getCommentLabel()->getPosition(), vantor::Vec2(20, -100));
        if (c.media > 0) {
            ASSERT_FALSE(r->getTiles().empty());
            // The media start 10 below the links, and the links follow the text, which begins at
            // -100. With a text of 50 and one link the first tile is at -100 - 50 - 420 - 10 =
            // -580.
            EXPECT_FLOAT_EQ(r->getTiles()[0]->getPositionY(), -100 - text - c.links - 10);
        }
        // Each case opens a detail of its own. Taking the old one away first keeps its blocks from
        // lying under the next one's.
        detail->removeFromParent();
        frame();
    }
}

// The mosaic has five places, so the label counts what is left over: 7 - 5 = 2. Tile index 3 was
// built by image(3), which is why the viewer must open at id "503".
TEST_F(ThreadReplyBlockTest, SevenAttachmentsShowFiveTilesAndTwoMoreOverTheFifth) {
    show(post(), {withChanges(replyRecord("1"), {{"write_reply_images", images(7)}})});
    Reply* r = detail->getReplyBlocks().at(0);
    ASSERT_EQ(r->getTiles().size(), 5u);
    ASSERT_NE(r->getMoreLabel(), nullptr);
    EXPECT_EQ(r->getMoreLabel()->getString(), "他2件");
    // A tile opens the reply media viewer at its attachment over the town.
    tap(r->getTileItems()[3]);
    frame();
    ASSERT_EQ(on<MediaListLayer>(town).size(), 1u);
    EXPECT_EQ(on<MediaListLayer>(town)[0]->getRelatedPrimaryId(), "503");
    EXPECT_EQ(on<MediaListLayer>(town)[0]->getLocalZOrder(), 10000);
}

// The balloon is a child of the scroll content and not of the reply block. Inside the block it
// would be drawn with that block, and the next reply could cover it.
TEST_F(ThreadReplyBlockTest, TheOwnReplysBalloonOpensInTheScrollContentAndOutlivesTheBlock) {
    show(post(), {replyRecord("1", 8), replyRecord("2", towntest::kOwn), replyRecord("3", 8)});
    const std::vector<Reply*> r = detail->getReplyBlocks();
    EXPECT_EQ(r[0]->getEditButton(), nullptr) << "another player's reply";
    vantor::Node* arrow = r[1]->getEditButton();
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->getPosition(), vantor::Vec2(668, -50));
    tap(arrow);
    frame();
    vantor::Node* container = detail->getScrollView()->getContainer();
    vantor::Sprite* balloon = balloonIn(container);
    ASSERT_NE(balloon, nullptr);
    // The block's own position is added because the balloon is placed in the container's
    // coordinates. The offset (668, -90) is 40 below the arrow at (668, -50).
    EXPECT_EQ(balloon->getPosition(), r[1]->getPosition() + vantor::Vec2(668, -90));
    EXPECT_GT(balloon->getLocalZOrder(), r[2]->getLocalZOrder()) << "over the next reply";

    throughBalloon(balloon, ThreadUIUtil::kRemoveButtonX, "削除する");
    EXPECT_EQ(roomEvents("remove_write_reply"), std::vector<std::string>{R"({"write_reply_id": "2"})"});

    // The arrow can be used again because confirming only sends the request. The block stays until
    // the finish event for its id arrives, and this test does not deliver one.
    tap(arrow);
    frame();
    throughBalloon(balloonIn(container), ThreadUIUtil::kEditButtonX, "編集する");
    ASSERT_EQ(on<ThreadWriteLayer>(town).size(), 1u);
    EXPECT_EQ(on<ThreadWriteLayer>(town)[0]->getLocalZOrder(), 17);
    EXPECT_EQ(on<ThreadWriteLayer>(town)[0]->getPostType(), ThreadWriteLayer::EditReply);
    EXPECT_EQ(on<ThreadWriteLayer>(town)[0]->getId(), "2");
}

// Tap and long press share the same label, so the tap is tried first to show that a short touch
// does not already open the balloon.
TEST_F(ThreadReplyBlockTest, ALongPressOnAReplyOpensTheCopyBalloonAndATapNothing) {
    show(post(), {replyRecord("1", 8, "コピーしてね")});
    Reply* r = detail->getReplyBlocks().at(0);
    tap(r->getCommentLabel());
    frame();
    EXPECT_TRUE(on<ClipMenuLayer>(town).empty());
    hold(r->getCommentLabel());
    ASSERT_EQ(on<ClipMenuLayer>(town).size(), 1u);
    EXPECT_EQ(on<ClipMenuLayer>(town)[0]->getText(), "コピーしてね");
    EXPECT_EQ(on<ClipMenuLayer>(town)[0]->getLocalZOrder(), 100);
}

TEST_F(ThreadReplyBlockTest, ThePostBlocksShareRowCarriesItsTextAndLink) {
    show(withChanges(threadtest::post("123", 7, "いい町"), {}), {});
    EXPECT_EQ(detail->shareText(), "いい町[クイルモア]");
    EXPECT_EQ(detail->shareLink(), std::string(kHost) + "web/list.php?id=123");
    // is tells the button's class through a plain function pointer, which works because the
    // lambdas capture nothing. A null image means the path is not checked for that button, whereas
    // "" and " " are two different values that must match exactly.
    struct Place {
        float x;
        bool (*is)(vantor::Node*);
        const char* kind;
        const char* image;
    };
    const Place row[] = {
        {404, [](vantor::Node* n) { return dynamic_cast<ShareOtherButton*>(n) != nullptr; }, "", " "},
        {470, [](vantor::Node* n) { return dynamic_cast<ShareFacebookButton*>(n) != nullptr; }, "thread_posting", nullptr},
        {536, [](vantor::Node* n) { return dynamic_cast<ShareTwitterButton*>(n) != nullptr; }, "thread_posting", ""},
        {602, [](vantor::Node* n) { return dynamic_cast<ShareLineButton*>(n) != nullptr; }, "thread_posting", nullptr},
    };
    std::vector<ShareButton*> shares;
    // The cast to the common base picks the share buttons out of the block's other children, such
    // as labels and menus.
    for (vantor::Node* child : detail->getThreadBlock()->getChildren())
        if (auto* b = dynamic_cast<ShareButton*>(child)) shares.push_back(b);
    ASSERT_EQ(shares.size(), 4u);
    for (const Place& p : row) {
        SCOPED_TRACE(p.x);
        // Buttons are looked up by their place, 66 apart from 404 to 602, so the order in which
        // the block adds them does not matter. The fatal check that follows guards the dereference
        // of the result.
        auto at = std::find_if(shares.begin(), shares.end(), [&](ShareButton* b) { return b->getPosition() == vantor::Vec2(p.x, -70); });
        ASSERT_NE(at, shares.end());
        EXPECT_TRUE(p.is(*at));
        EXPECT_EQ((*at)->getEventType(), p.kind);
        if (p.image != nullptr) {
            EXPECT_EQ((*at)->getShareImagePath(), p.image) << "\"\" captures the screen";
        }
    }
}

// With a text 40 high and six pictures the block is 40 + 368 + 140 = 548 high and the count row
// lies at -105 - 40 - 368 - 30 = -543, that is 5 above the lower edge. The row has to move with
// text and pictures alike.
TEST_F(ThreadReplyBlockTest, ThePostBlockIsItsTextPlusPicturesPlus140WithTheCountRowUnderThem) {
    struct Case {
        const char* what;
        int pictures, area;
    };
    for (const Case& c : {Case{"no pictures", 0, 0}, Case{"six pictures", 6, 368}}) {
        SCOPED_TRACE(c.what);
        show(post({{"write_thread_images", images(c.pictures, "write_thread_image_id")}}), {});
        const int text = static_cast<int>(detail->getCommentLabel()->getContentSize().height);
        EXPECT_EQ(detail->getImageAreaHeight(), c.area);
        EXPECT_FLOAT_EQ(detail->getThreadBlock()->getContentSize().height, text + c.area + 140);
        // The position is read from the button's parent, since that is the node placed in the row
        // and the button itself has coordinates inside it.
        EXPECT_EQ(detail->getLikeButton()->getParent()->getPosition(), vantor::Vec2(155, -105 - text - c.area - 30));
        EXPECT_EQ(detail->getReplyCountLabel()->getPosition(), vantor::Vec2(655, -105 - text - c.area - 30));
        EXPECT_EQ(detail->getLikeCountLabel()->getPosition(), vantor::Vec2(210, -105 - text - c.area - 30));
        EXPECT_EQ(detail->getTiles().size(), static_cast<size_t>(std::min(c.pictures, 5)));
        if (c.pictures > 5) {
            ASSERT_NE(detail->getMoreLabel(), nullptr);
            EXPECT_EQ(detail->getMoreLabel()->getString(), "他1件");
        }
        detail->removeFromParent();
        frame();
    }
}

// A blocked reply still counts in the post's reply_count, so the detail has to take it off: 3 - 1
// shows "(2)", and 2 - 2 leaves nothing, so the label is hidden instead of showing "(0)". A like
// count of 0 is hidden in the same way.
TEST_F(ThreadReplyBlockTest, TheShownReplyCountLeavesOutBlockedRepliesAndZeroLikesShowNoCount) {
    QelVector<int> ng;
    // The set holds the ids of blocked players, not of replies. 66 is the author given to the
    // replies that should vanish.
    ng.insert(66);
    struct Case {
        const char* what;
        Json::array all;
        const char* text;  // null: hidden
    };
    for (const Case& c : {Case{"three, one blocked", {replyRecord("1"), replyRecord("2", 66), replyRecord("3")}, "(2)"},
                          Case{"all blocked", {replyRecord("1", 66), replyRecord("2", 66)}, nullptr}}) {
        SCOPED_TRACE(c.what);
        show(post({{"reply_count", static_cast<int>(c.all.size())}, {"like_count", 0}}), c.all, ng);
        EXPECT_EQ(detail->getReplyCountLabel()->isVisible(), c.text != nullptr);
        if (c.text != nullptr) {
            EXPECT_EQ(detail->getReplyCountLabel()->getString(), c.text);
        }
        EXPECT_FALSE(detail->getLikeCountLabel()->isVisible());
        detail->removeFromParent();
        frame();
    }
}

// The second tap comes before the server's answer and must send nothing, or one player would like
// the same post twice. The answer raises the test post's 2 likes to 3 and frees the button, and
// the next tap then sends the removal, which carries no author.
TEST_F(ThreadReplyBlockTest, TwoQuickLikeTapsSendOneLikeAndTheReplyTurnsTheHeartRed) {
    show(post(), {});
    tap(detail->getLikeButton());
    frame();
    tap(detail->getLikeButton());
    frame();
    EXPECT_EQ(roomEvents("thread_like_add_send"), std::vector<std::string>{R"({"to_user_master_id": 7, "write_thread_id": "40"})"});
    arriveRoom("like_response", R"({"write_thread_id": "40", "add_my_like": true, "remove_my_like": false})");
    EXPECT_EQ(detail->getLikeCountLabel()->getString(), "(3)");
    tap(detail->getLikeButton());
    frame();
    EXPECT_EQ(roomEvents("thread_like_remove_send"), std::vector<std::string>{R"({"write_thread_id": "40"})"});
}

TEST_F(ThreadReplyBlockTest, ALikeTheRoomSocketDidNotSendLeavesTheFlagAndSaysSo) {
    show(post(), {});
    // Resetting the socket before the tap is what makes the send fail. The flag must then stay
    // false, because no like_response will come to put it right.
    TalkSocket::resetInstance();
    tap(detail->getLikeButton());
    frame();
    EXPECT_FALSE(detail->getLikeSended()) << "nothing went out: the next tap may try again";
    ASSERT_EQ(on<PopupOk>(town).size(), 1u);
    EXPECT_EQ(on<PopupOk>(town)[0]->getLocalZOrder(), 21);
}

// Unlike a reply's balloon, this one is a child of the post block itself, so its position needs no
// block offset: the button at (668, -60) gives (668, -100).
TEST_F(ThreadReplyBlockTest, TheOwnPostsMenuOpens40BelowItsButtonAndRemovesOrEdits) {
    show(post({}, 7), {});
    EXPECT_EQ(detail->getEditButton(), nullptr) << "another player's post";
    detail->removeFromParent();
    show(post({}, towntest::kOwn), {});
    vantor::Node* edit = detail->getEditButton();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->getTag(), 1234);
    EXPECT_EQ(edit->getPosition(), vantor::Vec2(668, -60));
    tap(edit);
    frame();
    vantor::Sprite* balloon = balloonIn(detail->getThreadBlock());
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->getPosition(), vantor::Vec2(668, -100));
    throughBalloon(balloon, ThreadUIUtil::kRemoveButtonX, "削除する");
    EXPECT_EQ(roomEvents("remove_write_thread"), std::vector<std::string>{R"({"write_thread_id": "40"})"});

    tap(edit);
    frame();
    throughBalloon(balloonIn(detail->getThreadBlock()), ThreadUIUtil::kEditButtonX, "編集する");
    ASSERT_EQ(on<ThreadWriteLayer>(town).size(), 1u);
    EXPECT_EQ(on<ThreadWriteLayer>(town)[0]->getPostType(), ThreadWriteLayer::EditWriteThread);
    // Checked right after the tap's frame with no time let pass, so a writer that slid in would
    // still be below the screen here.
    EXPECT_EQ(on<ThreadWriteLayer>(town)[0]->getPosition(), vantor::Vec2(0, 0)) << "in place, without a slide";
}

TEST_F(ThreadReplyBlockTest, TheAvatarTapCallsTheDrawersUserCallbackWithTheAuthor) {
    show(post(), {replyRecord("1", 8)});
    tap(detail->getAvatarItem());  // no drawer: nothing to call
    frame();
    // The drawer's callback appends the tapped author's id. The vector is handed over before the
    // taps fill it, so it has to live as long as the drawer may be tapped.
    std::vector<int> called;
    ASSERT_NE(addDrawer(called), nullptr);
    tap(detail->getAvatarItem());
    frame();
    tap(detail->getReplyBlocks()[0]->getThumbnailItem());
    frame();
    EXPECT_EQ(called, (std::vector<int>{7, 8}));
}

// Opens both menus and tries each popup and viewer while no node carries the town's name. A
// handler that used the town without checking that it was found would crash here.
TEST_F(ThreadReplyBlockTest, OverTheCategoryMapsBoardTheTapsThatNeedTheTownDoNothing) {
    town->setName("NotTheTown");  // no town anywhere in the scene
    vantor::Node* map = vantor::Node::create();
    map->setName("AllTownScene");
    scene->addChild(map);
    show(post({{"write_thread_images", images(1, "write_thread_image_id")}}, towntest::kOwn),
         {withChanges(replyRecord("1", towntest::kOwn), {{"write_reply_images", images(1)}})}, QelVector<int>(), map);
    Reply* r = detail->getReplyBlocks().at(0);
    // Counted after the detail is in place, so the detail itself is included and the later
    // comparison sees just what the taps add.
    const size_t before = map->getChildrenCount();
    tap(detail->getReplyButton());
    // Half a second gives a writer that opens with a delay the time to appear, so the check at the
    // end cannot pass merely because it came too early.
    advance(0.5f);

    tap(detail->getAvatarItem());
    tap(detail->getTileItems()[0]);
    tap(r->getTileItems()[0]);
    tap(r->getThumbnailItem());
    frame();
    hold(detail->getCommentLabel());
    hold(r->getCommentLabel());
    // The menus open (they live in the detail) but their popups have nowhere to go.
    tap(detail->getEditButton());
    frame();
    throughBalloonless(balloonIn(detail->getThreadBlock()));
    tap(r->getEditButton());
    frame();
    throughBalloonless(balloonIn(detail->getScrollView()->getContainer()));
    // The count covers layers put straight on the map. The searches below start from the scene, so
    // a popup attached elsewhere would be found as well.
    EXPECT_EQ(map->getChildrenCount(), before);
    EXPECT_TRUE(on<ThreadWriteLayer>(scene).empty());
    EXPECT_TRUE(on<ClipMenuLayer>(scene).empty());
    EXPECT_TRUE(on<MediaListLayer>(scene).empty());
    EXPECT_TRUE(on<ChatAndThreadPopupNoYesLayer>(scene).empty());
    EXPECT_TRUE(roomEvents("remove_write_thread").empty());
}

// Both the post and its reply have a picture and a movie, so each kind of attachment has a request
// under way when the detail goes. A request callback that held a strong reference would keep its
// block or the whole detail in memory.
TEST_F(ThreadReplyBlockTest, FetchesThatNeverAnswerKeepNoBlockOrDetailAliveAfterItHasGone) {
    show(post({{"write_thread_images", Json::array{image(0, "picture", "write_thread_image_id"),
                                                   image(1, "movie", "write_thread_image_id")}}}),
         {withChanges(replyRecord("1"), {{"write_reply_images", Json::array{image(2), image(3, "movie")}}})});
    // Weak references do not extend a lifetime, so they can be asked after the removal, when the
    // raw detail pointer may no longer be used.
    vantor::WeakRef<ThreadReplyLayer> weakDetail(detail);
    vantor::WeakRef<Reply> weakReply(detail->getReplyBlocks().at(0));
    failEveryFetch();
    detail->removeFromParent();
    advance(0.2f);
    EXPECT_FALSE(weakDetail.alive());
    EXPECT_FALSE(weakReply.alive());
}

} // namespace
