// The town menu's camera button and the share window it opens: what is hidden while the
// town is taken and shown again afterwards, the flash and the window once the file is
// written, nodes let go before the end of the frame, the saved picture itself (with GL),
// and the window's card, share buttons, cancel and swallowed touches.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "2d/Sprite.h"
#include "Scene/Home/Layer/Screenshot/CaptchaScreenshotButton.h"
#include "Scene/Home/Layer/Screenshot/CaptchaScreenshotConfirmLayer.h"
#include "Scene/Home/Layer/TownMenu/TownMenuLayer.h"
#include "ShareTestSupport.h"
#include "image/Image.h"
#include "image/Texture2D.h"
#include "image/TextureCache.h"
#include "platform/GLView.h"
#include "renderer/Renderer.h"
#include "ui/Button.h"

using sharetest::Strings;
using vantor::Vec2;

namespace {

// Shared ground for all the capture tests, the GL ones included. camera() and openWindow() use
// townScene without a null check, so a test must have entered a town before calling them; window()
// may be called at any time.
class CaptureTest : public sharetest::ShareTest {
public:
    /// The flash sprites on node (its children at the flash's z-order).
    static std::vector<vantor::Node*> flashes(vantor::Node* node) {
        // The z-order is the only mark looked at, so another child placed at kFlashZ would be
        // counted as a flash too.
        std::vector<vantor::Node*> out;
        for (vantor::Node* child : node->getChildren())
            if (child->getLocalZOrder() == CaptchaScreenshotButton::kFlashZ) out.push_back(child);
        return out;
    }
    // Gives null both without a town and without a window, so a test can use it to show that
    // nothing has opened. The lookup is by name and yields a single node, so it can't tell one
    // window from two.
    CaptchaScreenshotConfirmLayer* window() const {
        return townScene == nullptr ? nullptr
                                    : dynamic_cast<CaptchaScreenshotConfirmLayer*>(townScene->getChildByName("CaptchaScreenshotConfirmLayer"));
    }
    /// The camera of the entered town's menu, the menu opened.
    CaptchaScreenshotButton* camera() {
        // The button is handed out only after 0.3 s of frames, so that a tap aimed at its place
        // comes after the menu's opening has been given time to run. Null means the menu or the
        // button was not found.
        auto* menu = dynamic_cast<TownMenuLayer*>(townScene->getChildByTag(TownScene::kMenuTag));
        if (menu == nullptr) return nullptr;
        menu->changeMenuMove();
        run(0.3f);
        return dynamic_cast<CaptchaScreenshotButton*>(menu->getStrip()->getChildByName("CaptchaScreenshotButton"));
    }
    std::string shotPath() const { return writable() + CaptchaScreenshotButton::kFileName; }
    /// The saves and captures written to a path (the town writes avatar textures as well).
    static size_t writesTo(const std::string& path) {
        // Each comparison adds 0 or 1. The path must match in full, which keeps writes to other
        // files out of the count.
        size_t n = 0;
        for (const auto& e : vantor::CaptureRecorder::entries()) n += e.fullPath == path;
        return n;
    }
    /// A texture of w x h from a picture file in the writable folder.
    vantor::Texture2D* texture(int w, int h) {
        // The size is part of the name, so pictures of different sizes never share a file: 720 by
        // 1280 goes to capture_720x1280.png. The file has to be written before addImage is asked
        // for that path.
        const std::string path = writable() + "capture_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
        writeFile(path, pngBytes(w, h));
        return vantor::TextureCache::instance().addImage(path);
    }
    /// The window opened from a texture of the design size, on the entered town.
    CaptchaScreenshotConfirmLayer* openWindow(const std::string& path) {
        // The picture shown and the path are independent here: the texture comes from its own PNG,
        // while path is only passed to the window. A test can therefore give shotPath() without
        // having taken a capture.
        CaptchaScreenshotConfirmLayer* layer = CaptchaScreenshotConfirmLayer::create(texture(720, 1280), path, townScene->getTownLayer());
        if (layer != nullptr) townScene->addChild(layer, CaptchaScreenshotButton::kConfirmZ);
        return layer;
    }
    /// The frame's child at x (the buttons stand at y 188; the cancel button at the middle).
    static vantor::Node* frameChildAt(CaptchaScreenshotConfirmLayer* layer, float x, float y) {
        // Position is the key because the four share buttons carry the same tag and the same
        // z-order. Null comes back when no child stands at that point, so check the result before
        // using it.
        for (vantor::Node* child : layer->getFrame()->getChildren())
            if (child->getPosition() == Vec2(x, y)) return child;
        return nullptr;
    }
};

TEST_F(CaptureTest, ChildrenNotKeptAreHiddenForTheCaptureAndEveryOneIsShownAgain) {
    vantor::Node* target = vantor::Node::create();
    scene->addChild(target);
    vantor::Node* kept = vantor::Node::create();
    vantor::Node* plain = vantor::Node::create();
    vantor::Node* hiddenBefore = vantor::Node::create();
    vantor::Node* heldElsewhere = vantor::Node::create();
    for (vantor::Node* n : {kept, plain, hiddenBefore, heldElsewhere}) target->addChild(n);
    // Hidden before the capture starts, yet expected to be visible at the end: the save shows
    // every child it went over and does not bring back the earlier state.
    hiddenBefore->setVisible(false);
    // Two more holders: the count is well above what the save's own holding adds.
    vantor::RefPtr<vantor::Node> holder1(heldElsewhere), holder2(heldElsewhere);
    vantor::Node* grandchild = vantor::Node::create();
    kept->addChild(grandchild);

    QelVector<vantor::Node*> use;
    use.insert(kept);
    use.insert(grandchild);  // only direct children count: listing it changes nothing
    CaptchaScreenshotButton* button = CaptchaScreenshotButton::create(target, use, nullptr);
    ASSERT_NE(button, nullptr);
    button->setPosition(600, 200);
    // The button goes on the scene and not under target, so hiding the target's children leaves it
    // alone.
    scene->addChild(button, 5);
    // Emptied right before the tap, so that the list compared below holds the sounds of this tap
    // and no others.
    clearSounds();
    tap(button);
    EXPECT_EQ(sounds(), Strings{"button.mp3"});
    EXPECT_TRUE(kept->isVisible());
    EXPECT_TRUE(grandchild->isVisible());
    // These checks stand between the tap and settle(), the only time at which the hidden state can
    // be seen. The invisible nodes are the ones absent from the keep list.
    for (vantor::Node* n : {plain, hiddenBefore, heldElsewhere}) EXPECT_FALSE(n->isVisible()) << "hidden until the file is written";
    EXPECT_TRUE(button->isTouchEnabled());
    EXPECT_EQ(target->getChildByName("logo"), nullptr);
    for (vantor::Node* child : target->getChildren()) {
        auto* sprite = dynamic_cast<vantor::Sprite*>(child);
        // The nodes added above are plain ones, so a sprite with a texture would be the logo left
        // behind under another name. The name check alone would miss that.
        EXPECT_TRUE(sprite == nullptr || sprite->getTexture() == nullptr) << "the logo is on the capture only";
    }
    // Lets the pending write finish and its callback run. Everything that is expected after the
    // save has to be checked below this call.
    settle();
    // Fatal on purpose, since the next line indexes entry 0. The count also shows that one tap
    // makes one write.
    ASSERT_EQ(vantor::CaptureRecorder::entries().size(), 1u);
    EXPECT_EQ(vantor::CaptureRecorder::entries()[0].fullPath, shotPath());
    for (vantor::Node* n : {kept, plain, hiddenBefore, heldElsewhere}) EXPECT_TRUE(n->isVisible()) << "every hidden node is back";
    ASSERT_EQ(flashes(target).size(), 1u);
    auto* flash = dynamic_cast<vantor::Sprite*>(flashes(target)[0]);
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->getColor(), vantor::Color3B::WHITE);
    EXPECT_EQ(flash->getContentSize(), vantor::Size(720, 1280));
    // The middle of the 720 by 1280 area, so a flash of that size covers it from edge to edge.
    EXPECT_EQ(flash->getPosition(), Vec2(360, 640));
    EXPECT_LE(flash->getOpacity(), 125);
    // The lower bound leaves room for the frames that settle() has run: a straight fade from 125
    // over 0.5 s would get down to 60 only after about 0.26 s.
    EXPECT_GT(flash->getOpacity(), 60) << "the fade has only begun";
    run(0.6f);
    EXPECT_TRUE(flashes(target).empty()) << "the flash goes after 0.5 s";
    // The three owners left are the target's child list, holder1 and holder2. A hold that the save
    // had forgotten to release would make it four or more.
    EXPECT_EQ(holder1->getReferenceCount(), 3u) << "the save let its holds go";
}

