/*
 * Shows one picture or movie still at a time between two neighbour frames and lets the user drag,
 * fling, pinch or pull it down. The current frame keeps its position at the centre and moves by
 * changes of its anchor point, while the neighbours are placed from its edges. A release compares
 * those edges with the slide's and either advances, springs back or closes the parent. After an
 * advance the frames swap tags, the matching provider supplies the next item beyond, and a fresh
 * frame is filled. Entering builds the frames from the items init stored; leaving withdraws the
 * slide's requests.
 */
#include "Scene/Common/Layer/MediaList/PhotoSlideLayer.h"

#include <algorithm>

#include "2d/ClippingRectangleNode.h"
#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Scene/Common/Layer/MediaList/VideoPlayLayer.h"
#include "Scene/Talk/TalkScene.h"
#include "Tools/Helpers.h"
#include "Tools/QelActionInterval.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/TSimpleGestureRecognizer.h"
#include "Tools/Utility.h"
#include "actions/ActionEase.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "base/Director.h"
#include "image/Texture2D.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/Touch.h"

using vantor::Size;
using vantor::Vec2;

// Returns null when init fails; otherwise the slide is autoreleased, so the caller has to add it
// to a parent or retain it.
PhotoSlideLayer* PhotoSlideLayer::create(ImageAdjustType adjustType, const Size& size, const ImageData& prev,
                                         const ImageData& current, const ImageData& next, const Provider& prevProvider,
                                         const Provider& nextProvider, const std::function<void()>& onMovieOpen,
                                         const std::function<void()>& onMovieClose) {
    auto* slide = new PhotoSlideLayer();
    if (slide->init(adjustType, size, prev, current, next, prevProvider, nextProvider, onMovieOpen, onMovieClose)) {
        slide->autorelease();
        return slide;
    }
    delete slide;
    return nullptr;
}

// Repeats the withdrawal of onExit for a slide that is destroyed without having left a scene.
PhotoSlideLayer::~PhotoSlideLayer() { HttpConnectNew::removeRequestByRequestedRefPointer(this); }

// Stores the items and callbacks and makes the clipping node, but builds no frame and requests no
// image; onEnter does that. The clip has the slide's size, so neighbours parked outside it stay
// hidden.
bool PhotoSlideLayer::init(ImageAdjustType adjustType, const Size& size, const ImageData& prev,
                           const ImageData& current, const ImageData& next, const Provider& prevProvider,
                           const Provider& nextProvider, const std::function<void()>& onMovieOpen,
                           const std::function<void()>& onMovieClose) {
    if (!Layer::init()) return false;
    _adjust_type = adjustType;
    _size = size;
    setContentSize(size);
    _clip = vantor::ClippingRectangleNode::create(vantor::Rect(0, 0, size.width, size.height));
    _clip->setContentSize(size);
    addChild(_clip, 0, kClipTag);
    _first_prev = prev;
    _first_current = current;
    _first_next = next;
    _prev_item = prev;
    _current_item = current;
    _next_item = next;
    _prev_provider = prevProvider;
    _next_provider = nextProvider;
    _on_movie_open = onMovieOpen;
    _on_movie_close = onMovieClose;
    // An empty neighbour marks an end of the list. The flag stops both the drag and the slide
    // towards that side, although a frame is still created there.
    if (prev.isEmpty()) _has_prev = false;
    if (next.isEmpty()) _has_next = false;
    return true;
}

void PhotoSlideLayer::onEnter() {
    Layer::onEnter();
    initEventListener();
    initGestureRecognizer();
    // The frames are made once; a slide that re-enters keeps the ones it has.
    if (getPictureFrame(kCurrentFrameTag) != nullptr) return;
    // Each frame has to exist before it is filled, because updateUploadImage looks it up by tag.
    // Alignment comes last, since all three frames start at the centre on top of each other.
    createPictureFrame(kPrevFrameTag);
    updateUploadImage(kPrevFrameTag, _first_prev);
    createPictureFrame(kCurrentFrameTag);
    updateUploadImage(kCurrentFrameTag, _first_current);
    createPictureFrame(kNextFrameTag);
    updateUploadImage(kNextFrameTag, _first_next);
    alignSidePictureFrame();
}

