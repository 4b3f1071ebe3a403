// The post writer: the payload of each mode, the checks before sending, the attachment
// limit, the upload answers, the tile mosaic and its viewer, the text band, the scroll
// flag on the test clock, the edit data, a late upload answer, and a socket that did not
// send.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/Sprite.h"
#include "Common/PopupOk.h"
#include "Scene/Common/Layer/MediaList/MediaListLayer.h"
#include "Scene/Home/Layer/ThreadList/ThreadListLayer.h"
#include "Scene/Home/Layer/ThreadWrite/ThreadWriteLayer.h"
#include "Scene/Home/Layer/ThreadWrite/UploadButtonLayer.h"
#include "ThreadTestSupport.h"
#include "Tools/EditBoxUtil.h"
#include "Tools/SaveData.h"
#include "base/Ref.h"
#include "input/TouchInjector.h"
#include "platform/ImageUploaderNativeBridge.h"

using json11::Json;
using threadtest::ThreadTest;

namespace {

using classestest::childrenOf;

// The id is written as a quoted string, since the writer refuses an answer whose id is a bare
// number.
std::string uploaded(const std::string& id) {
    return R"({"upload_success": true, "upload_image_reference_id": ")" + id + R"("})";
}

// Drives one writer at a time inside a node named TownScene, which also receives the writer's
// popups and viewer. Upload answers, the clock, HTTP replies and the socket are all under the
// test's control, so nothing here waits on real time or a real picker.
class ThreadWriteLayerTest : public ThreadTest {
public:
    void SetUp() override {
        ThreadTest::SetUp();
        town = vantor::Node::create();
        town->setName("TownScene");
        scene->addChild(town);
        // The lambda reads the fixture's clock through this, so TearDown has to take it out again
        // before the fixture is destroyed.
        ThreadWriteLayer::setClock([this] { return clock; });
        // The two callback slots are static and outlive a test. Starting from empty slots is what
        // lets uploadStarted mean that this test's writer opened the picker.
        ImageUploaderNativeBridge::_onSuccessImageUpload.set(nullptr);
        ImageUploaderNativeBridge::_onFailedImageUpload.set(nullptr);
    }
    void TearDown() override {
        ThreadWriteLayer::setClock(nullptr);
        ImageUploaderNativeBridge::_onSuccessImageUpload.set(nullptr);
        ImageUploaderNativeBridge::_onFailedImageUpload.set(nullptr);
        // The word list is global too: left filled, it would make later tests refuse comments that
        // contain its words.
        EditBoxUtil::ng_word_list.clear();
        ThreadTest::TearDown();
    }
    ThreadWriteLayer* open(ThreadWriteLayer* w) {
        writer = w;
        // The extra reference lets a test look at the writer after it has closed itself. Opening
        // another writer replaces the reference, so the earlier one may be destroyed at that
        // point.
        keep.reset(w);
        town->addChild(w, 17);
        frame();
        return w;
    }
    /// Attachments as their upload answers come, ids 1..n.
    void attach(int n, bool movie = false) {
        // Ids restart at 1 on each call, so attach(99) followed by attach(1) gives two attachments
        // with the id 1. That is fine where the number of attachments is all that matters.
        for (int i = 1; i <= n; ++i) writer->onUploadSuccess(uploaded(std::to_string(i)), movie);
    }
    /// Lets seconds pass on the frames and on the writer's clock alike (every layout pass
    /// moves the content, which counts as a scroll).
    void pass(float seconds) {
        // The clock moves before the frames run, so code called during those frames already sees
        // the later time.
        clock += seconds;
        advance(seconds);
    }
    /// Answers every picture, still and thumbnail request with a picture, as they come.
    void answerPictures() {
        // Frames may send further requests, so the answering goes on for a fixed 30 rounds. The
        // answered index is kept in the fixture, which stops a request from being answered twice.
        for (int round = 0; round < 30; ++round) {
            for (; answered < http->count(); ++answered) http->succeed(answered, pngBytes(40, 30));
            frame();
        }
    }
    size_t answered = 0;
    void type(const std::string& text) { ASSERT_TRUE(writer->getEditBox()->typeText(text)); }
    vantor::Node* postButton() const { return writer->getChildByName(ThreadWriteLayer::kPostMenuName); }
    void tapPost() {
        // The node under this name is a Menu only while posting is possible. The cast therefore
        // doubles as the check that the button is active.
        auto* menu = dynamic_cast<vantor::Menu*>(postButton());
        ASSERT_NE(menu, nullptr) << "the post button is inactive";
        tap(menu->getChildren()[0]);
        frame();
    }
    // Gathers the text of all labels at any depth under the popups that are direct children of
    // host. A popup hung on another node is not found, so the choice of host also tests where the
    // message appears.
    std::vector<std::string> popupsOn(vantor::Node* host) const {
        std::vector<std::string> out;
        for (PopupOk* p : childrenOf<PopupOk>(host)) {
            for (vantor::Node* n : p->getChildren()) collectTexts(n, out);
        }
        return out;
    }
    static void collectTexts(vantor::Node* n, std::vector<std::string>& out) {
        if (auto* l = dynamic_cast<vantor::Label*>(n)) out.push_back(l->getString());
        for (vantor::Node* c : n->getChildren()) collectTexts(c, out);
    }
    static bool contains(const std::vector<std::string>& texts, const std::string& text) {
        for (const auto& t : texts)
            if (t == text) return true;
        return false;
    }
    std::vector<std::string> room(const std::string& event) const { return payloads(roomClient(), event); }
    // The writer fills the success slot when it opens the picker. A test that starts a second
    // upload must empty the slot first, or it would read the earlier start.
    bool uploadStarted() const { return !ImageUploaderNativeBridge::_onSuccessImageUpload.empty(); }

