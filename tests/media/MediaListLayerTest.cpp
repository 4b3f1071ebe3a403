// The media viewer: the item value and the id cursor, what each creator asks the server,
// local lists, the counter and the bars, the buttons' tap rule, the replies it refuses to
// read from, and the gallery save with the gallery answering from its own thread.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>

#include "MediaTestSupport.h"
#include "Scene/Common/Layer/MediaList/ImageDataList.h"
#include "platform/SaveGallery_android.h"
#include "ui/Button.h"

using mediatest::MediaTest;

namespace {

// True for anything stat can reach, folders included.
bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The PNG colour type of a file (IHDR byte 25): 2 is RGB, 6 RGBA; -1 when unreadable.
int pngColourType(const std::string& path) {
    const std::string bytes = classestest::GameTest::slurp(path);
    // Byte 25 follows the signature (8), chunk length and type (8), width and height (8) and bit
    // depth (1). The unsigned cast keeps a byte of 0xFF from looking like the -1 for unreadable.
    return bytes.size() > 25 ? static_cast<unsigned char>(bytes[25]) : -1;
}

// The movie sits between two pictures, and the ids differ from the positions, so a mix-up of id
// and index shows up.
const std::vector<ImageData> kThree = {{"11", "picture"}, {"12", "movie"}, {"13", "picture"}};

TEST(ImageData, DefaultIsNoItemAndCopiesFieldByField) {
    // The id "0" marks "no item"; the list class below likewise answers 0 where there is no
    // neighbour.
    const ImageData none;
    EXPECT_EQ(none.id, "0");
    EXPECT_EQ(none.type, "");
    EXPECT_TRUE(none.isEmpty());
    ImageData a("7", "movie");
    ImageData b = a;
    ImageData c = std::move(a);
    EXPECT_EQ(b.id, "7");
    EXPECT_EQ(c.type, "movie");
    // Assigning the empty item must clear b fully, while c, built by the move, keeps its own
    // fields.
    b = none;
    EXPECT_TRUE(b.isEmpty());
    EXPECT_FALSE(c.isEmpty());
}

TEST(ImageDataList, AnswersNeighboursAndZeroAtBothEndsAndOutside) {
    // One cursor position with the answers expected there. Ids go in as strings and come back as
    // ints, with 0 for none.
    struct Case {
        int index;
        int current, next, prev;
        bool hasNext, hasPrev;
    };
    const std::vector<std::string> ids = {"5", "6", "7"};
    const Case cases[] = {
        {0, 5, 6, 0, true, false},
        {1, 6, 7, 5, true, true},
        {2, 7, 0, 6, false, true},
        {3, 0, 0, 7, false, true},   // moved past the end: nothing is read beyond it
        {-1, 0, 5, 0, true, false},  // moved before the start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        vantor::RefPtr<ImageDataList> list(ImageDataList::create(ids, c.index));
        EXPECT_EQ(list->getSize(), 3);
        EXPECT_EQ(list->getCurrentId(), c.current);
        EXPECT_EQ(list->getNextId(), c.next);
        EXPECT_EQ(list->getPrevId(), c.prev);
        EXPECT_EQ(list->hasNext(), c.hasNext);
        EXPECT_EQ(list->hasPrev(), c.hasPrev);
    }
    // From index 2 two moves reach 4, since moving does not clamp. One step back gives 3, just
    // past the end, where the previous id is the last one, 7.
    vantor::RefPtr<ImageDataList> list(ImageDataList::create(ids, 2));
    list->moveNext();
    list->moveNext();
    EXPECT_EQ(list->getIndex(), 4) << "moves without a test";
    list->movePrev();
    EXPECT_EQ(list->getPrevId(), 7);
    // With no ids at all even index 0 lies outside, so reading the current id must not touch the
    // list.
    vantor::RefPtr<ImageDataList> empty(ImageDataList::create({}, 0));
    EXPECT_EQ(empty->getCurrentId(), 0);
    EXPECT_FALSE(empty->hasNext());
}

TEST_F(MediaTest, EachCreatorAsksForItsListWithTheExactBody) {
    struct Case {
        const char* name;
        std::function<MediaListLayer*()> make;
        const char* listType;
        int type;
    };
    // The last row casts a value that belongs to no named list type: the viewer keeps the 9 and
    // still sends its request, but with an empty list_type.
    const Case cases[] = {
        {"area chat", [] { return MediaListLayer::createForAreaChatScrollLayer("101"); }, "area_talk", 0},
        {"room", [] { return MediaListLayer::createForTalkScrollLayer("101"); }, "talk", 1},
        {"thread", [] { return MediaListLayer::createForThreadScrollLayer("101"); }, "write_thread", 2},
        {"reply by reply image",
         [] { return MediaListLayer::createForThreadReplyLayerByWriteReplyImageId("101"); },
         "write_reply_by_write_reply_image_id", 3},
        {"reply by thread image",
         [] { return MediaListLayer::createForThreadReplyLayerByWriteThreadImageId("101"); },
         "write_reply_by_write_thread_image_id", 4},
        {"unknown type",
         [] { return MediaListLayer::createWithRelatedPrimaryId("101", static_cast<MediaListLayer::ListType>(9)); }, "",
         9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The count before sending is also the zero-based index of the next call, which is why
        // reply(before, ...) below answers this viewer's request.
        const size_t before = http->count();
        MediaListLayer* viewer = c.make();
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(viewer->getListType(), c.type);
        EXPECT_EQ(viewer->getRelatedPrimaryId(), "101");
        EXPECT_EQ(http->count(), before) << "nothing is asked before the viewer enters";
        // Entering the scene is what sends the request; creating the viewer does not.
        scene->addChild(viewer);
        ASSERT_EQ(http->count(), before + 1);
        EXPECT_EQ(http->last().url, mediaListUrl());
        EXPECT_EQ(http->last().body, suffixed(std::string("&user_master_id=") + kUserId +
                                              "&related_primary_id=101&list_type=" + c.listType));
        ASSERT_NE(HttpConnectNew::getRequestInFlight(), nullptr);
        // The list request is marked for retransmission, unlike the picture fetch of a gallery
        // save, which saveCurrent checks.
        EXPECT_TRUE(HttpConnectNew::getRequestInFlight()->getRetransmissionFlg());
        viewer->removeFromParent();
        EXPECT_TRUE(HttpConnectNew::getRequestList().empty()) << "leaving withdraws the list request";
        reply(before, listReply(kThree, 0));  // awaited and dropped
        // The late reply names three items. Had the departed viewer still read it, a slide would
        // have been built and its picture fetches would have raised the count.
        EXPECT_EQ(http->count(), before + 1);
    }
}

TEST_F(MediaTest, ALocalListOfThreeAtIndexTwoShowsTheLastWithoutNextOrRequest) {
    // A null delete callback means that the viewer has no delete button, which is checked further
    // down.
    MediaListLayer* viewer = MediaListLayer::createWithImageDataVector(kThree, 2, nullptr);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->getListType(), MediaListLayer::LOCAL);
    scene->addChild(viewer);
    // The counter is one-based: index 2 of three items reads 3/3.
    EXPECT_EQ(counterText(viewer), "3/3");
    PhotoSlideLayer* slide = viewer->getPhotoSlideLayer();
    ASSERT_NE(slide, nullptr);
    EXPECT_FALSE(slide->hasNext());
    EXPECT_TRUE(slide->hasPrev());
    EXPECT_EQ(slide->getCurrentItem().id, "13");
    EXPECT_EQ(slide->getPrevItem().id, "12");
    // Past the end the slide hands out the empty item, so callers can test isEmpty() and need no
    // null check.
    EXPECT_TRUE(slide->getNextItem().isEmpty());
    // The slide fetches its two frames' pictures, nothing else.
    EXPECT_EQ(queuedUrls(), (std::vector<std::string>{movieImageUrl("12"), pictureUrl("13")}));
    EXPECT_EQ(viewer->getDeleteButton(), nullptr);
    EXPECT_TRUE(viewer->getDownloadButton()->isEnabled()) << "a picture can be saved";
    EXPECT_TRUE(viewer->isCascadeOpacityEnabled());
}

TEST_F(MediaTest, LayoutOfTheViewerAndItsBars) {
    // A callback is passed, even though it does nothing, because the delete button checked below
    // exists only with one.
    MediaListLayer* viewer = MediaListLayer::createWithImageDataVector(kThree, 0, [](int) {});
    scene->addChild(viewer);
    vantor::Sprite* top = viewer->getUpsideBar();
    vantor::Sprite* bottom = viewer->getDownsideBar();
    ASSERT_NE(top, nullptr);
    ASSERT_NE(bottom, nullptr);
    // The slide lies at order 1 and the bars at 2 and 3, so the bars are drawn over the picture.
    EXPECT_EQ(top->getLocalZOrder(), 2);
    EXPECT_EQ(top->getPosition(), vantor::Vec2(0, 1238));
    // Anchored at its upper left corner, so y = 1238, the slide's full height, puts the bar's top
    // edge on the top of the screen.
    EXPECT_EQ(top->getAnchorPoint(), vantor::Vec2(0, 1));
    EXPECT_EQ(top->getContentSize(), vantor::Size(720, 100));
    EXPECT_EQ(bottom->getLocalZOrder(), 3);
    EXPECT_EQ(bottom->getPosition(), vantor::Vec2(0, 0));
    EXPECT_EQ(viewer->getPhotoSlideLayer()->getLocalZOrder(), 1);
    EXPECT_EQ(viewer->getPhotoSlideLayer()->getContentSize(), vantor::Size(720, 1238));
    EXPECT_EQ(viewer->getReturnButton()->getPosition(), vantor::Vec2(50, 50));
    EXPECT_EQ(viewer->getDeleteButton()->getPosition(), vantor::Vec2(670, 50));
    EXPECT_EQ(viewer->getDownloadButton()->getPosition(), vantor::Vec2(666, 50));
    EXPECT_EQ(viewer->getDownloadButton()->getZoomScale(), 0.f);
    EXPECT_EQ(counterText(viewer), "1/3");

    viewer->hideUpsideUi();
    viewer->hideDownsideUi();
    // Hiding moves each bar by its height of 100: the upper one from 1238 to 1338, the lower one
    // from 0 to -100. Time has to pass before the positions are read, because the bars move over
    // several frames.
    advance(0.12f);
    EXPECT_EQ(top->getPosition(), vantor::Vec2(0, 1338));
    EXPECT_EQ(bottom->getPosition(), vantor::Vec2(0, -100));
    viewer->showUpsideUi();
    viewer->showDownsideUi();
    advance(0.12f);
    EXPECT_EQ(top->getPosition(), vantor::Vec2(0, 1238));
    EXPECT_EQ(bottom->getPosition(), vantor::Vec2(0, 0));
}

TEST_F(MediaTest, DeleteHandsBackTheIndexAfterSlidesAndCloses) {
    std::vector<int> deleted;
    // Held weakly because the viewer closes itself during the test; a plain pointer would dangle
    // by the last check.
    vantor::WeakRef<MediaListLayer> viewer(
        MediaListLayer::createWithImageDataVector(kThree, 0, [&deleted](int i) { deleted.push_back(i); }));
    scene->addChild(viewer.get());
    ASSERT_NE(viewer->getDeleteButton(), nullptr);
    PhotoSlideLayer* slide = viewer->getPhotoSlideLayer();
    // Reports finished slides directly, without touches. From index 0 the steps +1, +1 and -1 end
    // at 1, so the index handed back must be the current one and not the starting one.
    slide->didSlidePictureFrameUpdate(PhotoSlideLayer::NEXT);
    slide->didSlidePictureFrameUpdate(PhotoSlideLayer::NEXT);
    slide->didSlidePictureFrameUpdate(PhotoSlideLayer::PREV);
    EXPECT_EQ(viewer->getCurrentIndex(), 1);
    EXPECT_EQ(counterText(viewer.get()), "2/3");
    EXPECT_EQ(slide->getCurrentItem().id, "12");

    tap(viewer->getDeleteButton());
    EXPECT_TRUE(deleted.empty()) << "the callback waits 0.01 s";
    advance(0.05f);
    // Exactly one entry: the tap runs the callback once, with the index reached by sliding.
    EXPECT_EQ(deleted, std::vector<int>{1});
    EXPECT_FALSE(viewer.alive());
}

TEST_F(MediaTest, ButtonsActOnlyOnAReleaseNearTheirStart) {
    struct Case {
        const char* name;
        // From the touch's start to its release. The distances are about 42.4 for (30, 30) and
        // 50.9 for (36, 36), so the button's limit has to lie between them.
        vantor::Vec2 offset;
        bool closes;
    };
    const Case cases[] = {
        {"tap", {0, 0}, true},
        {"short slip", {30, 30}, true},  // 42 apart
        {"drag across", {36, 36}, false},  // 51 apart
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vantor::WeakRef<MediaListLayer> viewer(MediaListLayer::createWithImageDataVector(kThree));
        scene->addChild(viewer.get());
        const vantor::Vec2 at = centreOf(viewer->getReturnButton());
        vantor::TouchInjector touches;
        touches.began(at);
        // A halfway move comes first, so the button sees a drag and not a sudden jump at the
        // release.
        touches.moved(at + c.offset * 0.5f);
        touches.ended(at + c.offset);
        advance(0.05f);
        EXPECT_EQ(!viewer.alive(), c.closes);
        // A viewer that stayed open is removed here, so that it does not lie in the scene during
        // the next case.
        if (viewer.alive()) viewer->removeFromParent();
        frame();
    }
}

TEST_F(MediaTest, RepliesWithoutAnItemToShowLeaveTheViewerEmpty) {
    struct Case {
        const char* name;
        std::string body;
    };
    // The error row also carries a usable list and index, so it shows that error_message takes
    // precedence. The index rows sit just outside three items: 3 is one past the last and -1 one
    // before the first.
    const Case cases[] = {
        {"error", "{\"error_message\":\"メディアがありません\",\"upload_image_reference_ids\":{\"0\":\"1\"},"
                  "\"types\":{\"0\":\"picture\"},\"current_index\":0}"},
        {"empty list", listReply({}, 0)},
        {"index at the end", listReply(kThree, 3)},
        {"negative index", listReply(kThree, -1)},
        {"not json", "<html>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaListLayer* viewer = MediaListLayer::createForTalkScrollLayer("5");
        scene->addChild(viewer);
        ASSERT_FALSE(viewer->getDownloadButton()->isEnabled()) << "nothing to save before the list";
        // The index of the list request this viewer has just sent, the latest call so far.
        const size_t list = http->count() - 1;
        viewer->startDownload();  // a tap before the list has arrived
        EXPECT_EQ(http->count(), list + 1);
        reply(list, c.body);
        EXPECT_EQ(viewer->getPhotoSlideLayer(), nullptr);
        EXPECT_TRUE(viewer->getItems().empty());
        EXPECT_EQ(counterText(viewer), "");
        // The bars stay, so a viewer without items still has its return button.
        EXPECT_NE(viewer->getUpsideBar(), nullptr);
        EXPECT_NE(viewer->getDownsideBar(), nullptr);
        EXPECT_FALSE(viewer->getDownloadButton()->isEnabled());
        viewer->startDownload();
        EXPECT_EQ(http->count(), list + 1) << "nothing is fetched for an item that does not exist";
        viewer->removeFromParent();
        frame();
    }
    // A local list that is empty or opened outside itself shows nothing either.
    for (int start : {0, 3}) {
        // start picks the list as well as the index: 0 opens an empty list, and 3 opens kThree one
        // past its last item.
        MediaListLayer* viewer =
            MediaListLayer::createWithImageDataVector(start ? kThree : std::vector<ImageData>{}, start, nullptr);
        scene->addChild(viewer);
        EXPECT_EQ(viewer->getPhotoSlideLayer(), nullptr);
        EXPECT_FALSE(viewer->getDownloadButton()->isEnabled());
        viewer->removeFromParent();
    }
}

TEST_F(MediaTest, AServerListStartsAtItsCurrentIndexAndTheButtonFollowsTheType) {
    MediaListLayer* viewer = MediaListLayer::createForThreadScrollLayer("40");
    scene->addChild(viewer);
    // The order matters: "other" follows a movie, so an unchanged button shows as still disabled,
    // and the last picture must then enable it again.
    const std::vector<ImageData> items = {{"21", "picture"}, {"22", "movie"}, {"23", "other"}, {"24", "picture"}};
    // Call 0 is the list request, the first one sent in this test.
    reply(0, listReply(items, 0));
    ASSERT_EQ(viewer->getItems().size(), 4u);
    EXPECT_EQ(viewer->getItems()[1].type, "movie");
    EXPECT_EQ(counterText(viewer), "1/4");
    PhotoSlideLayer* slide = viewer->getPhotoSlideLayer();
    ASSERT_NE(slide, nullptr);
    EXPECT_FALSE(slide->hasPrev());
    EXPECT_EQ(slide->getNextItem().id, "22");

    // Each completed slide to the next item: the button's state for the new current item.
    struct Step {
        // Only names the step in a failure message; the viewer takes the type from the item
        // itself.
        const char* type;
        bool enabled;
        const char* counter;
    };
    const Step steps[] = {{"movie", false, "2/4"}, {"other (unchanged)", false, "3/4"}, {"picture", true, "4/4"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.type);
        // The button's state and the counter must both be current as soon as the slide reports,
        // since no frame is run in between.
        slide->didSlidePictureFrameUpdate(PhotoSlideLayer::NEXT);
        EXPECT_EQ(viewer->getDownloadButton()->isEnabled(), s.enabled);
        EXPECT_EQ(counterText(viewer), s.counter);
    }
    EXPECT_FALSE(slide->hasNext());
    EXPECT_TRUE(slide->getNextItem().isEmpty());
}

// --- Gallery saves ---

class GallerySaveTest : public MediaTest {
public:
    void TearDown() override {
        // These callbacks are static and would outlive the test, so they are cleared while the
        // base fixture is still up.
        SaveGallery_android::_onSuccess.set(nullptr);
        SaveGallery_android::_onFailed.set(nullptr);
        MediaTest::TearDown();
    }
    /// The gallery's answer from a thread of its own, then the frame that carries it over.
    void answerFromGallery(bool saved) {
        // Only deliver() runs on the second thread. It is joined before frame(), so the answer is
        // certain to be waiting when the main thread runs that frame.
        std::thread gallery([saved] {
            (saved ? SaveGallery_android::_onSuccess : SaveGallery_android::_onFailed).deliver();
        });
        gallery.join();
        frame();
    }
    /// Taps download and answers the picture fetch.
    void saveCurrent(MediaListLayer* viewer) {
        // A failed ASSERT in a helper leaves only the helper, so the calling test goes on to its
        // own checks.
        ASSERT_TRUE(viewer->getDownloadButton()->isEnabled());
        tap(viewer->getDownloadButton());
        EXPECT_FALSE(viewer->getDownloadButton()->isEnabled()) << "disabled while the save runs";
        // The save's fetch is the latest call, which holds because openPictures has already
        // answered the slide's fetches.
        const size_t fetch = http->count() - 1;
        // The picture is requested from the server again for the save, by the current item's id,
        // even though the slide has already fetched it.
        EXPECT_EQ(http->call(fetch).url, pictureUrl(viewer->getItems()[viewer->getCurrentIndex()].id));
        EXPECT_EQ(http->call(fetch).body, suffixed(""));
        ASSERT_NE(HttpConnectNew::getRequestInFlight(), nullptr);
        EXPECT_EQ(HttpConnectNew::getRequestInFlight()->getPriority(), 0);
        EXPECT_EQ(HttpConnectNew::getRequestInFlight()->getRequestTag(), HttpConnectNew::UNSPECIFIED);
        // The save's fetch is not marked for retransmission; a failed transfer ends the save, as
        // the last test shows.
        EXPECT_FALSE(HttpConnectNew::getRequestInFlight()->getRetransmissionFlg());
        // The reply runs the save as far as the request to the gallery. The test decides when and
        // how the gallery answers through answerFromGallery.
        reply(fetch, pngBytes(6, 4));
    }
    /// A viewer over a picture whose slide fetches are answered.
    MediaListLayer* openPictures() {
        // Both items are pictures, so the download button is usable on either of them.
        MediaListLayer* viewer =
            MediaListLayer::createWithImageDataVector({{"31", "picture"}, {"32", "picture"}}, 0, nullptr);
        scene->addChild(viewer);
        // The queue sends one request at a time.
        while (!http->unanswered().empty()) reply(http->unanswered().front(), pngBytes(8, 8));
        // No fetch is left unanswered here, so the queue is free to send the save's request as
        // soon as download is tapped.
        return viewer;
    }
};

TEST_F(GallerySaveTest, TwoSavesWriteNumberedFilesWithoutAlphaAndRemoveThemOnEitherAnswer) {
    MediaListLayer* viewer = openPictures();
    struct Case {
        bool saved;
        const char* file;
        bool enabledAfter;
        const char* logLine;
    };
    // The file number goes up with each save whatever the gallery answers. A success enables the
    // button again; a refusal leaves it disabled.
    const Case cases[] = {
        {true, "tmp_download_file_1.png", true, "保存成功"},
        {false, "tmp_download_file_2.png", false, "保存失敗"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (!c.saved) viewer->enableDownloadButton();  // the first save left it on
        saveCurrent(viewer);
        const std::string path = writable() + c.file;
        ASSERT_TRUE(exists(path));
        EXPECT_EQ(pngColourType(path), 2) << "written without alpha";
        // A callback is registered, so the save has reached the gallery and waits for its answer.
        // The file has to exist until then, because the gallery reads it.
        EXPECT_EQ(SaveGallery_android::_onSuccess.empty(), false);
        answerFromGallery(c.saved);
        EXPECT_FALSE(exists(path)) << "removed after the answer";
        EXPECT_EQ(viewer->getDownloadButton()->isEnabled(), c.enabledAfter);
        // Each outcome is logged once, and the file's removal is logged once per answer, so twice
        // after the loop.
        EXPECT_EQ(logCount(c.logLine), 1u);
    }
    EXPECT_EQ(logCount("一時ファイル削除"), 2u);
    // The number is static and shared by all viewers. The file names expected in these tests need
    // it to start from 0 in each test.
    EXPECT_EQ(MediaListLayer::getTmpDownloadFileNo(), 2);

    // Refused: disabled until the current item changes.
    viewer->getPhotoSlideLayer()->didSlidePictureFrameUpdate(PhotoSlideLayer::NEXT);
    // Sliding to another picture lifts the block that the refusal left behind.
    EXPECT_TRUE(viewer->getDownloadButton()->isEnabled());
}

TEST_F(GallerySaveTest, AnAnswerAfterTheViewerClosedStillRemovesTheFileAndTouchesNothing) {
    // A weak reference, so that the test can confirm the viewer is gone before the gallery
    // answers.
    vantor::WeakRef<MediaListLayer> viewer(openPictures());
    saveCurrent(viewer.get());
    const std::string path = writable() + "tmp_download_file_1.png";
    ASSERT_TRUE(exists(path));
    tap(viewer->getReturnButton());
    // Closing is not immediate after the tap, so a little time passes before the viewer is
    // checked.
    advance(0.05f);
    ASSERT_FALSE(viewer.alive());
    // The callback now runs without its viewer, so whatever it needs to remove the file must not
    // be kept in the viewer alone.
    answerFromGallery(true);
    EXPECT_FALSE(exists(path));
    EXPECT_EQ(logCount("保存成功"), 1u);
}

TEST_F(GallerySaveTest, AFailedOrUndecodableFetchSavesNothing) {
    MediaListLayer* viewer = openPictures();
    // The first pass breaks the transfer; the second delivers bytes that do not decode as a
    // picture.
    for (bool transferFails : {true, false}) {
        SCOPED_TRACE(transferFails ? "transfer failed" : "not a picture");
        // The first pass leaves the button disabled, so the second could not tap it without this.
        viewer->enableDownloadButton();
        tap(viewer->getDownloadButton());
        const size_t fetch = http->count() - 1;
        if (transferFails) {
            ASSERT_TRUE(http->fail(fetch));
            frame();
        } else {
            reply(fetch, "not a picture");
        }
        // No callback is registered, which shows that the save stopped before it reached the
        // gallery.
        EXPECT_TRUE(SaveGallery_android::_onSuccess.empty()) << "the gallery is not asked";
        EXPECT_FALSE(viewer->getDownloadButton()->isEnabled());
    }
    EXPECT_FALSE(exists(writable() + "tmp_download_file_2.png"));
}

} // namespace