TEST_F(CaptureTest, ATargetAndAButtonLetGoBeforeTheFrameEndsAreCalledBackSafely) {
    vantor::Node* target = vantor::Node::create();
    scene->addChild(target);
    vantor::Node* child = vantor::Node::create();
    target->addChild(child);
    CaptchaScreenshotButton* button = CaptchaScreenshotButton::create(target, QelVector<vantor::Node*>(), nullptr);
    ASSERT_NE(button, nullptr);
    button->setPosition(600, 200);
    scene->addChild(button, 5);
    tap(button);
    EXPECT_FALSE(child->isVisible());
    // Keeps the child alive past the removal of its parent, so that its visibility can still be
    // read at the end of the test.
    vantor::RefPtr<vantor::Node> watch(child);
    target->removeFromParentAndCleanup(true);
    button->removeFromParentAndCleanup(true);
    // Removal alone may leave references waiting in the pool. Draining it here, before the write
    // completes, means that the callback has only the save's own holds to rely on for target and
    // button.
    vantor::AutoreleasePool::instance().drain();
    settle();  // under ASan a read of a destroyed node would stop the suite here
    EXPECT_EQ(vantor::CaptureRecorder::entries().size(), 1u);
    EXPECT_TRUE(watch->isVisible()) << "shown again though its scene let it go";
    // Passes the time a flash would last, so that anything still scheduled for the removed nodes
    // runs inside this test.
    run(0.6f);
}

