// The post block: its height with and without links and media, the tile mosaic for 0 to 12
// attachments, the counters, where each tap target leads, the like taps that send once, the
// hosts that may be missing, and a tile fetch that never answers.
#include <gtest/gtest.h>

#include "LabelSearch.h"

#include <algorithm>

#include <string>
#include <vector>

#include "Scene/Common/Layer/Share/ShareFacebookButton.h"
#include "Scene/Common/Layer/Share/ShareLineButton.h"
#include "Scene/Common/Layer/Share/ShareTwitterButton.h"
#include "2d/Label.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "Common/ChatAndThreadPopupNoYesLayer.h"
#include "Common/ClipMenuLayer.h"
#include "Common/PopupOk.h"
#include "Common/ScrollAbleMenu.h"
#include "Common/WebViewLoadLayer.h"
#include "Scene/Common/Layer/MediaList/MediaListLayer.h"
#include "Scene/Home/Layer/ThreadList/ThreadListLayer.h"
#include "Scene/Home/Layer/ThreadList/ThreadScrollLayer.h"
#include "Scene/Home/Layer/ThreadList/ThreadUIUtil.h"
#include "Scene/Home/Layer/ThreadReply/ThreadReplyLayer.h"
#include "Scene/Home/Layer/ThreadWrite/ThreadWriteLayer.h"
#include "Scene/Talk/TalkScene.h"
#include "ThreadTestSupport.h"
#include "base/Ref.h"
#include "input/TouchInjector.h"
#include "ui/Button.h"

using json11::Json;
using threadtest::ThreadTest;
using Block = ThreadScrollLayer::CommentBlockSprite;

namespace {

// Both ids derive from i, which lets a test tell which attachment was opened: image(1) carries the
// reference id "101" and the image id "501".
Json image(int i, const std::string& type = "picture") {
    return Json(Json::object{{"type", type},
                             {"upload_image_reference_id", std::to_string(100 + i)},
                             {"write_thread_image_id", std::to_string(500 + i)}});
}

// A Json value cannot be edited in place, so the default post is copied into an object, the given
// keys are overwritten and the result is wrapped again. Keys not named in changes keep the
// defaults of threadtest::post.
Json postWith(const Json::object& changes, const std::string& id = "40", int user = 7) {
    Json::object p = threadtest::post(id, user).object_items();
    for (const auto& [k, v] : changes) p[k] = v;
    return Json(p);
}

// Ids run from image(0) to image(n - 1). With n = 0 the result is an empty array, not null, so the
// key is still present in the post.
Json images(int n, const std::string& type = "picture") {
    Json::array out;
    for (int i = 0; i < n; ++i) out.push_back(image(i, type));
    return Json(out);
}

using classestest::childrenOf;

// Tests get a block in one of two ways. show() puts it in a real panel inside the town, which the
// taps that open screens need; alone() is enough for layout, counters and share texts. Only show()
// sets panel, so reveal() must not be called after alone().
class ThreadCommentBlockTest : public ThreadTest {
public:
    void SetUp() override {
        ThreadTest::SetUp();
        town = makeTown();
    }
    /// The board panel in the town with one post shown; its block.
    Block* show(const Json& post) {
        panel = ThreadListLayer::create(11, "広場");
        town->addChild(panel, 7);
        frame();
        // The post is handed straight to the list, without a socket reply or its delay, so the
        // block can be read in the next statement. front() relies on the array holding one post.
        panel->getThreadScrollLayer()->setScroll(Json(Json::array{post}), "");
        return panel->getThreadScrollLayer()->getBlocks().front();
    }
    /// A block alone (no list, no panel, no town).
    Block* alone(const Json& post) {
        Block* block = Block::create();
        scene->addChild(block);
        // The block's children lie at negative y, so its origin is its top edge. Placing it high
        // leaves the content room to hang downwards.
        block->setPosition(0, 1200);
        // The empty vector at the end is the list of blocked players, so nobody's replies are left
        // out of the count here.
        block->setBlock(post, [](vantor::Ref*) {}, nullptr, false, QelVector<int>());
        return block;
    }
    std::vector<std::string> roomEvents(const std::string& event) const { return payloads(roomClient(), event); }
    template <class T>
    std::vector<T*> onTown() const {
        return childrenOf<T>(town);
    }
    /// Scrolls the list so that node's centre is in the middle of the view.
    void reveal(vantor::Node* node) {
        vantor::ScrollView* view = panel->getThreadScrollLayer()->getScrollView();
        const float middle = view->convertToWorldSpace(vantor::Vec2(0, view->getViewSize().height / 2)).y;
        const vantor::Vec2 offset = view->getContentOffset();
        // The distance between the view's middle and the node's centre is added to the offset.
        // With the middle at world y 700 and the node at 400, the offset grows by 300 and the
        // content moves up by as much; x stays as it was.
        view->setContentOffset(vantor::Vec2(offset.x, offset.y + middle - centreOf(node).y));
        frame();
    }
    // The frame after the tap lets whatever the tap started take effect before the test looks at
    // it.
    void tapItem(vantor::Node* item) {
        tap(item);
        frame();
    }