    vantor::Node* town = nullptr;
    ThreadWriteLayer* writer = nullptr;
    vantor::RefPtr<ThreadWriteLayer> keep;
    double clock = 1000.0;
};

TEST_F(ThreadWriteLayerTest, EachModeSendsItsEventWithEveryValueAString) {
    struct Case {
        ThreadWriteLayer* (*make)();
        const char* event;
        const char* payload;
    } cases[] = {
        {[] { return ThreadWriteLayer::createForCreateWriteThread(11); }, "write_thread",
         R"({"category_sub_id": "11", "comment": "ねこ", "id_list": ["1", "2"], "type_list": ["picture", "picture"]})"},
        {[] { return ThreadWriteLayer::createForCreateReply("120"); }, "reply_thread",
         R"({"comment": "ねこ", "id_list": ["1", "2"], "type_list": ["picture", "picture"], "write_thread_id": "120"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        open(c.make());
        EXPECT_TRUE(writer->isEditing()) << "the keyboard is up at once";
        EXPECT_EQ(dynamic_cast<vantor::Menu*>(postButton()), nullptr) << "grey without text";
        attach(2);
        EXPECT_EQ(dynamic_cast<vantor::Menu*>(postButton()), nullptr) << "attachments alone send nothing";
        type("ねこ");
        tapPost();
        // The comparison is on the raw text. json11 keeps object keys sorted, which is why comment
        // comes before write_thread_id, and the number 11 given to the factory has to come out as
        // the string "11".
        EXPECT_EQ(room(c.event), std::vector<std::string>{c.payload});
        EXPECT_EQ(writer->getParent(), nullptr) << "the writer closes at once";
    }
    // The edit modes, from the payload builder (their screens need the edit data first).
    vantor::RefPtr<ThreadWriteLayer> thread(ThreadWriteLayer::createForEditWriteThread("120"));
    vantor::RefPtr<ThreadWriteLayer> reply(ThreadWriteLayer::createForEditReply("77"));
    EXPECT_EQ(thread->eventName(), "edit_write_thread");
    EXPECT_EQ(reply->eventName(), "edit_write_reply");
    // Empty lists stay in the payload as [] and are not left out. The two edit modes differ in the
    // key that carries the id: write_thread_id for a post, write_reply_id for a reply.
    EXPECT_EQ(thread->payloadFor("a", {}, {}), R"({"comment": "a", "id_list": [], "type_list": [], "write_thread_id": "120"})");
    EXPECT_EQ(reply->payloadFor("a", {Json("5")}, {Json("movie")}),
              R"({"comment": "a", "id_list": ["5"], "type_list": ["movie"], "write_reply_id": "77"})");
}

TEST_F(ThreadWriteLayerTest, AnEmptyOrNgCommentIsNotSentAndTheWriterStays) {
    EditBoxUtil::ng_word_list = R"({"0": {"text": "ばか"}})";
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {{"ばかだね", "NGワードが含まれています"}};
    open(ThreadWriteLayer::createForCreateWriteThread(11));
    attach(1);
    for (const Case& c : cases) {
        type(c.text);
        tapPost();
        // The message hangs on the town, the writer's parent, while the writer keeps its
        // attachment and stays open for another try.
        EXPECT_TRUE(contains(popupsOn(town), c.message));
        EXPECT_TRUE(room("write_thread").empty());
        EXPECT_NE(writer->getParent(), nullptr);
        EXPECT_EQ(writer->getMediaIds().size(), 1);
    }
    // The empty text: the button is grey, but a send from code still refuses it.
    writer->getEditBox()->setText("");
    // Called directly, because the grey button is no Menu and tapPost would fail on it.
    writer->onTouchPost();
    EXPECT_TRUE(contains(popupsOn(town), "コメントを書きましょう"));
    EXPECT_TRUE(room("write_thread").empty());
    // Spaces only are sent as they are.
    writer->getEditBox()->setText("   ");
    // The same writer can send now because both refusals left it open. Three spaces are not an
    // empty string and nothing trims them, so exactly one payload goes out.
    writer->onTouchPost();
    EXPECT_EQ(room("write_thread").size(), 1u);
}

TEST_F(ThreadWriteLayerTest, ASendTheSocketDidNotTakeKeepsTheTextAndAttachmentsAndSaysSo) {
    open(ThreadWriteLayer::createForCreateWriteThread(11));
    attach(2);
    type("届かない");
    // The socket goes away after the text and attachments are in place, so the failure happens at
    // the send itself and there is something to lose. The checks that follow show the writer
    // neither closes nor clears its content.
    TalkSocket::resetInstance();
    tapPost();
    EXPECT_NE(writer->getParent(), nullptr);
    EXPECT_EQ(writer->getEditBox()->getText(), "届かない");
    EXPECT_EQ(writer->getMediaIds().size(), 2);
    EXPECT_TRUE(contains(popupsOn(town), "ソケット通信エラーにより接続に失敗しました"));
}

TEST_F(ThreadWriteLayerTest, TheHundredthAttachmentIsTheLastThePickerOpensFor) {
    open(ThreadWriteLayer::createForCreateWriteThread(11));
    // The attachments go in through onUploadSuccess, which does not pass through the limit check
    // in startUpload. With 99 held the check lets one more start; with 100 it refuses, whether a
    // photo or a movie is asked for.
    attach(99);
    writer->startUpload(false);
    EXPECT_TRUE(uploadStarted()) << "99 attached: the picker opens";
    // Emptied by hand so that the next uploadStarted can only be true if the second startUpload
    // filled it again.
    ImageUploaderNativeBridge::_onSuccessImageUpload.set(nullptr);
    attach(1);
    ASSERT_EQ(writer->getMediaIds().size(), 100);
    writer->startUpload(true);
    EXPECT_FALSE(uploadStarted());
    EXPECT_TRUE(contains(popupsOn(writer), "アップロードできるメディアは最大100個までです"));
}

TEST_F(ThreadWriteLayerTest, TheAddButtonTogglesTheUploadChoiceWhoseButtonsStartThePicker) {
    open(ThreadWriteLayer::createForCreateWriteThread(11));
    writer->getEditBox()->closeKeyboard();
    pass(0.3f);
    vantor::Node* panel = writer->getSendPanel();
    // Taken once the keyboard is closed and 0.3 s have passed, so the world point matches where
    // the panel rests during the taps.
    const vantor::Vec2 plus = panel->convertToWorldSpace(vantor::Vec2(38, 40));
    struct Case {
        const char* what;
        bool movie;
        const char* url;
    } cases[] = {{"photo", false, "upload/upload_chat_picture.php?user_master_id=12345"},
                 {"movie", true, "upload/upload_chat_movie.php?user_master_id=12345"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tap(plus);
        frame();
        auto* overlay = dynamic_cast<UploadButtonLayer*>(panel->getChildByTag(ThreadWriteLayer::kUploadOverlayTag));
        ASSERT_NE(overlay, nullptr);
        // The overlay's place is in the panel's coordinates: 6 points below 110, which gives y
        // 104.
        EXPECT_EQ(overlay->getPosition(), vantor::Vec2(360, 110 - 6));
        EXPECT_EQ(overlay->getLocalZOrder(), 100);
        tap(plus);
        frame();
        ASSERT_EQ(panel->getChildByTag(ThreadWriteLayer::kUploadOverlayTag), nullptr) << "the button closes it again";
        tap(plus);
        frame();
        overlay = dynamic_cast<UploadButtonLayer*>(panel->getChildByTag(ThreadWriteLayer::kUploadOverlayTag));
        ASSERT_NE(overlay, nullptr);
        vantor::TouchInjector().tap(centreOf(c.movie ? overlay->getMovieButton() : overlay->getPictureButton()));
        frame();
        EXPECT_TRUE(uploadStarted());
        // Choosing a button also removes the overlay, so the next round's first tap on the add
        // button opens a new one and does not close an old one.
        EXPECT_EQ(panel->getChildByTag(ThreadWriteLayer::kUploadOverlayTag), nullptr);
        EXPECT_EQ(writer->uploadUrl(c.movie), std::string(kHost) + c.url);
        ImageUploaderNativeBridge::_onSuccessImageUpload.set(nullptr);
    }
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // name begins with the player id and an underscore.
    EXPECT_EQ(writer->uploadFileName().rfind("12345_", 0), 0u);
}

TEST_F(ThreadWriteLayerTest, OnlyASuccessfulUploadAnswerAddsAnAttachment) {
    struct Case {
        const char* what;
        std::string answer;
        // An attachment needs the boolean true and an id held as a string. The text "true", a
        // missing flag, a numeric id and an unparsable answer all leave the lists as they were.
        bool adds;
    } cases[] = {
        {"true with an id", uploaded("55"), true},
        {"false", R"({"upload_success": false, "upload_image_reference_id": "56"})", false},
        {"missing", R"({"upload_image_reference_id": "57"})", false},
        {"true as text", R"({"upload_success": "true", "upload_image_reference_id": "58"})", false},
        {"garbage", "<html>", false},
        {"an id that is a number", R"({"upload_success": true, "upload_image_reference_id": 59})", false},
    };
    open(ThreadWriteLayer::createForCreateWriteThread(11));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = writer->getMediaIds().size();
        writer->startUpload(true);
        ASSERT_TRUE(uploadStarted());
        // The Java side answers on a thread of its own; the writer sees it on the next frame.
        ImageUploaderNativeBridge::onSuccessImageUpload(c.answer);
        // The answer is only queued at this point. The lists change when the next frame hands it
        // to the main thread, so no other thread touches the nodes.
        EXPECT_EQ(writer->getMediaIds().size(), before) << "not before the main thread";
        frame();
        EXPECT_EQ(writer->getMediaIds().size(), before + (c.adds ? 1 : 0));
        // Ids, types and sprites are parallel lists read by one index. Should one of them grow
        // alone, a tile would stand for another attachment's id or type.
        EXPECT_EQ(writer->getMediaTypes().size(), writer->getMediaIds().size());
        EXPECT_EQ(writer->getMediaSprites().size(), writer->getMediaIds().size());
    }
    EXPECT_EQ(writer->getMediaIds()[0], "55");
    // The type comes from the startUpload argument, true for a movie; the answer itself does not
    // carry it.
    EXPECT_EQ(writer->getMediaTypes()[0], "movie");
}

TEST_F(ThreadWriteLayerTest, TheMosaicForOneToSixAndTheSixthTileOpensTheViewerAtTheFifth) {
    struct Box {
        float x, y, w, h;
    };
    // Boxes are left, top, width and height. Two in a row take 356 + 6 + 356 = 718 of the 720
    // points, three take 3 * 236 + 2 * 6 = 720. Two rows run from 348 down to 178 and from 173
    // down to 3, a gap of 5. The sixth tile repeats the fifth's box.
    const std::vector<std::vector<Box>> layouts = {
        {{0, 348, 720, 348}},
        {{0, 348, 356, 348}, {362, 348, 356, 348}},
        {{0, 348, 356, 348}, {362, 348, 356, 170}, {362, 173, 356, 170}},
        {{0, 348, 356, 170}, {362, 348, 356, 170}, {0, 173, 356, 170}, {362, 173, 356, 170}},
        {{0, 348, 356, 170}, {362, 348, 356, 170}, {0, 173, 236, 170}, {242, 173, 236, 170}, {484, 173, 236, 170}},
        {{0, 348, 356, 170}, {362, 348, 356, 170}, {0, 173, 236, 170}, {242, 173, 236, 170}, {484, 173, 236, 170},
         {484, 173, 236, 170}},
    };
    open(ThreadWriteLayer::createForCreateWriteThread(11));
    EXPECT_EQ(writer->getMediaHeight(), 0);
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        writer->onUploadSuccess(uploaded(std::to_string(n)), false);
        // The area opens to its full height with the first attachment and keeps it for all six
        // counts, so adding a picture moves tiles but not what follows them.
        EXPECT_EQ(writer->getMediaHeight(), 368);
        for (int i = 0; i < n; ++i) {
            const Box& b = layouts[static_cast<size_t>(n - 1)][static_cast<size_t>(i)];
            vantor::Sprite* tile = writer->getMediaSprites()[i];
            ASSERT_NE(tile, nullptr);
            EXPECT_EQ(tile->getPosition(), vantor::Vec2(b.x, b.y)) << i;
            const ThreadWriteLayer::TileBox box = ThreadWriteLayer::tileBox(n, i);
            EXPECT_EQ(vantor::Size(box.width, box.height), vantor::Size(b.w, b.h)) << i;
        }
        // Five tiles have boxes of their own. From the sixth on, the shade and label appear and
        // the label counts the rest: 6 - 5 = 1.
        EXPECT_EQ(writer->getMoreShade()->isVisible(), n > 5);
        EXPECT_EQ(writer->getMoreLabel()->getString(), n > 5 ? "他1件" : "");
    }
    // The pictures fill their boxes.
    answerPictures();
    for (int i = 0; i < 5; ++i) {
        const ThreadWriteLayer::TileBox box = ThreadWriteLayer::tileBox(6, i);
        vantor::Sprite* tile = writer->getMediaSprites()[i];
        // The drawn width is the content width times the scale, so this holds whatever the
        // picture's own size is: content 40 points wide would need a scale of 8.9 to fill a box of
        // 356.
        EXPECT_FLOAT_EQ(tile->getContentSize().width * tile->getScaleX(), box.width) << i;
    }
    writer->getEditBox()->closeKeyboard();
    pass(0.3f);
    // A tap on the fifth box (the sixth lies under it) opens the viewer at index 4.
    vantor::Sprite* fifth = writer->getMediaSprites()[4];
    // The point is local to the tile and converted through its scale and parents, so it stays
    // inside the picture wherever the content has scrolled.
    tap(fifth->convertToWorldSpace(vantor::Vec2(20, 20)));
    frame();
    ASSERT_EQ(childrenOf<MediaListLayer>(town).size(), 1u);
    MediaListLayer* viewer = childrenOf<MediaListLayer>(town)[0];
    EXPECT_EQ(viewer->getLocalZOrder(), 10000);
    EXPECT_EQ(viewer->getCurrentIndex(), 4);
    ASSERT_EQ(viewer->getItems().size(), 6u);
    EXPECT_EQ(viewer->getItems()[5].id, "6");
    EXPECT_TRUE(viewer->hasDeleteCallback());
    viewer->removeFromParent();
}

TEST_F(ThreadWriteLayerTest, TheViewerOpensAtTheLastAttachmentWithTheTappedIdAndItsDeleteKeepsTheListsEqual) {
    open(ThreadWriteLayer::createForCreateWriteThread(11));
    // The first and third attachments share the id 7. The viewer's start is looked up by id and
    // the last match wins, so tapping index 0 opens it at index 2.
    for (const char* id : {"7", "8", "7"}) writer->onUploadSuccess(uploaded(id), false);
    writer->getEditBox()->closeKeyboard();
    pass(0.3f);
    tap(writer->getMediaSprites()[0]->convertToWorldSpace(vantor::Vec2(20, 20)));
    frame();
    ASSERT_EQ(childrenOf<MediaListLayer>(town).size(), 1u);
    EXPECT_EQ(childrenOf<MediaListLayer>(town)[0]->getCurrentIndex(), 2);
    childrenOf<MediaListLayer>(town)[0]->removeFromParent();

    vantor::WeakRef<vantor::Sprite> middle(writer->getMediaSprites()[1]);
    writer->onDeleteMedia(1);
    // The sprite may have been freed, or may still be alive but detached; both pass. The alive
    // test has to come first, because get is used only on a living object.
    EXPECT_FALSE(middle.alive() && middle.get()->getParent() != nullptr) << "its tile left the container";
    EXPECT_EQ(writer->getMediaIds().size(), 2);
    EXPECT_EQ(writer->getMediaTypes().size(), 2);
    EXPECT_EQ(writer->getMediaSprites().size(), 2);
    // Index 0 twice, because the lists close up after each removal: 7, 8, 7 became 7, 7, then one
    // 7, then nothing.
    writer->onDeleteMedia(0);
    writer->onDeleteMedia(0);
    EXPECT_EQ(writer->getMediaIds().size(), 0);
    EXPECT_EQ(writer->getMediaHeight(), 368) << "the area stays when every attachment is gone";
}

TEST_F(ThreadWriteLayerTest, ATapStrictlyInsideTheTextBandOpensTheKeyboard) {
    struct Case {
        float y;
        // Both limits are exclusive: 110 and 1058 do nothing, while 111 and 1057, one point
        // further in, open the keyboard.
        bool opens;
    } cases[] = {{110, false}, {111, true}, {600, true}, {1057, true}, {1058, false}};
    open(ThreadWriteLayer::createForCreateWriteThread(11));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        writer->getEditBox()->closeKeyboard();
        // The previous case may have opened the keyboard, and closing it can move the content. The
        // wait lets the scroll flag run out, since a tap while it is set would be ignored and look
        // like a miss.
        pass(0.3f);
        ASSERT_FALSE(writer->isEditing());
        tap(vantor::Vec2(300, c.y));
        frame();
        EXPECT_EQ(writer->isEditing(), c.opens);
    }
}