TEST_F(CaptureTest, InTheTownTheSaveShowsTheFurnitureAgainFlashesAndOpensTheWindow) {
    ASSERT_NE(enterTownWithEvent(nullptr), nullptr);
    CaptchaScreenshotButton* cam = camera();
    ASSERT_NE(cam, nullptr);
    // The camera must carry this very town layer, the same object that openWindow() passes to the
    // window by hand.
    EXPECT_EQ(cam->getTownLayer(), townScene->getTownLayer());
    vantor::Node* footer = townScene->getChildByTag(TownScene::kFooterTag);
    ASSERT_NE(footer, nullptr);
    tap(cam);
    EXPECT_FALSE(footer->isVisible()) << "the footer is not in the picture";
    EXPECT_TRUE(townScene->getTownLayer()->isVisible());
    EXPECT_EQ(window(), nullptr) << "nothing opens before the file is written";
    EXPECT_TRUE(flashes(townScene).empty());
    // The checks above describe the town while the write is pending, the ones below the town after
    // it. Moving a check across this line changes what it proves.
    settle();
    EXPECT_TRUE(footer->isVisible());
    EXPECT_EQ(flashes(townScene).size(), 1u);
    CaptchaScreenshotConfirmLayer* first = window();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getLocalZOrder(), CaptchaScreenshotButton::kConfirmZ);
    EXPECT_TRUE(vantor::FileUtils::instance().isFileExist(shotPath()));
    run(0.6f);
    EXPECT_TRUE(flashes(townScene).empty());

    // A second capture after the first window is closed: the same file again, one flash
    // that goes as well, one window.
    tap(first->getCancelButton());
    EXPECT_EQ(window(), nullptr);
    // The same button is tapped again without opening the menu anew, so closing the window has to
    // leave the menu and its camera usable.
    tap(cam);
    settle();
    // Both captures go to the one fixed file name, so the second replaces the first. The recorder
    // lists them as two writes to the same path.
    EXPECT_EQ(writesTo(shotPath()), 2u);
    run(0.6f);
    EXPECT_TRUE(flashes(townScene).empty()) << "no flash is left behind";
    int windows = 0;
    // Counted by type over all children, because window() would return a single node even if two
    // windows were open.
    for (vantor::Node* child : townScene->getChildren()) windows += dynamic_cast<CaptchaScreenshotConfirmLayer*>(child) != nullptr;
    EXPECT_EQ(windows, 1);
}