    static vantor::Label* findLabel(vantor::Node* node, const std::string& text) { return threadtest::findLabel(node, text); }

    vantor::Node* town = nullptr;
    // Null until show() has run.
    ThreadListLayer* panel = nullptr;
};

TEST_F(ThreadCommentBlockTest, HeightIsTheCommentPlus147AndGrowsBy420ARangeAnd368ForMedia) {
    Block* plain = alone(threadtest::post("1"));
    // The comment's height is measured rather than written down, so the test does not depend on
    // font metrics. The rich block below uses the same default text, which is why this value
    // serves for it too.
    const float comment = plain->getCommentLabel()->getContentSize().height;
    EXPECT_FLOAT_EQ(plain->getContentSize().width, 720);
    EXPECT_FLOAT_EQ(plain->getContentSize().height, comment + 147);

    // The ranges are first and last character, both counted: the 19 characters of the first URL
    // are 0-18, and the 18 of the second are 20-37 after one separator. Two ranges give 2 * 420 =
    // 840.
    Block* rich = alone(postWith({{"url_list", "https://a.example/x,http://b.example/y"},
                                  {"url_index_list", "0-18,20-37"},
                                  {"write_thread_images", images(2)}}));
    EXPECT_EQ(rich->getUrlAreaHeight(), 840);
    EXPECT_EQ(rich->getImageAreaHeight(), 368);
    EXPECT_EQ(rich->getLinkCardImages().size(), 2);
    EXPECT_FLOAT_EQ(rich->getContentSize().height, comment + 147 + 840 + 368);
    // The tiles begin 10 below the link area; the like row 30 below the media area.
    ASSERT_EQ(rich->getTiles().size(), 2u);
    // The comment's height loses its fraction before it is subtracted. A height of 40.5 would give
    // -110 - 40 - 840 - 10 = -1000.
    EXPECT_FLOAT_EQ(rich->getTiles()[0]->getPositionY(), -110 - static_cast<int>(comment) - 840 - 10);
    // The position belongs to the button's parent, not to the button. Here the whole sum is
    // truncated: a comment of 40.5 gives -1358.5, which becomes -1358, and 30 less is -1388.
    EXPECT_EQ(rich->getLikeButton()->getParent()->getPositionY(),
              static_cast<int>(-110 - comment - 840 - 368) - 30);
    // A range counted without a URL, or URLs without ranges: cards per URL, area per range.
    Block* odd = alone(postWith({{"url_list", ""}, {"url_index_list", "0-3"}}));
    EXPECT_EQ(odd->getUrlAreaHeight(), 0) << "no url_list, no links at all";
}

TEST_F(ThreadCommentBlockTest, TheMosaicShowsAtMostFiveTilesAndCountsTheRestOverTheFifth) {
    // Positions are relative to the top left of the media area, with y going negative downwards.
    struct Box {
        float x, y, w, h;
    };
    // The index is the number of tiles, 0 to 5. Columns are 6 apart (356 + 6 = 362, 236 + 6 = 242)
    // and rows 5 apart (170 + 5 = 175). Only the row of three fills the full width exactly: 484 +
    // 236 = 720.
    const std::vector<std::vector<Box>> layouts = {
        {},
        {{0, 0, 720, 348}},
        {{0, 0, 356, 348}, {362, 0, 356, 348}},
        {{0, 0, 356, 348}, {362, 0, 356, 170}, {362, -175, 356, 170}},
        {{0, 0, 356, 170}, {362, 0, 356, 170}, {0, -175, 356, 170}, {362, -175, 356, 170}},
        {{0, 0, 356, 170}, {362, 0, 356, 170}, {0, -175, 236, 170}, {242, -175, 236, 170}, {484, -175, 236, 170}},
    };
    for (int n = 0; n <= 12; ++n) {
        SCOPED_TRACE(n);
        Block* block = alone(postWith({{"write_thread_images", images(n)}}));
        // Counts above five share the last layout: 12 attachments are still checked against five
        // boxes.
        const std::vector<Box>& boxes = layouts[static_cast<size_t>(std::min(n, 5))];
        // This has to be fatal, because the loop below indexes the tiles by the boxes' count.
        ASSERT_EQ(block->getTiles().size(), boxes.size());
        // These posts have no links, so no link area enters the sum. As in the height test, the
        // fraction of the label's height is dropped first.
        const float top = -110 - static_cast<float>(static_cast<int>(block->getCommentLabel()->getContentSize().height)) - 10;
        for (size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_FLOAT_EQ(block->getTiles()[i]->getPositionX(), boxes[i].x) << i;
            EXPECT_FLOAT_EQ(block->getTiles()[i]->getPositionY(), top + boxes[i].y) << i;
            EXPECT_EQ(block->getTileItems()[i]->getContentSize(), vantor::Size(boxes[i].w, boxes[i].h)) << i;
        }
        // The area is 368 high for one row as for two, so its height depends only on whether there
        // is an attachment at all.
        EXPECT_EQ(block->getImageAreaHeight(), n > 0 ? 368 : 0);
        // Six attachments are the first count with a remainder: the label then reads 1, and for
        // twelve it reads 7.
        if (n > 5) {
            ASSERT_NE(block->getMoreLabel(), nullptr);
            EXPECT_EQ(block->getMoreLabel()->getString(), "他" + std::to_string(n - 5) + "件");
            // This is the centre of the fifth tile: 484 + 236 / 2 = 602 across, and 175 + 170 / 2
            // = 260 below the top.
            EXPECT_EQ(block->getMoreLabel()->getPosition(), vantor::Vec2(484 + 118, top - 175 - 85));
        } else {
            EXPECT_EQ(block->getMoreLabel(), nullptr);
        }
    }
}

TEST_F(ThreadCommentBlockTest, CountersHideAtZeroAndRepliesFromBlockedPlayersAreNotCounted) {
    struct Case {
        const char* what;
        int replies;
        Json replyUsers;
        QelVector<int> blocked;
        int likes;
        const char* replyText;  // nullptr: hidden
        const char* likeText;
    };
    QelVector<int> twoBlocked;
    twoBlocked.push_back(8);
    twoBlocked.push_back(9);
    // The keys number the replies and the values name their writers, so player 8 wrote two of the
    // three. Blocking 8 and 9 therefore takes away all three replies, not two.
    const Json three = Json(Json::object{{"0", 8}, {"1", 9}, {"2", 8}});
    // Whether the reply label shows depends on the raw reply_count, not on what is left: three
    // replies, all blocked, still show "(0)". In the last case the second reply has no writer
    // entry and reads as player 0, who is not blocked, so 2 - 1 = 1 remains.
    const Case cases[] = {
        {"nothing", 0, Json::object{}, QelVector<int>(), 0, nullptr, nullptr},
        {"replies and likes", 3, three, QelVector<int>(), 5, "(3)", "(5)"},
        {"every replier blocked", 3, three, twoBlocked, 1, "(0)", "(1)"},
        {"a missing replier reads as 0", 2, Json::object{{"0", 9}}, twoBlocked, 0, "(1)", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The block is built by hand because alone() passes an empty blocked list.
        Block* block = Block::create();
        scene->addChild(block);
        block->setBlock(postWith({{"reply_count", c.replies}, {"reply_user_master_ids", c.replyUsers}, {"like_count", c.likes}}),
                        [](vantor::Ref*) {}, nullptr, false, c.blocked);
        EXPECT_EQ(block->getReplyCountLabel()->isVisible(), c.replyText != nullptr);
        // The text is compared only for a visible label; building a string from the null pointer
        // that stands for "hidden" would be undefined.
        if (c.replyText) {
            EXPECT_EQ(block->getReplyCountLabel()->getString(), c.replyText);
        }
        EXPECT_EQ(block->getLikeCountLabel()->isVisible(), c.likeText != nullptr);
        if (c.likeText) {
            EXPECT_EQ(block->getLikeCountLabel()->getString(), c.likeText);
        }
    }
}

TEST_F(ThreadCommentBlockTest, EachTapTargetLeadsWhereItShould) {
    const Json post = postWith({{"url_list", "https://a.example/x"}, {"url_index_list", "0-18"},
                                {"write_thread_images", Json::array{image(0), image(1, "movie")}}});
    Block* block = show(post);
    ASSERT_FALSE(panel->existThreadReplyLayer());

    // The second tile is the movie, image(1), hence the id "501" below.
    tapItem(block->getTileItems()[1]);
    ASSERT_EQ(onTown<MediaListLayer>().size(), 1u);
    EXPECT_EQ(onTown<MediaListLayer>()[0]->getRelatedPrimaryId(), "501");
    EXPECT_EQ(onTown<MediaListLayer>()[0]->getLocalZOrder(), 10000);
    // The media list lies at z 10000 above the board, so it is taken away before the next target
    // is tapped.
    onTown<MediaListLayer>()[0]->removeFromParent();

    tapItem(block->getLinkCardMenus()[0]->getChildren()[0]);
    ASSERT_EQ(onTown<WebViewLoadLayer>().size(), 1u);
    EXPECT_EQ(onTown<WebViewLoadLayer>()[0]->getLocalZOrder(), 1000001);
    onTown<WebViewLoadLayer>()[0]->removeFromParent();

    // The long press on the comment: the copy balloon with the comment.
    vantor::TouchInjector touch;
    const vantor::Vec2 on = centreOf(block->getCommentLabel());
    touch.began(on);
    // The finger stays down while the clock runs. Without this pause the gesture would be a plain
    // tap, which opens the detail as the last opener below shows.
    advance(1.5f);
    touch.ended(on);
    frame();
    EXPECT_EQ(onTown<ClipMenuLayer>().size(), 1u);
    EXPECT_FALSE(panel->existThreadReplyLayer()) << "a long press opens no detail";
    for (auto* clip : onTown<ClipMenuLayer>()) clip->removeFromParent();

    // The reply button opens the detail with its writer; a second tap while it is open does nothing.
    struct Opener {
        const char* what;
        vantor::Node* item;
        bool openReply;
    };
    for (const Opener& o : {Opener{"reply button", block->getReplyButton(), true},
                            Opener{"header", block->getHeaderTapItem(), false},
                            Opener{"comment", block->getCommentTapItem(), false}}) {
        SCOPED_TRACE(o.what);
        // With a link card and media the block is at least 147 + 420 + 368 = 935 high plus its
        // comment, so a target may lie outside the view until it is scrolled there.
        reveal(o.item);
        tapItem(o.item);
        ASSERT_TRUE(panel->existThreadReplyLayer());
        auto* detail = dynamic_cast<ThreadReplyLayer*>(panel->getChildByTag(ThreadListLayer::TAG_REPLY));
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(detail->getThreadId(), "40");
        // The detail is removed so that the next opener starts without one; otherwise the
        // existThreadReplyLayer() check would pass on the old detail.
        panel->removeChildByTag(ThreadListLayer::TAG_REPLY);
        frame();
    }
}

TEST_F(ThreadCommentBlockTest, TheThumbnailCallsTheDrawersUserCallbackWithTheAuthor) {
    Block* block = show(threadtest::post("40", 7));
    // Nothing records this tap, so the step passes as long as it returns without crashing. The
    // single 7 at the end comes from the second tap.
    tapItem(block->getThumbnailItem());  // no drawer yet: nothing to call
    std::vector<int> called;
    ASSERT_NE(addDrawer(called), nullptr);
    tapItem(block->getThumbnailItem());
    EXPECT_EQ(called, std::vector<int>{7});
}

TEST_F(ThreadCommentBlockTest, TwoQuickTapsOnTheGreyHeartSendOneLikeAndTheReplyTurnsItRed) {
    Block* block = show(threadtest::post("40", 7));
    tapItem(block->getLikeButton());
    // No reply has come in between, so the heart is still grey. The flag set by the first send is
    // what keeps this tap from sending again.
    tapItem(block->getLikeButton());
    ASSERT_EQ(roomEvents("thread_like_add_send").size(), 1u);
    EXPECT_EQ(roomEvents("thread_like_add_send")[0], R"({"to_user_master_id": 7, "write_thread_id": "40"})");
    EXPECT_TRUE(block->_like_sended);
    // The default post starts with two likes. Sending changes the flag but not the count, which
    // reaches 3 when like_response arrives.
    EXPECT_EQ(block->_like_count, 2) << "the count waits for the reply";
    sio->fireEvent(roomClient(), "like_response", R"({"write_thread_id": "40", "add_my_like": true, "remove_my_like": false})");
    frame();
    EXPECT_EQ(block->_like_count, 3);
    EXPECT_EQ(block->getLikeCountLabel()->getString(), "(3)");
    auto* face = dynamic_cast<vantor::Sprite*>(block->getLikeButton()->getNormalImage());
    ASSERT_NE(face, nullptr);
    // Textures are compared as pointers, which works because sprites made from the same image file
    // share one texture.
    EXPECT_EQ(face->getTexture(), vantor::Sprite::create("init/Thread/bt_iine.png")->getTexture());
    EXPECT_NE(face->getTexture(), vantor::Sprite::create("init/Thread/bt_iine_gray.png")->getTexture());
    // Now the red heart removes the like, once.
    tapItem(block->getLikeButton());
    tapItem(block->getLikeButton());
    ASSERT_EQ(roomEvents("thread_like_remove_send").size(), 1u);
    EXPECT_EQ(roomEvents("thread_like_remove_send")[0], R"({"write_thread_id": "40"})");
    // No reply to the removal was fired, so the flag falls with the send itself. That is also why
    // the second tap on the still red heart sent nothing.
    EXPECT_FALSE(block->_like_sended);
}

TEST_F(ThreadCommentBlockTest, ALikeTheSocketDidNotSendLeavesTheFlagAndSaysSo) {
    Block* block = show(threadtest::post("40", 7));
    // Dropping the socket after the block is on screen makes the send fail at the moment of the
    // tap.
    TalkSocket::resetInstance();
    tapItem(block->getLikeButton());
    // If the flag were set although nothing was sent, later taps would be taken for repeats and
    // the player could not try again.
    EXPECT_FALSE(block->_like_sended) << "nothing went out";
    ASSERT_EQ(onTown<PopupOk>().size(), 1u);
    EXPECT_EQ(onTown<PopupOk>()[0]->getLocalZOrder(), 21);
}

TEST_F(ThreadCommentBlockTest, OnlyTheOwnPostHasTheEditArrowWhoseBalloonRemovesAndEdits) {
    EXPECT_EQ(alone(threadtest::post("41", 7))->getEditButton(), nullptr);
    Block* block = show(threadtest::post("40", towntest::kOwn));
    vantor::Node* arrow = block->getEditButton();
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->getPosition(), vantor::Vec2(668, -70));
    EXPECT_EQ(arrow->getLocalZOrder(), 100);

    // Taps the arrow, finds the balloon it opens and presses the button at x in the balloon's own
    // coordinates. The balloon carries no name, so it is recognised among the block's sprites by z
    // 300 and its two children.
    auto balloonButton = [&](float x) {
        tap(centreOf(arrow));
        frame();
        vantor::Sprite* balloon = nullptr;
        for (auto* s : childrenOf<vantor::Sprite>(block))
            if (s->getLocalZOrder() == 300 && s->getChildrenCount() == 2) balloon = s;
        // A fatal check inside a lambda leaves only the lambda; the test itself goes on with the
        // next step.
        ASSERT_NE(balloon, nullptr);
        EXPECT_EQ(balloon->getPosition(), vantor::Vec2(668, -110));
        // The clock moves on before and after the press, so the balloon has time to open and then
        // to react.
        advance(0.2f);
        tap(balloon->convertToWorldSpace(vantor::Vec2(x, ThreadUIUtil::kBalloonButtonY)));
        advance(0.3f);
    };
    // Answers the confirmation by its button text. Exactly one popup must be open, which also
    // shows that the popup of the previous round has gone.
    auto answer = [&](const std::string& face) {
        ASSERT_EQ(onTown<ChatAndThreadPopupNoYesLayer>().size(), 1u);
        ChatAndThreadPopupNoYesLayer* popup = onTown<ChatAndThreadPopupNoYesLayer>()[0];
        EXPECT_EQ(popup->getLocalZOrder(), 21);
        vantor::Label* label = findLabel(popup, face);
        ASSERT_NE(label, nullptr) << face;
        tap(label);
        frame();
    };

    balloonButton(ThreadUIUtil::kRemoveButtonX);
    answer("キャンセル");
    EXPECT_TRUE(roomEvents("remove_write_thread").empty());
    balloonButton(ThreadUIUtil::kRemoveButtonX);
    answer("削除する");
    // The whole list is compared, so the cancelled round must have sent nothing and the confirmed
    // one exactly one message. No removal result is fired, so the block stays and can still be
    // edited below.
    EXPECT_EQ(roomEvents("remove_write_thread"), std::vector<std::string>{R"({"write_thread_id": "40"})"});

    balloonButton(ThreadUIUtil::kEditButtonX);
    answer("編集する");
    ASSERT_EQ(onTown<ThreadWriteLayer>().size(), 1u);
    EXPECT_EQ(onTown<ThreadWriteLayer>()[0]->getLocalZOrder(), 17);
    EXPECT_EQ(onTown<ThreadWriteLayer>()[0]->getPostType(), ThreadWriteLayer::EditWriteThread);
    EXPECT_EQ(onTown<ThreadWriteLayer>()[0]->getId(), "40");
}

TEST_F(ThreadCommentBlockTest, WithoutATownTheTapsThatOpenScreensDoNothing) {
    // The blocks find the town by its name, so renaming the node hides it although it is still the
    // panel's parent.
    town->setName("NotTheTown");
    Block* block = show(postWith({{"url_list", "https://a.example/x"}, {"url_index_list", "0-18"},
                                  {"write_thread_images", images(1)}}, "40", towntest::kOwn));
    // The count is taken after show(), so it already includes the panel.
    const size_t before = town->getChildrenCount();
    tapItem(block->getTileItems()[0]);
    tapItem(block->getLinkCardMenus()[0]->getChildren()[0]);
    EXPECT_EQ(town->getChildrenCount(), before);
    // The scene is searched as well, so a layer attached somewhere other than the town would not
    // go unnoticed.
    EXPECT_TRUE(childrenOf<MediaListLayer>(scene).empty());
    EXPECT_TRUE(childrenOf<WebViewLoadLayer>(scene).empty());
}

TEST_F(ThreadCommentBlockTest, AFetchThatNeverAnswersKeepsNoBlockAliveAfterItsListHasGone) {
    Block* block = show(postWith({{"write_thread_images", images(2)}}));
    // The weak references watch the objects without keeping them alive; a strong one here would
    // defeat the test. After the panel is removed, the raw block pointer must not be used.
    vantor::WeakRef<Block> weak(block);
    vantor::WeakRef<ThreadScrollLayer> list(panel->getThreadScrollLayer());
    // Every fetch fails as it comes: the fetcher never calls the block back.
    failEveryFetch();
    panel->removeFromParent();
    advance(0.2f);
    EXPECT_FALSE(weak.alive());
    EXPECT_FALSE(list.alive());
}

TEST_F(ThreadCommentBlockTest, APictureThatArrivesLaysTheBlockOutAndAMovieGetsItsPlayMark) {
    Block* block = show(postWith({{"write_thread_images", Json::array{image(0), image(1, "movie")}}}));
    // The fetches queue one after another (thumbnails first): answer each as it comes.
    std::vector<bool> answered;
    // Each round answers the requests not yet answered, then runs a frame in which the next ones
    // can be issued. Twenty rounds are the upper bound; a round without new requests changes
    // nothing.
    for (int round = 0; round < 20; ++round) {
        // Growing the vector keeps the earlier marks, so no request is answered twice.
        answered.resize(http->count(), false);
        for (size_t i = 0; i < http->count(); ++i) {
            const std::string& url = http->call(i).url;
            if (answered[i]) continue;
            answered[i] = true;
            // Two kinds of request arrive: link lookups get an empty object, and the others get a
            // 40 x 30 picture.
            http->succeed(i, url.find("get_url_info") != std::string::npos ? "{}" : pngBytes(40, 30));
        }
        frame();
    }
    ASSERT_EQ(block->getTiles().size(), 2u);
    EXPECT_EQ(block->getTiles()[0]->getChildrenCount(), 0u);
    ASSERT_EQ(block->getTiles()[1]->getChildrenCount(), 1u) << "the play mark on the movie";
    vantor::Node* play = block->getTiles()[1]->getChildren()[0];
    // The mark is a child of the scaled tile and inherits its scale, so its own scale has to undo
    // it. On a tile scaled by 8 the mark needs 1.5 / 8 = 0.1875 to appear at 1.5.
    EXPECT_FLOAT_EQ(play->getScaleX() * block->getTiles()[1]->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(play->getScaleY() * block->getTiles()[1]->getScaleY(), 1.5f);
}

TEST_F(ThreadCommentBlockTest, TheShareTextAndLinkCarryTheCommentAndTheId) {
    Block* block = alone(threadtest::post("123", 7, "いい町"));
    EXPECT_EQ(block->shareText(), "いい町[クイルモア]");
    EXPECT_EQ(block->shareLink(), std::string(kHost) + "web/list.php?id=123");
    // The share row: Facebook, Twitter and LINE at y -70, each for the post's kind.
    struct Place {
        float x;
        bool (*is)(vantor::Node*);
    };
    const Place row[] = {{470, [](vantor::Node* n) { return dynamic_cast<ShareFacebookButton*>(n) != nullptr; }},
                         {536, [](vantor::Node* n) { return dynamic_cast<ShareTwitterButton*>(n) != nullptr; }},
                         {602, [](vantor::Node* n) { return dynamic_cast<ShareLineButton*>(n) != nullptr; }}};
    std::vector<ShareButton*> shares;
    for (vantor::Node* child : block->getChildren())
        if (auto* b = dynamic_cast<ShareButton*>(child)) shares.push_back(b);
    ASSERT_EQ(shares.size(), 3u);
    for (const Place& p : row) {
        SCOPED_TRACE(p.x);
        // Buttons are looked up by position, so the order in which the block added them does not
        // matter. Comparing floats for equality works here because the positions are whole
        // numbers.
        auto at = std::find_if(shares.begin(), shares.end(), [&](ShareButton* b) { return b->getPosition() == vantor::Vec2(p.x, -70); });
        ASSERT_NE(at, shares.end());
        EXPECT_TRUE(p.is(*at));
        EXPECT_EQ((*at)->getEventType(), "thread_posting");
    }
}

} // namespace