void PhotoSlideLayer::onExit() {
    Layer::onExit();
    HttpConnectNew::removeRequestByRequestedRefPointer(this);
}

void PhotoSlideLayer::initEventListener() {
    popup_parts::routeTouchesOnce(_touch_listener, this, false);
}

// The recognizer is kept when the slide enters again. It is fed by the touch handlers below and
// reports pinches back through onGesturePinch.
void PhotoSlideLayer::initGestureRecognizer() {
    if (_gesture_recognizer) return;
    _gesture_recognizer = std::make_unique<TSimpleGestureRecognizer>();
    _gesture_recognizer->init();
    _gesture_recognizer->setGestureHandler(this);
    _gesture_recognizer->setPinchEnabled(true);
    _gesture_recognizer->setTapRequiresDoubleTapRecognitionToFail(true);
}

vantor::Node* PhotoSlideLayer::getPictureFrame(int tag) const {
    return _clip ? _clip->getChildByTag(tag) : nullptr;
}

// --- Geometry ---

Vec2 PhotoSlideLayer::calcPictureFrameTopRight(const Vec2& a, const Vec2& p, const Size& s, float k) {
    return Vec2(p.x + k * (s.width - a.x * s.width), p.y + k * (s.height - a.y * s.height));
}
float PhotoSlideLayer::calcPictureFrameTopY(const Vec2& a, const Vec2& p, const Size& s, float k) {
    return calcPictureFrameTopRight(a, p, s, k).y;
}
float PhotoSlideLayer::calcPictureFrameRightX(const Vec2& a, const Vec2& p, const Size& s, float k) {
    return calcPictureFrameTopRight(a, p, s, k).x;
}
Vec2 PhotoSlideLayer::calcPictureFrameBottomLeft(const Vec2& a, const Vec2& p, const Size& s, float k) {
    return Vec2(p.x - k * a.x * s.width, p.y - k * a.y * s.height);
}
float PhotoSlideLayer::calcPictureFrameBottomY(const Vec2& a, const Vec2& p, const Size& s, float k) {
    return calcPictureFrameBottomLeft(a, p, s, k).y;
}
float PhotoSlideLayer::calcPictureFrameLeftX(const Vec2& a, const Vec2& p, const Size& s, float k) {
    return calcPictureFrameBottomLeft(a, p, s, k).x;
}
// Turns a distance in points into a fraction of the unscaled size. The scale is not included, so
// the caller divides by it as well.
Vec2 PhotoSlideLayer::calcDeltaAnchorPoint(const Vec2& d, const Size& s) { return Vec2(d.x / s.width, d.y / s.height); }
// The inverse of calcPictureFrameTopRight: gives the anchor point that puts the top right corner
// at t while p stays fixed. With p.x 360, width 720 and k 1, a right edge at 0 needs (720 - (0 -
// 360)) / 720 = 1.5, so results outside 0 to 1 are normal. The size and k must not be zero.
Vec2 PhotoSlideLayer::calcAnchorPointPictureFrameByTopRight(const Vec2& t, const Vec2& p, const Size& s, float k) {
    return Vec2((k * s.width - (t.x - p.x)) / s.width / k, (k * s.height - (t.y - p.y)) / s.height / k);
}
float PhotoSlideLayer::calcAnchorPointXPictureFrameByTopRight(const Vec2& t, const Vec2& p, const Size& s, float k) {
    return calcAnchorPointPictureFrameByTopRight(t, p, s, k).x;
}
float PhotoSlideLayer::calcAnchorPointYPictureFrameByTopRight(const Vec2& t, const Vec2& p, const Size& s, float k) {
    return calcAnchorPointPictureFrameByTopRight(t, p, s, k).y;
}
// The inverse of calcPictureFrameBottomLeft. With p.x 360, width 720 and k 1, a left edge at 720
// needs (360 - 720) / 720 = -0.5.
Vec2 PhotoSlideLayer::calcAnchorPointPictureFrameByBottomLeft(const Vec2& t, const Vec2& p, const Size& s, float k) {
    return Vec2((p.x - t.x) / s.width / k, (p.y - t.y) / s.height / k);
}
float PhotoSlideLayer::calcAnchorPointXPictureFrameByBottomLeft(const Vec2& t, const Vec2& p, const Size& s, float k) {
    return calcAnchorPointPictureFrameByBottomLeft(t, p, s, k).x;
}
float PhotoSlideLayer::calcAnchorPointYPictureFrameByBottomLeft(const Vec2& t, const Vec2& p, const Size& s, float k) {
    return calcAnchorPointPictureFrameByBottomLeft(t, p, s, k).y;
}

