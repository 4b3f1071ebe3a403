// The photo slide inside the viewer: its geometry and fittings, the frames' fetches
// through the texture cache, the drag limits, the release table with its providers and
// retagging, the pinch bounds, the drag-down close, the tap-block layer, and the movie
// tap that opens the overlay over the hidden bars.
#include <gtest/gtest.h>

#include <cmath>

#include "2d/ClippingRectangleNode.h"
#include "MediaTestSupport.h"
#include "Scene/Common/Layer/MediaList/VideoPlayLayer.h"
#include "image/Texture2D.h"
#include "ui/Button.h"
#include "ui/VideoPlayer.h"

using mediatest::MediaTest;
using vantor::Size;
using vantor::Vec2;

namespace {

// The slide's size in points. The drag thresholds below follow from it: a third of the width is
// 240 and two thirds are 480.
constexpr float kW = 720.f, kH = 1238.f;
// Half of 720 x 1238, where the drags and most taps begin. It lies well inside the current frame
// at scale 1.
const Vec2 kCentre(360.f, 619.f);

// Fixture that opens a viewer in the running scene and drives its slide with injected touches.
// Tests that open several viewers remove the old one first, then call open() again, which also
// refreshes the slide pointer.
class SlideTest : public MediaTest {
public:
    /// Opens a local list at start and answers the frames' first fetches with pictures.
    void open(const std::vector<ImageData>& items, int start) {
        viewer = MediaListLayer::createWithImageDataVector(items, start, nullptr);
        // The scene takes the viewer as a child, while the fixture keeps only a weak reference.
        // That is why alive() can report later that the viewer has closed itself.
        scene->addChild(viewer.get());
        slide = viewer->getPhotoSlideLayer();
        // A fatal assertion in a helper leaves only the helper, not the test that called it. It is
        // also why open() has to return void.
        ASSERT_NE(slide, nullptr);
        answerFetches();
    }
    /// Answers every queued fetch with a 40x30 picture; the index of the call to stopAt is
    /// left unanswered and returned (npos when it never came).
    size_t answerFetches(const std::string& stopAt = "") {
        // The list is read afresh on each pass, because answering one request may let another go
        // out. Stepping through a copy taken at the start could miss those.
        while (!http->unanswered().empty()) {
            const size_t i = http->unanswered().front();
            // Compared before replying, so the matching call is still open when its index goes
            // back to the test.
            if (http->call(i).url == stopAt) return i;
            reply(i, pngBytes(40, 30));
        }
        return std::string::npos;
    }
    vantor::Node* current() const { return slide->getPictureFrame(PhotoSlideLayer::kCurrentFrameTag); }
    // The right edge is position + (1 - anchor) x width x scale. A centred frame at scale 1 gives
    // 360 + 0.5 x 720 = 720. Dragging changes the anchor, so reading the position alone would not
    // show the movement.
    float rightX() const {
        vantor::Node* f = current();
        return PhotoSlideLayer::calcPictureFrameRightX(f->getAnchorPoint(), f->getPosition(), f->getContentSize(),
                                                       f->getScale());
    }
    float leftX() const {
        vantor::Node* f = current();
        return PhotoSlideLayer::calcPictureFrameLeftX(f->getAnchorPoint(), f->getPosition(), f->getContentSize(),
                                                      f->getScale());
    }
    /// A first-finger drag by dx, dy in steps equal moves, released or held.
    void drag(float dx, float dy, int steps, bool release = true) {
        // Each drag makes its own injector. A drag left held can still be finished by another one,
        // as the tests do with ended(last), so the touch does not depend on this object living on.
        vantor::TouchInjector touches;
        Vec2 at = kCentre;
        touches.began(at);
        for (int i = 0; i < steps; ++i) {
            // The number of steps sets the speed the slide sees: -120 in 3 steps is -40 per move,
            // while -216 in 20 steps is -10.8. Fewer steps over the same distance can turn a slow
            // drag into a fling.
            at = at + Vec2(dx / steps, dy / steps);
            touches.moved(at);
        }
        if (release) touches.ended(at);
        // Kept for drags with release set to false: the caller must end the touch at this point
        // later, or it stays down into the next step of the test.
        last = at;
    }