TEST_F(ThreadWriteLayerTest, ATapWithinTheScrollFlagsTimeDoesNothing) {
    open(ThreadWriteLayer::createForCreateWriteThread(11));
    writer->getEditBox()->closeKeyboard();
    pass(0.3f);
    // Called by hand to set the flag at a known time. It still blocks at 0.1 s and is gone at 0.1
    // + 0.15 = 0.25 s; the exact moment between the two is left open.
    writer->scrollViewDidScroll(writer->getScrollView());
    EXPECT_TRUE(writer->isScrolling());
    clock += 0.1;
    advance(0.1f);
    tap(vantor::Vec2(300, 600));
    frame();
    EXPECT_FALSE(writer->isEditing()) << "0.1 s after a scroll";
    clock += 0.15;
    advance(0.15f);
    EXPECT_FALSE(writer->isScrolling());
    tap(vantor::Vec2(300, 600));
    frame();
    EXPECT_TRUE(writer->isEditing());
}

TEST_F(ThreadWriteLayerTest, TheEditModesStartFromTheFetchedDataOrCloseOnItsError) {
    SaveData::saveString("resource_version", "3");
    struct Case {
        ThreadWriteLayer* (*make)();
        const char* url;
        const char* event;
    } cases[] = {
        {[] { return ThreadWriteLayer::createForEditWriteThread("120"); }, "thread/get_write_thread_data.php?a=a", "edit_write_thread"},
        {[] { return ThreadWriteLayer::createForEditReply("77"); }, "thread/get_reply_data.php?a=a", "edit_write_reply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        open(c.make());
        EXPECT_EQ(writer->getEditBox(), nullptr) << "empty until the data comes";
        // The two modes use different addresses, so one call to each proves the data is fetched
        // once on opening.
        std::vector<size_t> calls = callsTo(std::string(kHost) + c.url);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(http->call(calls[0]).body, suffixed("&resource_version=3&user_master_id=12345&id=" + writer->getId()));
        reply(calls[0], R"({"error_message": "", "base_data": {"comment": "前の文"},
            "media_id_list": {"0": {"type": "movie", "upload_image_reference_id": "31"},
                              "1": {"type": "picture", "upload_image_reference_id": "32"}}})");
        ASSERT_NE(writer->getEditBox(), nullptr);
        EXPECT_EQ(writer->getEditBox()->getText(), "前の文");
        EXPECT_EQ(writer->getMediaIds().size(), 2);
        EXPECT_EQ(writer->getMediaTypes()[0], "movie");
        // Nothing is typed here: the fetched comment alone has to make the button active.
        tapPost();
        ASSERT_EQ(room(c.event).size(), 1u);
        // Ids and types come out in the order of the keys "0" and "1", each type still at the
        // index of its id.
        EXPECT_NE(room(c.event)[0].find(R"("id_list": ["31", "32"], "type_list": ["movie", "picture"])"), std::string::npos);
    }
    // An error message: shown over the town, the writer closes.
    open(ThreadWriteLayer::createForEditWriteThread("121"));
    std::vector<size_t> calls = callsTo(std::string(kHost) + "thread/get_write_thread_data.php?a=a");
    // The first of the two calls belongs to the earlier round that edited post 120, so the new
    // writer's request is the one at index 1.
    ASSERT_EQ(calls.size(), 2u);
    reply(calls[1], R"({"error_message": "他のユーザーの投稿は編集できません。"})");
    EXPECT_EQ(writer->getParent(), nullptr);
    EXPECT_TRUE(contains(popupsOn(town), "他のユーザーの投稿は編集できません。"));
}