float PhotoSlideLayer::calcMeanFloadDeque(const std::deque<float>& history) {
    // Avoids a division by zero when the finger was lifted without moving; a mean of 0 then counts
    // as no fling.
    if (history.empty()) return 0.f;
    float sum = 0.f;
    for (float value : history) sum += value;
    return sum / static_cast<float>(history.size());
}

// --- Fetches and fitting ---

void PhotoSlideLayer::fit(vantor::Sprite* sprite, vantor::Texture2D* texture, const Size& size) const {
    if (_adjust_type == FIT_HORIZONTAL_FULL) {
        adjustSizeFitHorizontalFull(sprite, texture, size.width);
    } else {
        adjustSizeFitWholePicture(sprite, texture, size);
    }
}

void PhotoSlideLayer::fetchImage(vantor::Sprite* sprite, const std::string& id, bool movie,
                                 const std::function<void()>& onDone, const Size& size) {
    // The fetch belongs to the sprite (its owner and hold), so a refilled frame or a closed
    // viewer leaves the reply with a sprite that no longer runs, and the reply is dropped.
    const ImageAdjustType adjust = _adjust_type;
    // Captures copies instead of the slide, so fitting the texture does not depend on the slide's
    // members. onDone runs after the fitting, which the movie icon needs because it is centred on
    // the sprite's new content size.
    auto apply = [adjust, size, onDone](vantor::Sprite* s, vantor::Texture2D* t) {
        if (adjust == FIT_HORIZONTAL_FULL) {
            adjustSizeFitHorizontalFull(s, t, size.width);
        } else {
            adjustSizeFitWholePicture(s, t, size);
        }
        if (onDone) onDone();
    };
    if (movie) {
        TalkScene::getMovieImageRequest(sprite, id, apply);
    } else {
        TalkScene::getPictureRequest(sprite, id, apply);
    }
}

void PhotoSlideLayer::getPictureRequest(vantor::Sprite* sprite, const std::string& id,
                                        const std::function<void()>& onDone, const Size& size) {
    fetchImage(sprite, id, false, onDone, size);
}

void PhotoSlideLayer::getMovieImageRequest(vantor::Sprite* sprite, const std::string& id,
                                           const std::function<void()>& onDone, const Size& size) {
    fetchImage(sprite, id, true, onDone, size);
}

// The slide itself is handed over as the requester, whereas the image fetches hand over their
// sprite.
void PhotoSlideLayer::getMovieURLRequest(const std::string& id, const std::function<void(std::string)>& onUrl) {
    TalkScene::getMovieURLRequest(this, id, onUrl);
}

namespace {

void showWholeTexture(vantor::Sprite* sprite, vantor::Texture2D* texture, float scale) {
    // The rectangle is set together with the texture, so that the whole picture shows and the
    // content size follows its pixel size.
    sprite->setTexture(texture);
    sprite->setTextureRect(vantor::Rect(0, 0, static_cast<float>(texture->getPixelsWide()),
                                        static_cast<float>(texture->getPixelsHigh())));
    sprite->setScale(scale);
    const Size& size = sprite->getContentSize();
    QelConsoleUtil::Log("pict->getContentSize：%f：%f", size.width, size.height);
}

} // namespace

// Scales by width alone, so a tall picture may reach beyond the slide's height. A missing texture
// or one without width leaves the sprite as it is.
void PhotoSlideLayer::adjustSizeFitHorizontalFull(vantor::Sprite* sprite, vantor::Texture2D* texture, float width) {
    if (sprite == nullptr || texture == nullptr || texture->getPixelsWide() <= 0) return;
    showWholeTexture(sprite, texture, width / static_cast<float>(texture->getPixelsWide()));
}