    // Opened at index 2, the centre is 53 with 52 and 54 beside it, so a slide either way still
    // has one more item, 55 or 51, to load.
    const std::vector<ImageData> kFive = {
        {"51", "picture"}, {"52", "picture"}, {"53", "picture"}, {"54", "picture"}, {"55", "picture"}};
    vantor::WeakRef<MediaListLayer> viewer;
    // Borrowed from the viewer and valid only while that viewer lives. Once the viewer is removed
    // or has closed, it must not be used until open() sets it again.
    PhotoSlideLayer* slide = nullptr;
    Vec2 last;
};

TEST(PhotoSlideGeometry, CornersAndTheAnchorsThatPutThemBack) {
    struct Case {
        Vec2 a, p;
        Size s;
        float k;
        Vec2 topRight, bottomLeft;
    };
    // Third row traced: right is 360 + 0.25 x 720 = 540, top is 619 + 0.75 x 1238 = 1547.5, left
    // is 360 - 0.75 x 720 = -180 and bottom is 619 - 0.25 x 1238 = 309.5. The last row has its
    // anchor on the top left corner, so only the right and bottom edges move with the scale.
    const Case cases[] = {
        {{0.5f, 0.5f}, {360, 619}, {720, 1238}, 1.f, {720, 1238}, {0, 0}},
        {{0.5f, 0.5f}, {360, 619}, {720, 1238}, 2.f, {1080, 1857}, {-360, -619}},
        {{0.75f, 0.25f}, {360, 619}, {720, 1238}, 1.f, {540, 1547.5f}, {-180, 309.5f}},
        {{0.f, 1.f}, {100, 200}, {40, 20}, 0.5f, {120, 200}, {100, 190}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " x" << c.k);
        EXPECT_EQ(PhotoSlideLayer::calcPictureFrameTopRight(c.a, c.p, c.s, c.k), c.topRight);
        EXPECT_FLOAT_EQ(PhotoSlideLayer::calcPictureFrameTopY(c.a, c.p, c.s, c.k), c.topRight.y);
        EXPECT_FLOAT_EQ(PhotoSlideLayer::calcPictureFrameRightX(c.a, c.p, c.s, c.k), c.topRight.x);
        EXPECT_EQ(PhotoSlideLayer::calcPictureFrameBottomLeft(c.a, c.p, c.s, c.k), c.bottomLeft);
        EXPECT_FLOAT_EQ(PhotoSlideLayer::calcPictureFrameBottomY(c.a, c.p, c.s, c.k), c.bottomLeft.y);
        EXPECT_FLOAT_EQ(PhotoSlideLayer::calcPictureFrameLeftX(c.a, c.p, c.s, c.k), c.bottomLeft.x);
        // Each anchor operation gives back the anchor that put the corner there.
        const Vec2 byTopRight = PhotoSlideLayer::calcAnchorPointPictureFrameByTopRight(c.topRight, c.p, c.s, c.k);
        // Compared with a tolerance, since going from anchor to corner and back divides by the
        // scaled size and can lose the last bits.
        EXPECT_NEAR(byTopRight.x, c.a.x, 1e-5);
        EXPECT_NEAR(byTopRight.y, c.a.y, 1e-5);
        EXPECT_FLOAT_EQ(PhotoSlideLayer::calcAnchorPointXPictureFrameByTopRight(c.topRight, c.p, c.s, c.k), byTopRight.x);
        EXPECT_FLOAT_EQ(PhotoSlideLayer::calcAnchorPointYPictureFrameByTopRight(c.topRight, c.p, c.s, c.k), byTopRight.y);
        const Vec2 byBottomLeft = PhotoSlideLayer::calcAnchorPointPictureFrameByBottomLeft(c.bottomLeft, c.p, c.s, c.k);
        EXPECT_NEAR(byBottomLeft.x, c.a.x, 1e-5);
        EXPECT_NEAR(byBottomLeft.y, c.a.y, 1e-5);
        EXPECT_FLOAT_EQ(PhotoSlideLayer::calcAnchorPointXPictureFrameByBottomLeft(c.bottomLeft, c.p, c.s, c.k),
                        byBottomLeft.x);
        EXPECT_FLOAT_EQ(PhotoSlideLayer::calcAnchorPointYPictureFrameByBottomLeft(c.bottomLeft, c.p, c.s, c.k),
                        byBottomLeft.y);
    }
    // A distance in points becomes a share of the frame's size: 72 / 720 = 0.1 and -619 / 1238 =
    // -0.5.
    EXPECT_EQ(PhotoSlideLayer::calcDeltaAnchorPoint(Vec2(72, -619), Size(720, 1238)), Vec2(0.1f, -0.5f));
    // The fling mean: an empty history is no fling either way.
    EXPECT_FLOAT_EQ(PhotoSlideLayer::calcMeanFloadDeque({-40, -20, -30}), -30.f);
    const float empty = PhotoSlideLayer::calcMeanFloadDeque({});
    // Checked separately because each comparison with NaN is false: a mean of 0 / 0 would pass the
    // two speed checks below unnoticed.
    EXPECT_FALSE(std::isnan(empty));
    EXPECT_FALSE(empty < -PhotoSlideLayer::kFlingSpeed);
    EXPECT_FALSE(empty > PhotoSlideLayer::kFlingSpeed);
}

TEST_F(SlideTest, BothFittingsShowTheWholeTextureAtOneScale) {
    struct Case {
        const char* name;
        int tw, th;
        bool horizontal;
        float scale;
    };
    // Fitting the whole picture takes the smaller ratio: 200 x 100 gives min(3.6, 12.38) = 3.6,
    // and 100 x 400 gives min(7.2, 3.095) = 3.095. Full width looks at the width alone, so 720 /
    // 1440 shrinks the last one to 0.5.
    const Case cases[] = {
        {"wide, whole", 200, 100, false, 3.6f},             // width-bound
        {"tall, whole", 100, 400, false, 1238.f / 400.f},   // height-bound
        {"tall, full width", 100, 400, true, 7.2f},         // as wide as the slide, whatever the height
        {"wide, full width", 1440, 100, true, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vantor::Texture2D* texture = vantor::TextureCache::instance().addImage(
            [&] {
                auto* image = new vantor::Image();
                const std::string png = pngBytes(c.tw, c.th);
                image->initWithImageData(reinterpret_cast<const unsigned char*>(png.data()), png.size());
                // Hands the creating reference to the autorelease pool, so the lambda can return
                // the image without anyone having to release it by hand.
                image->autorelease();
                return image;
            }(),
            std::string("fit_") + c.name);
        // Starts without a texture, so the texture, content size and texture rectangle checked
        // below must all come from the fitting call.
        vantor::Sprite* sprite = vantor::Sprite::create();
        if (c.horizontal) {
            PhotoSlideLayer::adjustSizeFitHorizontalFull(sprite, texture, kW);
        } else {
            PhotoSlideLayer::adjustSizeFitWholePicture(sprite, texture, Size(kW, kH));
        }
        EXPECT_EQ(sprite->getTexture(), texture);
        // The content size stays in texture pixels and the scale alone carries the fit. Setting
        // the fitted size here as well would enlarge the picture twice.
        EXPECT_EQ(sprite->getContentSize(), Size(c.tw, c.th));
        EXPECT_EQ(sprite->getTextureRect(), vantor::Rect(0, 0, c.tw, c.th));
        EXPECT_FLOAT_EQ(sprite->getScaleX(), c.scale);
        EXPECT_FLOAT_EQ(sprite->getScaleY(), c.scale);
    }
}

TEST_F(SlideTest, ACachedPictureIsUsedAtOnceAndAMissIsFetchedForItsOwnSprite) {
    {
        auto* image = new vantor::Image();
        const std::string png = pngBytes(36, 24);
        image->initWithImageData(reinterpret_cast<const unsigned char*>(png.data()), png.size());
        // The key has to match the one the slide builds from the item's id, and the texture has to
        // be cached before the viewer is created, because the frames are filled during creation.
        vantor::TextureCache::instance().addImage(image, "upload_image_reference_41.png");
        image->release();
    }
    viewer = MediaListLayer::createWithImageDataVector(
        {{"41", "picture"}, {"42", "picture"}, {"44", "movie"}}, 0, nullptr);
    scene->addChild(viewer.get());
    slide = viewer->getPhotoSlideLayer();
    EXPECT_EQ(logCount("###cache is used"), 1u);
    vantor::Sprite* shown = frameSprite(slide, PhotoSlideLayer::kCurrentFrameTag);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getTexture(), vantor::TextureCache::instance().getTextureForKey("upload_image_reference_41.png"));
    EXPECT_FLOAT_EQ(shown->getScaleX(), 20.f) << "fitted whole: 720 / 36";
    EXPECT_NE(vantor::SpriteFrameCache::instance().getSpriteFrameByName("upload_image_reference_41.png"), nullptr);
    // Item 41 came from the cache, so it is never asked for. Item 44 is two places on and has no
    // frame yet, which leaves 42 as the one request in the queue.
    EXPECT_TRUE(callsTo(pictureUrl("41")).empty());

    // The miss: the next frame's picture, asked at -9998 for its own sprite.
    ASSERT_EQ(queuedUrls(), std::vector<std::string>{pictureUrl("42")});
    HttpConnectNew::Request* fetch = HttpConnectNew::getRequestInFlight();
    ASSERT_NE(fetch, nullptr);
    EXPECT_EQ(fetch->getPriority(), HttpConnectNew::PRIORITY_PICTURE);
    EXPECT_EQ(fetch->getRequestTag(), HttpConnectNew::TAG_PICTURE);
    // The request names the sprite it was made for. A reply can thus be matched to that sprite,
    // even if the frame has been refilled since.
    EXPECT_EQ(fetch->getCallRef(), frameSprite(slide, PhotoSlideLayer::kNextFrameTag));
    EXPECT_FALSE(fetch->getRetransmissionFlg());
    reply(0, pngBytes(40, 30));
    EXPECT_NE(vantor::TextureCache::instance().getTextureForKey("upload_image_reference_42.png"), nullptr);
    EXPECT_NE(frameSprite(slide, PhotoSlideLayer::kNextFrameTag)->getTexture(), nullptr);

    // Sliding on asks for the movie's still; refilling that frame meanwhile drops the reply.
    slide->didSlidePictureFrameUpdate(PhotoSlideLayer::NEXT);
    ASSERT_EQ(http->last().url, movieImageUrl("44"));
    // Index of the movie's request, noted before the refill so that the late reply below goes to
    // exactly this call.
    const size_t still = http->count() - 1;
    slide->updateUploadImage(PhotoSlideLayer::kNextFrameTag, ImageData("45", "other"));
    reply(still, pngBytes(40, 30));
    // The late picture is dropped before it reaches the texture cache, not merely kept off the new
    // sprite. Movie stills use their own key prefix, apart from pictures with the same id.
    EXPECT_EQ(vantor::TextureCache::instance().getTextureForKey("upload_movie_image_reference_44.png"), nullptr);
    vantor::Sprite* refilled = frameSprite(slide, PhotoSlideLayer::kNextFrameTag);
    ASSERT_NE(refilled, nullptr);
    EXPECT_EQ(refilled->getTexture(), nullptr) << "an item of another type stays empty";
    // The still was the last call, so an unchanged count shows that the refill with an unknown
    // type sent nothing.
    EXPECT_EQ(http->count(), still + 1);
}

TEST_F(SlideTest, AMovieStillCarriesThePlaybackIcon) {
    open({{"61", "movie"}}, 0);
    vantor::Sprite* still = frameSprite(slide, PhotoSlideLayer::kCurrentFrameTag);
    ASSERT_NE(still, nullptr);
    // The icon is a child of the still, so its position is in the still's own unscaled
    // coordinates: half of the 40 x 30 reply is (20, 15), whatever the fitted scale.
    ASSERT_EQ(still->getChildrenCount(), 1u);
    EXPECT_EQ(still->getChildren().front()->getPosition(), Vec2(20, 15)) << "at the still's centre";
}

TEST_F(SlideTest, DragLimitsWithoutNeighbours) {
    struct Case {
        const char* name;
        std::vector<ImageData> items;
        int start;
        float scale;
        float dx;
        bool moves;
    };
    const std::vector<ImageData> one = {{"71", "picture"}};
    const std::vector<ImageData> two = {{"71", "picture"}, {"72", "picture"}};
    // A side without a neighbour refuses the move while the picture's edge sits on the slide's
    // edge. At scale 2 the right edge is at 1080, so there are 360 points to pan even on the last
    // item.
    const Case cases[] = {
        {"one item, left", one, 0, 1.f, -100, false},
        {"one item, right", one, 0, 1.f, 100, false},
        {"last item, left", two, 1, 1.f, -100, false},
        {"last item, right", two, 1, 1.f, 100, true},
        {"first item, left", two, 0, 1.f, -100, true},
        {"last item at scale 2, left", two, 1, 2.f, -100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.items, c.start);
        current()->setScale(c.scale);
        // Held on purpose: a release would snap the frame back and hide whether it had moved.
        drag(c.dx, 0, 10, false);
        // The exact comparison with 0.5 works because a refused move leaves the anchor untouched
        // rather than nearly centred.
        EXPECT_EQ(current()->getAnchorPoint().x != 0.5f, c.moves) << current()->getAnchorPoint().x;
        vantor::TouchInjector().ended(last);
        viewer->removeFromParent();
        frame();
    }
    // At scale 2 the last picture pans until its right edge meets the slide's, no further.
    open(two, 1);
    current()->setScale(2.f);
    // 60 moves of 10 points ask for 600, but only 360 are available. The stop can therefore fall
    // short by less than one move, which is the 10 point allowance below.
    drag(-600, 0, 60, false);
    EXPECT_GE(rightX(), kW);
    EXPECT_LT(rightX(), kW + 10.f);
}

TEST_F(SlideTest, TheReleaseSlidesOnOrSnapsBack) {
    struct Case {
        const char* name;
        float dx;
        int steps;
        const char* current;  ///< the item in the centre afterwards
        int nextCalls, prevCalls;
    };
    // Slow releases go by the edge: -216 leaves the right edge at 504, above 480, and snaps back,
    // while -288 leaves it at 432 and slides on. To the right, the left edge must pass 240. The
    // short drags stay within those limits and slide on speed alone, at 40 points per move.
    const Case cases[] = {
        {"slow left to 0.7 w", -216, 20, "53", 0, 0},
        {"slow left below 2w/3", -288, 20, "54", 1, 0},
        {"quick short left", -120, 3, "54", 1, 0},
        {"slow right to 0.3 w", 216, 20, "53", 0, 0},
        {"slow right beyond w/3", 288, 20, "52", 0, 1},
        {"quick short right", 120, 3, "52", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(kFive, 2);
        // Held, so that a frame the slide lets go of cannot be freed and its address reused
        // by the frame that replaces it.
        const vantor::RefPtr<vantor::Node> oldCurrent(current());
        const vantor::RefPtr<vantor::Node> oldPrev(slide->getPictureFrame(PhotoSlideLayer::kPrevFrameTag));
        const vantor::RefPtr<vantor::Node> oldNext(slide->getPictureFrame(PhotoSlideLayer::kNextFrameTag));
        // Taken once open() has answered the first fetches, so any growth comes from the release.
        const size_t before = http->count();
        drag(c.dx, 0, c.steps);
        EXPECT_NE(slide->getChildByTag(PhotoSlideLayer::kModalLayerTag), nullptr) << "touches blocked while it runs";
        advance(0.25f);
        EXPECT_EQ(slide->getChildByTag(PhotoSlideLayer::kModalLayerTag), nullptr);
        EXPECT_EQ(slide->getCurrentItem().id, c.current);
        EXPECT_EQ(viewer->getItems()[viewer->getCurrentIndex()].id, c.current) << "the viewer follows";
        vantor::Node* nowCurrent = current();
        ASSERT_NE(nowCurrent, nullptr);
        EXPECT_NEAR(leftX(), 0.f, 0.5f) << "the centre item fills the slide";
        EXPECT_NEAR(rightX(), kW, 0.5f);
        if (c.nextCalls + c.prevCalls == 0) {
            EXPECT_EQ(nowCurrent, oldCurrent.get());
            EXPECT_EQ(http->count(), before) << "a snap-back loads nothing";
        } else {
            const bool on = c.nextCalls == 1;
            // The incoming frame is the current one, the old current waits on the other side.
            EXPECT_EQ(nowCurrent, (on ? oldNext : oldPrev).get());
            EXPECT_EQ(slide->getPictureFrame(on ? PhotoSlideLayer::kPrevFrameTag : PhotoSlideLayer::kNextFrameTag),
                      oldCurrent.get());
            vantor::Node* fresh = slide->getPictureFrame(on ? PhotoSlideLayer::kNextFrameTag : PhotoSlideLayer::kPrevFrameTag);
            EXPECT_NE(fresh, (on ? oldPrev : oldNext).get());
            // Still previous, current and next: the frame on the far side must leave the clip when
            // the fresh one joins, or frames would pile up with each slide.
            EXPECT_EQ(slide->getClip()->getChildrenCount(), 3u);
            ASSERT_EQ(http->count(), before + 1) << "one new neighbour is loaded";
            EXPECT_EQ(http->last().url, pictureUrl(on ? "55" : "51"));
            // Waiting frames are centred 50 points beyond the edge: 720 + 50 + 360 = 1130 on the
            // right and -360 - 50 = -410 on the left.
            EXPECT_EQ(fresh->getPositionX(), on ? kW + 50 + kW / 2 : -kW / 2 - 50);
        }
        viewer->removeFromParent();
        frame();
        // A completed slide leaves its new neighbour's fetch open. It is answered after the viewer
        // is gone, so the next row starts with nothing pending.
        answerFetches();
    }
}

TEST_F(SlideTest, ProvidersAreAskedOncePerCompletedSlideAndCloseTheEnds) {
    open(kFive, 3);
    // The right edge ends at 420, below 480, so 54 gives way to 55 without a fling.
    drag(-300, 0, 20);  // to 55, the last
    advance(0.25f);
    EXPECT_EQ(viewer->getCurrentIndex(), 4);
    EXPECT_FALSE(slide->hasNext()) << "the provider answered no item";
    EXPECT_TRUE(slide->getNextItem().isEmpty());
    EXPECT_EQ(counterText(viewer.get()), "5/5");
    drag(-300, 0, 20);  // held at the end: nothing slides
    advance(0.25f);
    EXPECT_EQ(viewer->getCurrentIndex(), 4);
    answerFetches();
    drag(300, 0, 20);
    advance(0.25f);
    drag(300, 0, 20);
    advance(0.25f);
    // Two slides back from index 4. The neighbours checked next show that retagging kept the order
    // after a turn at the end, where there was no next item.
    EXPECT_EQ(viewer->getCurrentIndex(), 2);
    EXPECT_EQ(slide->getCurrentItem().id, "53");
    EXPECT_EQ(slide->getPrevItem().id, "52");
    EXPECT_EQ(slide->getNextItem().id, "54");
    EXPECT_EQ(counterText(viewer.get()), "3/5");
}

TEST_F(SlideTest, TouchesDuringTheReleaseAnimationAreSwallowed) {
    open(kFive, 2);
    // Too short and too slow to slide, 20 points per move with the right edge at 620, so this
    // starts a snap-back and puts up the tap-block layer.
    drag(-100, 0, 5);
    advance(0.1f);
    // Would reach 54 if it got through, since the same drag does so further down. Staying on 53
    // proves the whole gesture was blocked.
    drag(-300, 0, 20);  // swallowed by the tap-block layer
    advance(0.3f);
    EXPECT_EQ(slide->getCurrentItem().id, "53");
    drag(-300, 0, 20);
    advance(0.3f);
    EXPECT_EQ(slide->getCurrentItem().id, "54") << "taken once the block is gone";
}

TEST_F(SlideTest, PinchScalesFreelyUpToOneHundredAndBelowOneSpringsBack) {
    struct Case {
        float from, to;
        float during, after;
    };
    // The scale follows the ratio of the finger distances: 100 / 200 = 0.5, which springs back to
    // 1, and 600 / 4 = 150, which is held at 100 and stays there after the release.
    const Case cases[] = {{200, 100, 0.5f, 1.f}, {4, 600, 100.f, 100.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to / c.from);
        open(kFive, 2);
        vantor::TouchInjector touches;
        // The fingers lie evenly on both sides of the centre, so the pinch has no sideways drift
        // of its own.
        const Vec2 a = kCentre - Vec2(c.from / 2, 0), b = kCentre + Vec2(c.from / 2, 0);
        touches.began(a, 0);
        touches.began(b, 1);
        const int steps = 10;
        Vec2 pa = a, pb = b;
        for (int i = 1; i <= steps; ++i) {
            const float d = c.from + (c.to - c.from) * i / steps;
            pa = kCentre - Vec2(d / 2, 0);
            pb = kCentre + Vec2(d / 2, 0);
            touches.moved(pa, 0);
            touches.moved(pb, 1);
        }
        // Read while both fingers are down, before the release can end the pinch or start the
        // spring back.
        EXPECT_TRUE(slide->isPinching());
        EXPECT_NEAR(current()->getScale(), c.during, 0.02f);
        touches.ended(pb, 1);
        touches.ended(pa, 0);
        advance(0.3f);
        EXPECT_NEAR(current()->getScale(), c.after, 0.02f);
        if (c.after == 1.f) {
            EXPECT_EQ(current()->getAnchorPoint(), Vec2(0.5f, 0.5f));
        }
        EXPECT_EQ(slide->getCurrentItem().id, "53") << "a pinch never slides";
        EXPECT_NE(viewer.get(), nullptr);
        viewer->removeFromParent();
        frame();
        answerFetches();
    }
}

TEST_F(SlideTest, DraggingDownFadesTheViewerAndReleasingClosesIt) {
    open(kFive, 2);
    // A quarter of the height: (1 - 0.25) x 255 = 191.25. The drag is held so that the opacity can
    // be read before the release starts the closing fade.
    drag(0, -kH * 0.25f, 10, false);
    EXPECT_TRUE(slide->isDragFaded());
    EXPECT_NEAR(viewer->getOpacity(), 191, 1) << "about 75 %";
    vantor::TouchInjector().ended(last);
    // Half of the closing fade: the viewer must still exist here and be gone only after the next
    // step.
    advance(0.05f);
    EXPECT_TRUE(viewer.alive());
    advance(0.1f);
    EXPECT_FALSE(viewer.alive()) << "closed after its 0.1 s fade";

    // Back above the top before the release: open, at the opacity of the last fading move.
    open(kFive, 2);
    vantor::TouchInjector touches;
    touches.began(kCentre);
    touches.moved(kCentre + Vec2(0, -100));
    int faded = viewer->getOpacity();
    EXPECT_EQ(faded, 234) << "(1 - 100 / 1238) x 255";
    for (float y = -90; y <= 50; y += 10) {
        touches.moved(kCentre + Vec2(0, y));
        // Follows the opacity only while fading is on. The last such move is at y = -10, giving (1
        // - 10 / 1238) x 255, about 252.9, hence the range of 250 to 255 below.
        if (slide->isDragFaded()) faded = viewer->getOpacity();
    }
    EXPECT_FALSE(slide->isDragFaded());
    EXPECT_GT(faded, 250);
    EXPECT_LT(faded, 255);
    // No dragging up past the bottom: a move that would lift the bottom edge is refused.
    const float bottomY = PhotoSlideLayer::calcPictureFrameBottomY(
        current()->getAnchorPoint(), current()->getPosition(), current()->getContentSize(), current()->getScale());
    // The frame may rest up to one 10 point move below the slide's bottom, since a move that would
    // cross the edge is refused whole and not shortened. The extra 0.5 allows for rounding.
    EXPECT_LE(bottomY, 0.5f);
    EXPECT_GT(bottomY, -10.5f);
    touches.ended(kCentre + Vec2(0, 50));
    advance(0.3f);
    ASSERT_TRUE(viewer.alive());
    EXPECT_EQ(viewer->getOpacity(), faded);
}

TEST_F(SlideTest, TappingAMovieOpensTheOverlayOverHiddenBarsAndClosingShowsThem) {
    open({{"81", "picture"}, {"82", "movie"}}, 1);
    vantor::TouchInjector().tap(kCentre + Vec2(10, 0));
    ASSERT_EQ(http->last().url, movieUrlUrl("82"));
    // The slide itself is the request's reference here, not a sprite as with pictures: the reply
    // is an address to play, and the overlay appears only once it arrives.
    EXPECT_EQ(HttpConnectNew::getRequestInFlight()->getCallRef(), slide);
    EXPECT_EQ(HttpConnectNew::getRequestInFlight()->getPriority(), HttpConnectNew::PRIORITY_PICTURE);
    const size_t ask = http->count() - 1;
    reply(ask, "http://127.0.0.1:1/files/movies/82.mp4");
    auto* overlay = dynamic_cast<VideoPlayLayer*>(slide->getChildByName(VideoPlayLayer::kNodeName));
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getLocalZOrder(), PhotoSlideLayer::kVideoZ);
    vantor::VideoPlayer* player = overlay->getVideoPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->getURL(), "http://127.0.0.1:1/files/movies/82.mp4");
    EXPECT_EQ(player->getPlayCount(), 1);
    EXPECT_TRUE(player->isKeepAspectRatioEnabled());
    EXPECT_EQ(player->getContentSize(), Size(720, 1000));
    EXPECT_EQ(player->getPosition(), Vec2(360, 640));
    EXPECT_EQ(logCount("movie url=http://127.0.0.1:1/files/movies/82.mp4"), 1u);
    advance(0.15f);
    // Each bar moves 100 points out of view: the upper from 1238 to 1338, the lower from 0 to
    // -100. Closing must bring both back.
    EXPECT_EQ(viewer->getUpsideBar()->getPosition(), Vec2(0, 1338));
    EXPECT_EQ(viewer->getDownsideBar()->getPosition(), Vec2(0, -100));