TEST_F(CaptureTest, ANullTextureOpensNoWindowAndANullTargetMakesNoButton) {
    EXPECT_EQ(CaptchaScreenshotConfirmLayer::create(nullptr, shotPath(), nullptr), nullptr);
    EXPECT_EQ(CaptchaScreenshotButton::create(nullptr, QelVector<vantor::Node*>(), nullptr), nullptr);
}

// --- the window ---

TEST_F(CaptureTest, TheCardShowsTheCaptureFlippedAndShrinksAndRisesInHalfASecond) {
    ASSERT_NE(enterTownWithEvent(nullptr), nullptr);
    CaptchaScreenshotConfirmLayer* layer = openWindow(shotPath());
    ASSERT_NE(layer, nullptr);
    auto* shade = dynamic_cast<vantor::Sprite*>(layer->getChildByTag(CaptchaScreenshotConfirmLayer::kBackgroundTag));
    ASSERT_NE(shade, nullptr);
    EXPECT_EQ(shade->getColor(), vantor::Color3B::BLACK);
    EXPECT_EQ(shade->getOpacity(), 128);
    EXPECT_EQ(shade->getContentSize(), vantor::Size(720, 1280));
    EXPECT_EQ(shade->getLocalZOrder(), 0);
    vantor::Sprite* card = layer->getCard();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->getLocalZOrder(), 1);
    EXPECT_EQ(card->getColor(), vantor::Color3B::WHITE);
    EXPECT_EQ(card->getContentSize(), vantor::Size(740, 1300)) << "the capture and a 10 point margin";
    EXPECT_EQ(card->getPosition(), Vec2(360, 640));
    ASSERT_EQ(card->getChildren().size(), 1u);
    auto* capture = dynamic_cast<vantor::Sprite*>(card->getChildren().front());
    ASSERT_NE(capture, nullptr);
    EXPECT_TRUE(capture->isFlippedY()) << "a render texture comes out upside down";
    EXPECT_EQ(capture->getAnchorPoint(), Vec2(0, 0));
    // With the anchor at its lower left corner, the picture leaves 10 points on each side: 10 +
    // 720 + 10 = 740 and 10 + 1280 + 10 = 1300, the size of the card.
    EXPECT_EQ(capture->getPosition(), Vec2(10, 10));
    EXPECT_EQ(capture->getContentSize(), vantor::Size(720, 1280));
    ASSERT_NE(layer->getFrame(), nullptr);
    EXPECT_EQ(layer->getFrame()->getLocalZOrder(), 3);
    EXPECT_EQ(layer->getFrame()->getPosition(), Vec2(360, 200));
    EXPECT_EQ(layer->getFrame()->getContentSize(), vantor::Size(700, 346));

    run(0.1f, 0.02f);
    const float early = card->getScale();
    // The bound is 0.815. At 0.1 s of 0.5 s a steady shrink from 1 to 0.63 would still be at 0.926
    // and fail, so only a movement that is fast at the start passes.
    EXPECT_LT(early, 1.f - 0.37f * 0.5f) << "it eases out: over half the way after a fifth of the time";
    // Together with the 0.1 s above this makes exactly 0.5 s, so the card must have reached its
    // final scale and have risen from y 640 to 800.
    run(0.4f, 0.02f);
    EXPECT_FLOAT_EQ(card->getScale(), 0.63f);
    EXPECT_FLOAT_EQ(card->getPosition().x, 360.f);
    EXPECT_FLOAT_EQ(card->getPosition().y, 800.f);
}