void PhotoSlideLayer::adjustSizeFitWholePicture(vantor::Sprite* sprite, vantor::Texture2D* texture, const Size& size) {
    if (sprite == nullptr || texture == nullptr) return;
    const float tw = static_cast<float>(texture->getPixelsWide());
    const float th = static_cast<float>(texture->getPixelsHigh());
    if (tw <= 0 || th <= 0 || size.width <= 0 || size.height <= 0) return;
    // The side that exceeds its limit by the larger ratio decides, so the other side fits too. A
    // 1000x500 texture in 720x1238 gives 1.39 against 0.40, hence scale 0.72 and a shown size of
    // 720x360. Small pictures are enlarged by the same rule.
    const float scale = tw / size.width > th / size.height ? size.width / tw : size.height / th;
    showWholeTexture(sprite, texture, scale);
}

// --- Frames ---

void PhotoSlideLayer::createPictureFrame(int tag) {
    vantor::Layer* frame = vantor::Layer::create();
    frame->setContentSize(_size);
    // The position has to refer to the anchor point, because the edge formulas and the dragging
    // both rely on that.
    frame->setIgnoreAnchorPointForPosition(false);
    frame->setAnchorPoint(Vec2(0.5f, 0.5f));
    frame->setPosition(_size.width / 2, _size.height / 2);
    _clip->addChild(frame, 0, tag);
}

// Empties the frame and starts again with a new sprite. An item whose type is neither "picture"
// nor "movie" leaves that sprite blank, which is how a frame beyond the end of the list can exist
// without a fetch.
void PhotoSlideLayer::updateUploadImage(int tag, const ImageData& item) {
    vantor::Node* frame = getPictureFrame(tag);
    if (frame == nullptr) return;
    frame->removeAllChildren();
    vantor::Sprite* sprite = vantor::Sprite::create();
    sprite->setPosition(_size.width / 2, _size.height / 2);
    frame->addChild(sprite);
    if (item.type == "picture") {
        getPictureRequest(sprite, item.id, [] {}, _size);
    } else if (item.type == "movie") {
        vantor::Sprite* still = sprite;
        getMovieImageRequest(
            sprite, item.id,
            [still] {
                // The icon is the still's child, so it scales with it.
                if (vantor::Sprite* playback = vantor::Sprite::create("init/Talk/movie/playback.png")) {
                    const Size& size = still->getContentSize();
                    playback->setPosition(size.width / 2, size.height / 2);
                    still->addChild(playback);
                }
            },
            _size);
    }
}

// Puts each neighbour _gap points away from the current frame's scaled edge, so a zoomed picture
// pushes them outwards. With the right edge at 600 and width 720, the next frame's centre goes to
// 600 + 360 + _gap. Scale and anchor point are reset as well, because a neighbour may be the
// former current frame, still zoomed or shifted.
void PhotoSlideLayer::alignSidePictureFrame() {
    vantor::Node* current = getPictureFrame(kCurrentFrameTag);
    if (current == nullptr) return;
    const Vec2 a = current->getAnchorPoint();
    const Vec2 p = current->getPosition();
    const Size& s = current->getContentSize();
    const float k = current->getScale();
    if (vantor::Node* prev = getPictureFrame(kPrevFrameTag)) {
        prev->setPosition(calcPictureFrameLeftX(a, p, s, k) - _size.width / 2 - _gap, _size.height / 2);
        prev->setScale(1.0f);
        prev->setAnchorPoint(Vec2(0.5f, 0.5f));
    }
    vantor::Node* next = getPictureFrame(kNextFrameTag);
    if (next == nullptr) return;
    next->setPosition(calcPictureFrameRightX(a, p, s, k) + _size.width / 2 + _gap, _size.height / 2);
    next->setScale(1.0f);
    next->setAnchorPoint(Vec2(0.5f, 0.5f));
}