    // The movie ending changes nothing; the close item does.
    player->simulateEvent(vantor::VideoPlayer::EventType::COMPLETED);
    frame();
    ASSERT_NE(slide->getChildByName(VideoPlayLayer::kNodeName), nullptr);
    overlay->close();
    advance(0.15f);
    EXPECT_EQ(slide->getChildByName(VideoPlayLayer::kNodeName), nullptr);
    EXPECT_EQ(viewer->getUpsideBar()->getPosition(), Vec2(0, 1238));
    EXPECT_EQ(viewer->getDownsideBar()->getPosition(), Vec2(0, 0));

    // A tap on a picture, or a drag on the movie, asks nothing.
    const size_t before = http->count();
    // Four moves of 10 points are too slow for a fling, and the left edge stops at 40, far short
    // of 240. The release must not count as a tap either, or it would ask for the movie's address.
    drag(40, 0, 4);
    advance(0.3f);
    ASSERT_EQ(slide->getCurrentItem().id, "82") << "a 40-point drag snaps back";
    EXPECT_EQ(http->count(), before);
    // Slides back to the first item. There is no item before it to load, so the request count can
    // still be compared with the one taken earlier.
    drag(300, 0, 20);
    advance(0.3f);
    ASSERT_EQ(slide->getCurrentItem().id, "81");
    vantor::TouchInjector().tap(kCentre);
    frame();
    EXPECT_EQ(http->count(), before);
}

TEST_F(SlideTest, TheOverlayClosesWithoutACallbackAndLetsTouchesThrough) {
    // Created alone and put straight into the scene, with no slide and no close callback, so
    // close() has to work with nobody to notify.
    vantor::WeakRef<VideoPlayLayer> overlay(VideoPlayLayer::create("http://m.test/1.mp4"));
    scene->addChild(overlay.get());
    EXPECT_EQ(logCount("VideoPlayLayer::init()"), 1u);
    // A listener beneath the overlay still gets a touch beside the player.
    int beneath = 0;
    auto* listener = vantor::EventListenerTouchOneByOne::create();
    // Counts the touch and returns true, which claims it. The listener belongs to the scene,
    // beneath the overlay, so it is reached only if the overlay does not swallow the touch.
    listener->onTouchBegan = [&beneath](vantor::Touch*, vantor::Event*) { return ++beneath > 0; };
    vantor::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
    // A player of 720 x 1000 centred at (360, 640) covers y from 140 to 1140, so y = 60 falls
    // below it.
    tap(Vec2(360, 60));
    EXPECT_EQ(beneath, 1);
    overlay->close();
    frame();
    EXPECT_FALSE(overlay.alive());
}

} // namespace