TEST_F(ThreadWriteLayerTest, AnUploadAnswerAfterTheWriterClosedTouchesNothing) {
    open(ThreadWriteLayer::createForCreateWriteThread(11));
    writer->startUpload(false);
    ASSERT_TRUE(uploadStarted());
    // Answered on the Java thread just before the writer goes, handed to the main thread after.
    ImageUploaderNativeBridge::onSuccessImageUpload(uploaded("5"));
    writer->onTouchCancel();
    writer = nullptr;
    // Drops the test's own reference before the frame that delivers the queued answer, so the
    // writer may already be destroyed by then. Keeping it alive here would hide a delivery that
    // still used it.
    keep.reset();
    frame();
    EXPECT_FALSE(uploadStarted()) << "leaving withdrew the callbacks";
    // A second answer finds the slots empty.
    ImageUploaderNativeBridge::onSuccessImageUpload(uploaded("6"));
    frame();
}

TEST_F(ThreadWriteLayerTest, TheWriteBarOfTheBoardOpensANewPostWriterOverTheTown) {
    auto* panel = ThreadListLayer::create(11, "広場");
    town->addChild(panel, 7);
    frame();
    // The board's number 11 has to arrive as the new writer's id, in string form. The writer goes
    // on the town at order 17, above the board's 7, and not inside the board.
    panel->getEditBlockNode()->onTouchWrite();
    ASSERT_EQ(childrenOf<ThreadWriteLayer>(town).size(), 1u);
    ThreadWriteLayer* opened = childrenOf<ThreadWriteLayer>(town)[0];
    EXPECT_EQ(opened->getLocalZOrder(), 17);
    EXPECT_EQ(opened->getPostType(), ThreadWriteLayer::CreateWriteThread);
    EXPECT_EQ(opened->getId(), "11");
}

} // namespace