// Makes the neighbour that slid in the current frame. From items A, B, C with B current, NEXT asks
// the provider for D and leaves B, C, D; an empty answer marks the end of the list. The provider
// is asked once per slide, for the item beyond the new current one.
void PhotoSlideLayer::didSlidePictureFrameUpdate(int direction) {
    // All three frames are looked up before any tag changes, since the lookups go by tag and would
    // otherwise find the wrong frame.
    vantor::Node* current = getPictureFrame(kCurrentFrameTag);
    vantor::Node* prev = getPictureFrame(kPrevFrameTag);
    vantor::Node* next = getPictureFrame(kNextFrameTag);
    if (direction == NEXT) {
        // The item just left lies on this side now, so there is something to go back to.
        _has_prev = true;
        const ImageData n = _next_provider ? _next_provider() : ImageData();
        if (n.isEmpty()) _has_next = false;
        _prev_item = _current_item;
        _current_item = _next_item;
        _next_item = n;
        if (prev) prev->removeFromParentAndCleanup(true);
        if (next) next->setTag(kCurrentFrameTag);
        if (current) current->setTag(kPrevFrameTag);
        // The tag is free by now: its former holder became the current frame. Creating the frame
        // earlier would leave two frames with one tag, and the fill could reach the wrong one.
        createPictureFrame(kNextFrameTag);
        updateUploadImage(kNextFrameTag, n);
    } else {
        _has_next = true;
        const ImageData p = _prev_provider ? _prev_provider() : ImageData();
        if (p.isEmpty()) _has_prev = false;
        _next_item = _current_item;
        _current_item = _prev_item;
        _prev_item = p;
        if (next) next->removeFromParentAndCleanup(true);
        if (prev) prev->setTag(kCurrentFrameTag);
        if (current) current->setTag(kNextFrameTag);
        createPictureFrame(kPrevFrameTag);
        updateUploadImage(kPrevFrameTag, p);
    }
    alignSidePictureFrame();
}

void PhotoSlideLayer::createModalLayer() {
    QelConsoleUtil::Log("タップ禁止レイヤー生成");
    // Drops an earlier cover first, so that at most one exists and a single removal is enough.
    removeChildByTag(kModalLayerTag);
    vantor::Layer* modal = vantor::Layer::create();
    popup_parts::swallowAllTouches(modal);
    addChild(modal, kModalLayerZ, kModalLayerTag);
}

void PhotoSlideLayer::removeModalLayer() {
    QelConsoleUtil::Log("タップ禁止レイヤー削除");
    removeChildByTag(kModalLayerTag, true);
}

// --- Touches ---

bool PhotoSlideLayer::onTouchBegan(vantor::Touch* touch, vantor::Event* event) {
    // A touch outside the clip is refused. Further fingers inside it are accepted for the
    // recognizer, but only touch 0 starts a new drag and resets the state below.
    if (!Utility::containsPoint(_clip, touch->getLocation())) return false;
    if (_gesture_recognizer) _gesture_recognizer->onTouchBegan(touch, event);
    if (touch->getId() != 0) return true;
    _x_history.clear();
    _pinching = false;
    vantor::Node* current = getPictureFrame(kCurrentFrameTag);
    // The base for onGesturePinch, which multiplies it by the pinch's factor instead of the scale
    // already changed during the gesture.
    _scale_at_touch_start = current ? current->getScale() : 1.0f;
    return true;
}

void PhotoSlideLayer::onTouchMoved(vantor::Touch* touch, vantor::Event* event) {
    if (_gesture_recognizer) _gesture_recognizer->onTouchMoved(touch, event);
    // The recognizer has seen the move first, so a pinch it reports during that call already stops
    // the drag here. _pinching stays set until touch 0 begins again, so a finger left over from a
    // pinch does not drag.
    if (_pinching || touch->getId() != 0) return;
    const Vec2 delta = touch->getDelta();
    _x_history.push_back(delta.x);
    // Keeps only the latest steps, so the mean at release reflects the speed just before lifting
    // and not the whole drag. The finger's steps are recorded even where the picture is held at an
    // end.
    if (_x_history.size() > kHistorySize) _x_history.pop_front();

    vantor::Node* current = getPictureFrame(kCurrentFrameTag);
    if (current == nullptr) return;
    const Vec2 anchor = current->getAnchorPoint();
    const Vec2 p = current->getPosition();
    const Size& s = current->getContentSize();
    const float k = current->getScale();
    const Vec2 d = calcDeltaAnchorPoint(delta, s);
    // Lowering the anchor point moves the frame the opposite way, and dividing by the scale keeps
    // it under the finger. At width 720 and scale 2, a step of 36 points changes the anchor by
    // 0.025, which shifts the edges by 2 * 0.025 * 720 = 36.
    Vec2 a(anchor.x - d.x / k, anchor.y - d.y / k);
    const float w = _size.width, h = _size.height;

    const float topY = calcPictureFrameTopY(a, p, s, k);
    const float bottomY = calcPictureFrameBottomY(a, p, s, k);
    // The edges are tested with the trial anchor. A step that would open a gap on a side without a
    // neighbour is dropped as a whole, while steps back are still allowed.
    if (!_has_prev && calcPictureFrameLeftX(a, p, s, k) > 0 && delta.x > 0) a.x = anchor.x;
    if (!_has_next && w > calcPictureFrameRightX(a, p, s, k) && delta.x < 0) a.x = anchor.x;

    _drag_faded = false;
    vantor::Node* parent = getParent();
    if (h > topY && parent != nullptr) {
        // Equals topY / h * 255: a top edge pulled down to half the height gives about 127. The
        // clamp matters once the top edge passes below the slide, where the value turns negative
        // and would not fit the cast.
        const float opacity = (1.0f - (h - topY) / h) * 255.0f;
        parent->setOpacity(static_cast<uint8_t>(std::clamp(opacity, 0.0f, 255.0f)));
        _drag_faded = true;
    } else if (bottomY > 0) {
        // The picture's bottom edge would rise above the slide's, so the vertical step is refused;
        // upward dragging does not close the viewer.
        a.y = anchor.y;
    }
    current->setAnchorPoint(a);
    alignSidePictureFrame();
}