TEST_F(CaptureTest, TheFourButtonsShareTheCaptureFileWithTheSiteAddressAndTheWindowStays) {
    // Set before the town is entered and the window opened, so the address is in place whichever
    // of them reads it.
    AppSettings::setWebSiteUrl("https://quillmoor.example/top");
    ASSERT_NE(enterTownWithEvent(nullptr), nullptr);
    const std::string path = shotPath();
    CaptchaScreenshotConfirmLayer* layer = openWindow(path);
    ASSERT_NE(layer, nullptr);
    // x picks the button on the frame; call is the expected record, the name of the called
    // function followed by its arguments in order.
    struct Case {
        float x;
        Strings call;
    };
    const std::string site = "https://quillmoor.example/top";
    // The calls differ in more than their name: Twitter's message has a hash tag added, and LINE
    // gets the path alone, with neither message nor address.
    const std::vector<Case> cases = {
        {170, {"openOther", "メッセージ", site, path}},
        {290, {"openFaceBookWithImage", "メッセージ", site, path}},
        {410, {"openTwitter", "メッセージ #クイルモア", site, path}},
        {530, {"openLineWithImage", path}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        vantor::Node* button = frameChildAt(layer, c.x, 188);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getLocalZOrder(), CaptchaScreenshotConfirmLayer::kButtonTag);
        EXPECT_EQ(button->getTag(), CaptchaScreenshotConfirmLayer::kButtonTag);
        // Without this the calls of earlier cases would still be in shares(), and the comparison
        // with a list of exactly one call would fail from the second case on.
        qmtest::clearRecorded(env);
        tap(button);
        EXPECT_EQ(shares(), std::vector<Strings>{c.call});
        EXPECT_EQ(window(), layer) << "sharing leaves the window open";
    }
    // Gives a capture started by one of the taps time to be recorded before the entries are
    // searched.
    settle();
    for (const auto& e : vantor::CaptureRecorder::entries())
        EXPECT_NE(e.kind, vantor::CaptureRecorder::Kind::ScreenCapture) << "none of them captures again: " << e.fullPath;
    // openWindow() only passes the path on, so a single write here would mean that the window or a
    // share had saved the picture itself.
    EXPECT_EQ(writesTo(shotPath()), 0u);
}