bool PhotoSlideLayer::onGesturePinch(TGesturePinch* pinch) {
    _pinching = true;
    if (vantor::Node* current = getPictureFrame(kCurrentFrameTag)) {
        // Only the upper limit is applied here. A scale below 1 may show during the pinch and is
        // put back when a finger lifts.
        current->setScale(std::min(_scale_at_touch_start * pinch->getScale(), kMaxScale));
    }
    return true;
}

// Moves the current frame by its anchor point and the neighbour by its position, with the same
// time and easing, so the gap between them holds. A negative direction means springing back,
// without any change of items.
void PhotoSlideLayer::runSlide(vantor::Node* current, const Vec2& anchor, vantor::Node* side, const Vec2& target,
                               int direction) {
    current->runAction(vantor::EaseExponentialOut::create(AnchorPointMoveTo::create(kSlideTime, anchor)));
    if (side == nullptr) return;
    vantor::FiniteTimeAction* move = vantor::EaseExponentialOut::create(vantor::MoveTo::create(kSlideTime, target));
    if (direction < 0) {
        side->runAction(move);
    } else {
        // The update runs after the move, in the sequence of the neighbour that becomes the
        // current frame; the frame the update removes is the one on the opposite side.
        side->runAction(vantor::Sequence::create(
            move, vantor::CallFunc::create([this, direction] { didSlidePictureFrameUpdate(direction); })));
    }
}

void PhotoSlideLayer::openMovie(const std::string& url) {
    QelConsoleUtil::Log("movie url=%s", url.c_str());
    // The player's callback holds a copy, so closing the movie does not reach into the slide. The
    // open callback is called only once a player has been created and added.
    std::function<void()> onClose = _on_movie_close;
    VideoPlayLayer* video = VideoPlayLayer::create(url, [onClose] {
        if (onClose) onClose();
    });
    if (video == nullptr) return;
    addChild(video, kVideoZ);
    if (_on_movie_open) _on_movie_open();
}

void PhotoSlideLayer::onTouchEnded(vantor::Touch* touch, vantor::Event* event) {
    if (_gesture_recognizer) _gesture_recognizer->onTouchEnded(touch, event);
    vantor::Node* current = getPictureFrame(kCurrentFrameTag);
    // Done for any lifted finger, before the edges are measured. At scale 1 and anchor 0.5 a
    // centred frame fills the slide exactly, so no spring back follows from a small pinch.
    if (current != nullptr && current->getScale() < 1.0f) {
        current->setScale(1.0f);
        current->setAnchorPoint(Vec2(0.5f, 0.5f));
        alignSidePictureFrame();
    }
    if (touch->getId() != 0) return;

    // A tap on a movie's still plays it. The stand-in player lets touches through to the
    // slide, so a movie already playing is not opened a second time over itself.
    if (calculateDistance(touch->getLocation(), touch->getStartLocation()) < kTapDistance &&
        _current_item.type == "movie" && getChildByName(VideoPlayLayer::kNodeName) == nullptr) {
        // The address arrives later through a callback that uses the slide, so it relies on the
        // slide's requests being withdrawn in onExit and the destructor.
        getMovieURLRequest(_current_item.id, [this](std::string url) { openMovie(url); });
    }
    if (current == nullptr) return;

    const float w = _size.width, h = _size.height;
    const Vec2 a = current->getAnchorPoint();
    const Vec2 p = current->getPosition();
    const Size& s = current->getContentSize();
    const float k = current->getScale();
    const float rightX = calcPictureFrameRightX(a, p, s, k);
    const float leftX = calcPictureFrameLeftX(a, p, s, k);
    const float mean = calcMeanFloadDeque(_x_history);
    bool slid = false;

    // The scale is at least 1 here, so the frame is no narrower than the slide and a gap can open
    // on one side at most.
    if (w > rightX) {
        createModalLayer();
        // The cover stays 0.01 s longer than the move, so touches are held off while the frames
        // travel and change roles.
        runAction(vantor::Sequence::create(vantor::DelayTime::create(kSlideTime + 0.01f),
                                           vantor::CallFunc::create([this] { removeModalLayer(); })));
        vantor::Node* next = getPictureFrame(kNextFrameTag);
        // Advances when more than a third of the width is uncovered, below 480 of 720, or when the
        // last steps were a fast enough leftward fling. Without a next item neither counts.
        if (_has_next && (rightX < 2 * w / 3 || mean < -kFlingSpeed)) {
            slid = true;
            // Puts the current right edge at -_gap, which matches the next frame's left edge
            // arriving at 0. The y of the given corner plays no part; the vertical anchor is kept.
            const Vec2 target(calcAnchorPointXPictureFrameByTopRight(Vec2(-_gap, 0), p, s, k), a.y);
            runSlide(current, target, next, Vec2(w / 2, h / 2), NEXT);
        } else {
            // Back until the right edge meets the slide's; the vertical place stays.
            const Vec2 target(calcAnchorPointXPictureFrameByTopRight(Vec2(w, h), p, s, k), a.y);
            // This is the place alignSidePictureFrame gives the next frame when the current right
            // edge is at w.
            runSlide(current, target, next, Vec2(1.5f * w + _gap, next ? next->getPositionY() : 0), -1);
        }
    } else if (leftX > 0) {
        createModalLayer();
        runAction(vantor::Sequence::create(vantor::DelayTime::create(kSlideTime + 0.01f),
                                           vantor::CallFunc::create([this] { removeModalLayer(); })));
        vantor::Node* prev = getPictureFrame(kPrevFrameTag);
        // Mirrors the case above: more than 240 of 720 uncovered on the left, or a rightward
        // fling.
        if (_has_prev && (leftX > w / 3 || mean > kFlingSpeed)) {
            slid = true;
            const Vec2 target(calcAnchorPointXPictureFrameByBottomLeft(Vec2(w + _gap, 0), p, s, k), a.y);
            runSlide(current, target, prev, Vec2(w / 2, h / 2), PREV);
        } else {
            const Vec2 target(calcAnchorPointXPictureFrameByBottomLeft(Vec2(0, h), p, s, k), a.y);
            runSlide(current, target, prev, Vec2(-w / 2 - _gap, prev ? prev->getPositionY() : 0), -1);
        }
    }

    vantor::Node* parent = getParent();
    // A release with the top edge still pulled down closes the viewer, whatever the distance. A
    // sideways slide in the same gesture wins over closing, and a pinch rules it out.
    if (_drag_faded && !slid && !_pinching && parent != nullptr) {
        runAction(vantor::MoveTo::create(0.1f, Vec2(0, -parent->getContentSize().height)));
        // The parent removes itself after its fade and takes the slide with it, so both movements
        // last the same 0.1 s.
        parent->runAction(vantor::Sequence::create(vantor::FadeTo::create(0.1f, 0), vantor::RemoveSelf::create(true)));
    }
}

void PhotoSlideLayer::onTouchCancelled(vantor::Touch* touch, vantor::Event* event) {
    if (_gesture_recognizer) _gesture_recognizer->onTouchCancelled(touch, event);
}