TEST_F(CaptureTest, CancelReportsAScreenshotEventOnceWhenAFacebookOrTwitterShareMarkedIt) {
    // One run of the window: the kind of event the town is entered with (null for none), the
    // buttons tapped in order, and how many reports cancel is expected to add.
    struct Case {
        const char* name;
        const char* event;
        std::vector<float> shared;  // the buttons tapped, by x
        size_t finishes;
    };
    // Two things must come together for a report: an event of the kind screenshot_posting, and at
    // least one Facebook or Twitter share. Further shares do not add reports, as the case 290,
    // 290, 410 with its single finish shows.
    const std::vector<Case> cases = {
        {"no share", "screenshot_posting", {}, 0},
        {"Facebook", "screenshot_posting", {290}, 1},
        {"Twitter", "screenshot_posting", {410}, 1},
        {"Facebook twice and Twitter", "screenshot_posting", {290, 290, 410}, 1},
        {"LINE", "screenshot_posting", {530}, 0},
        {"other apps", "screenshot_posting", {170}, 0},
        {"Facebook for another kind of event", "thread_posting", {290}, 0},
        {"Facebook without an event", nullptr, {290}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TownLayer* town = enterTownWithEvent(c.event);
        ASSERT_NE(town, nullptr);
        // Taken afresh in each case, so that only the growth is compared and reports from earlier
        // cases do not matter.
        const size_t before = finishes();
        CaptchaScreenshotConfirmLayer* layer = openWindow(shotPath());
        ASSERT_NE(layer, nullptr);
        for (float x : c.shared) tap(frameChildAt(layer, x, 188));
        EXPECT_EQ(finishes(), before) << "nothing is reported before cancel";
        clearSounds();
        tap(layer->getCancelButton());
        EXPECT_EQ(sounds(), Strings{"button.mp3"});
        EXPECT_EQ(window(), nullptr) << "cancel closes the window";
        EXPECT_EQ(finishes() - before, c.finishes);
        // calls.back() needs a list that is not empty, so the body is read only where a report is
        // expected. The last call is the one this case has just made.
        if (c.finishes > 0) {
            const auto calls = callsTo(std::string(kHost) + TownLayer::kFinishEventPath);
            EXPECT_NE(http->call(calls.back()).body.find("event_log_id=31"), std::string::npos);
        }
    }
}

TEST_F(CaptureTest, ADragOffCancelKeepsTheWindowAndTouchesElsewhereReachNothingBelow) {
    ASSERT_NE(enterTownWithEvent(nullptr), nullptr);
    bool reached = false;
    vantor::Button* below = vantor::Button::create("init/Common/bt_cancel.png");
    below->setPosition(360, 1100);
    // The flag only ever goes from false to true, so one check after both taps covers them
    // together. It is captured by reference and must outlive the taps.
    below->addTouchEventListener([&](vantor::Ref*, vantor::Widget::TouchEventType t) {
        reached |= t == vantor::Widget::TouchEventType::ENDED;
    });
    townScene->addChild(below, 50);
    CaptchaScreenshotConfirmLayer* layer = openWindow(shotPath());
    ASSERT_NE(layer, nullptr);
    // The first tap lands right on the button below, the second on a spot near the corner. Neither
    // may get through, and neither may close the window.
    tap(Vec2(360, 1100));
    tap(Vec2(40, 40));
    EXPECT_FALSE(reached) << "the window swallows every touch";
    EXPECT_EQ(window(), layer);

    // Read once while the window is open. The gestures below work with coordinates alone, so the
    // cancel button is not needed again after the second one has closed the window.
    const Vec2 c = centreOf(layer->getCancelButton());
    clearSounds();
    vantor::TouchInjector injector;
    injector.began(c);
    // The two gestures bracket the limit: 30.5 points along x is too far, and exactly 30 along y
    // still counts. The limit itself thus belongs to the tap.
    injector.moved(c + Vec2(30.5f, 0));
    injector.ended(c + Vec2(30.5f, 0));
    EXPECT_EQ(window(), layer) << "more than 30 points is a drag";
    EXPECT_TRUE(sounds().empty());
    injector.began(c);
    injector.ended(c + Vec2(0, 30));
    EXPECT_EQ(window(), nullptr) << "30 points is still a tap";
}

// --- the saved picture, drawn with GL ---

class CaptureGLTest : public CaptureTest, public ::testing::WithParamInterface<vantor::Size> {
public:
    // Replaces the renderer's state with a real offscreen context of the tested screen size. The
    // frame size and the design size must both be set before a test asks for the visible size.
    void SetUp() override {
        CaptureTest::SetUp();
        const vantor::Size frameSize = GetParam();
        vantor::Renderer::instance().reset();
        view = vantor::RefPtr<vantor::GLView>(vantor::GLView::createOffscreen("capture", frameSize));
        // Drops the pool's reference, so that from here on the member view is what keeps the
        // context alive.
        vantor::AutoreleasePool::instance().drain();
        // A fatal failure in SetUp makes gtest skip the test body, so no test draws without a
        // context; TearDown still runs.
        ASSERT_TRUE(view) << "no EGL context";
        director()->setFrameSize(frameSize.width, frameSize.height);
        vantor::Renderer::instance().setDesignSize(vantor::Size(720, 1280));
    }
    void TearDown() override {
        // The base goes first, while the GL context still exists, so that what it lets go can free
        // its GL resources. Then the view is released, the pool drained, and the renderer reset
        // last.
        CaptureTest::TearDown();
        view.reset();
        vantor::AutoreleasePool::instance().drain();
        vantor::Renderer::instance().reset();
    }
    vantor::RefPtr<vantor::GLView> view;
};

TEST_P(CaptureGLTest, TheFileHasTheVisibleSizeAndTheLogoInItsTopLeftCorner) {
    const vantor::Size visible = director()->getVisibleSize();
    // Compares the shape without dividing. For 360 by 640 both sides are 5760, so the check is
    // skipped; for 480 by 640 it is 7680 against 5760, and the visible width must exceed the
    // design's 720.
    if (GetParam().width * 16 > GetParam().height * 9) {
        EXPECT_GT(visible.width, 720.f) << "a screen wider than 9:16";
    }
    vantor::Node* target = vantor::Node::create();
    scene->addChild(target);
    // A sprite with a real picture in the middle of the design area: if hiding failed, it would
    // leave opaque pixels in the file.
    vantor::Sprite* hidden = vantor::Sprite::create("init/Common/bt_cancel.png");
    hidden->setPosition(360, 640);
    target->addChild(hidden);
    CaptchaScreenshotButton* button = CaptchaScreenshotButton::create(target, QelVector<vantor::Node*>(), nullptr);
    ASSERT_NE(button, nullptr);
    button->setPosition(600, 200);
    scene->addChild(button, 5);
    tap(button);
    settle();
    vantor::RefPtr<vantor::Image> image = vantor::CaptureRecorder::readPNG(shotPath());
    ASSERT_TRUE(image) << shotPath();
    // The file is measured in visible size, not in screen pixels, so the 360 by 640 screen does
    // not give a 360 by 640 picture.
    EXPECT_EQ(image->getWidth(), static_cast<int>(visible.width));
    EXPECT_EQ(image->getHeight(), static_cast<int>(visible.height));
    // Rows from the top. The logo (160 x 60) stands at the top left; nothing else was kept.
    auto alphaAt = [&](int x, int yFromTop) {
        const unsigned char* data = image->getData();
        // Four bytes per pixel with alpha as the last, rows stored from the top. In a picture 720
        // wide, the point (80, 30) is at (30 * 720 + 80) * 4 + 3 = 86723. The caller must stay
        // inside the picture.
        return data[(static_cast<size_t>(yFromTop) * image->getWidth() + x) * 4 + 3];
    };
    EXPECT_GT(alphaAt(80, 30), 0) << "the logo";
    EXPECT_GT(alphaAt(5, 5), 0) << "the logo's corner";
    // 40 points beyond the logo's width of 160; the next check is 40 below its height of 60. An
    // alpha of 0 shows that the background stays transparent.
    EXPECT_EQ(alphaAt(200, 30), 0) << "right of the logo";
    EXPECT_EQ(alphaAt(80, 100), 0) << "below the logo";
    EXPECT_EQ(alphaAt(image->getWidth() / 2, image->getHeight() / 2), 0) << "a hidden child is not drawn";
    EXPECT_TRUE(hidden->isVisible());
    // The capture's own name is the same for every screen, so a copy is kept under a name with the
    // screen size. Overwriting lets a repeated run replace the older copy instead of failing.
    const std::string shots = std::string(std::getenv("QM_BINARY_DIR")) + "/tests/share/screens/";
    std::filesystem::create_directories(shots);
    std::filesystem::copy_file(shotPath(), shots + "capture_" + std::to_string(static_cast<int>(GetParam().width)) + "x" +
                                               std::to_string(static_cast<int>(GetParam().height)) + ".png",
                               std::filesystem::copy_options::overwrite_existing);
    // Lets the 0.5 s flash end before TearDown takes the scene and the context away.
    run(0.6f);
}

INSTANTIATE_TEST_SUITE_P(Screens, CaptureGLTest, ::testing::Values(vantor::Size(360, 640), vantor::Size(480, 640)),
                         [](const ::testing::TestParamInfo<vantor::Size>& info) {
                             // Gives names such as 360x640. The casts matter: to_string on a float
                             // would add a decimal point, which gtest does not accept in a test
                             // name.
                             return std::to_string(static_cast<int>(info.param.width)) + "x" +
                                    std::to_string(static_cast<int>(info.param.height));
                         });

} // namespace
