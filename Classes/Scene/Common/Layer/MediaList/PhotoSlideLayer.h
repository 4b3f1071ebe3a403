// The photo slide of the media viewer: one uploaded item at a time inside a clip of the
// slide's size, its previous and next neighbours waiting 50 points left and right of it.
// The player drags the picture sideways and lets go to slide to a neighbour (past a
// third of the width, or with a fling), pinches to zoom it (up to 100), drags a zoomed
// picture about inside its edges, drags it downwards to fade and close the parent (the
// viewer), and taps a movie's still to play it in the VideoPlayLayer (z 10).
//
// Children: the clip (z 0, tag 0) holding three frames by tag, 0 current, 1 previous,
// 2 next; the tap-block layer (z 1, tag 1) for 0.21 s after a release; the movie overlay
// (z 10). The current frame moves by its anchor while its position stays at the centre;
// the side frames follow it by position.
//
// Each frame's picture comes from the texture cache (MediaTextureKey, shared with the
// chat hub) or is fetched at priority and tag -9998 with its sprite as the owner; a reply
// for a sprite that no longer runs (the frame was refilled, the viewer closed) is dropped.
// The slide knows only three items: after each completed slide it asks its owner for the
// new far neighbour through a provider; an answer with id "0" ends that direction.
//
// Requests of its own: "upload/get_movie_url.php" for a tapped movie (withdrawn on exit).
// Main thread only.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "2d/Layer.h"
#include "Scene/Common/Layer/MediaList/ImageData.h"
#include "Tools/TGesture.h"
#include "math/Math.h"

namespace vantor {
class ClippingRectangleNode;
class EventListenerTouchOneByOne;
class Sprite;
class Texture2D;
}
class TSimpleGestureRecognizer;

class PhotoSlideLayer : public vantor::Layer, public TGestureHandler {
public:
    enum ImageAdjustType : int {
        FIT_HORIZONTAL_FULL = 0,  ///< the picture as wide as the slide
        FIT_WHOLE_PICTURE = 1,    ///< the whole picture inside the slide
    };
    enum SlideDirection : int {
        NEXT = 0,  ///< moved on to the next item
        PREV = 1,  ///< moved back to the previous item
    };
    using Provider = std::function<ImageData()>;

    static constexpr int kClipTag = 0;
    static constexpr int kCurrentFrameTag = 0, kPrevFrameTag = 1, kNextFrameTag = 2;
    static constexpr int kModalLayerZ = 1, kModalLayerTag = 1;
    static constexpr int kVideoZ = 10;
    static constexpr float kMaxScale = 100.f;
    static constexpr float kTapDistance = 30.f;
    static constexpr float kFlingSpeed = 30.f;
    static constexpr size_t kHistorySize = 10;
    static constexpr float kSlideTime = 0.2f;

    static PhotoSlideLayer* create(ImageAdjustType adjustType, const vantor::Size& size, const ImageData& prev,
                                   const ImageData& current, const ImageData& next, const Provider& prevProvider,
                                   const Provider& nextProvider, const std::function<void()>& onMovieOpen,
                                   const std::function<void()>& onMovieClose);
    virtual bool init(ImageAdjustType adjustType, const vantor::Size& size, const ImageData& prev,
                      const ImageData& current, const ImageData& next, const Provider& prevProvider,
                      const Provider& nextProvider, const std::function<void()>& onMovieOpen,
                      const std::function<void()>& onMovieClose);

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchCancelled(vantor::Touch* touch, vantor::Event* event) override;
    bool onGesturePinch(TGesturePinch* pinch) override;

    // --- Geometry: a frame of anchor a, position p, content size s and scale k ---
    static vantor::Vec2 calcPictureFrameTopRight(const vantor::Vec2& a, const vantor::Vec2& p, const vantor::Size& s,
                                                 float k);
    static float calcPictureFrameTopY(const vantor::Vec2& a, const vantor::Vec2& p, const vantor::Size& s, float k);
    static float calcPictureFrameRightX(const vantor::Vec2& a, const vantor::Vec2& p, const vantor::Size& s, float k);
    static vantor::Vec2 calcPictureFrameBottomLeft(const vantor::Vec2& a, const vantor::Vec2& p, const vantor::Size& s,
                                                   float k);
    static float calcPictureFrameBottomY(const vantor::Vec2& a, const vantor::Vec2& p, const vantor::Size& s, float k);
    static float calcPictureFrameLeftX(const vantor::Vec2& a, const vantor::Vec2& p, const vantor::Size& s, float k);
    /// A move d in anchor units of a frame of size s.
    static vantor::Vec2 calcDeltaAnchorPoint(const vantor::Vec2& d, const vantor::Size& s);
    /// The anchor that puts the top-right corner at t.
    static vantor::Vec2 calcAnchorPointPictureFrameByTopRight(const vantor::Vec2& t, const vantor::Vec2& p,
                                                              const vantor::Size& s, float k);
    static float calcAnchorPointXPictureFrameByTopRight(const vantor::Vec2& t, const vantor::Vec2& p,
                                                        const vantor::Size& s, float k);
    static float calcAnchorPointYPictureFrameByTopRight(const vantor::Vec2& t, const vantor::Vec2& p,
                                                        const vantor::Size& s, float k);
    /// The anchor that puts the bottom-left corner at t.
    static vantor::Vec2 calcAnchorPointPictureFrameByBottomLeft(const vantor::Vec2& t, const vantor::Vec2& p,
                                                                const vantor::Size& s, float k);
    static float calcAnchorPointXPictureFrameByBottomLeft(const vantor::Vec2& t, const vantor::Vec2& p,
                                                          const vantor::Size& s, float k);
    static float calcAnchorPointYPictureFrameByBottomLeft(const vantor::Vec2& t, const vantor::Vec2& p,
                                                          const vantor::Size& s, float k);
    /// The mean of the history; 0 for an empty one, which is no fling either way.
    static float calcMeanFloadDeque(const std::deque<float>& history);

    // --- Fetches ---
    void getPictureRequest(vantor::Sprite* sprite, const std::string& id, const std::function<void()>& onDone,
                           const vantor::Size& size);
    void getMovieImageRequest(vantor::Sprite* sprite, const std::string& id, const std::function<void()>& onDone,
                              const vantor::Size& size);
    void getMovieURLRequest(const std::string& id, const std::function<void(std::string)>& onUrl);

    // --- Fitting: the whole texture on the sprite at one uniform scale ---
    static void adjustSizeFitHorizontalFull(vantor::Sprite* sprite, vantor::Texture2D* texture, float width);
    static void adjustSizeFitWholePicture(vantor::Sprite* sprite, vantor::Texture2D* texture, const vantor::Size& size);

    // --- Frames ---
    void createPictureFrame(int tag);
    void updateUploadImage(int tag, const ImageData& item);
    void alignSidePictureFrame();
    void didSlidePictureFrameUpdate(int direction);
    void createModalLayer();
    void removeModalLayer();

    // --- State (tests) ---
    vantor::ClippingRectangleNode* getClip() const { return _clip; }
    vantor::Node* getPictureFrame(int tag) const;
    const ImageData& getPrevItem() const { return _prev_item; }
    const ImageData& getCurrentItem() const { return _current_item; }
    const ImageData& getNextItem() const { return _next_item; }
    bool hasNext() const { return _has_next; }
    bool hasPrev() const { return _has_prev; }
    bool isDragFaded() const { return _drag_faded; }
    bool isPinching() const { return _pinching; }
    const std::deque<float>& getXHistory() const { return _x_history; }
    float getGap() const { return _gap; }

protected:
    PhotoSlideLayer() = default;
    ~PhotoSlideLayer() override;

private:
    void initEventListener();
    void initGestureRecognizer();
    void fetchImage(vantor::Sprite* sprite, const std::string& id, bool movie, const std::function<void()>& onDone,
                    const vantor::Size& size);
    void fit(vantor::Sprite* sprite, vantor::Texture2D* texture, const vantor::Size& size) const;
    void openMovie(const std::string& url);
    void runSlide(vantor::Node* current, const vantor::Vec2& anchor, vantor::Node* side, const vantor::Vec2& target,
                  int direction);

    vantor::ClippingRectangleNode* _clip = nullptr;
    float _gap = 50.f;
    vantor::Size _size;
    ImageAdjustType _adjust_type = FIT_WHOLE_PICTURE;
    bool _has_next = true;
    bool _has_prev = true;
    bool _drag_faded = false;
    float _scale_at_touch_start = 1.0f;
    bool _pinching = false;
    std::unique_ptr<TSimpleGestureRecognizer> _gesture_recognizer;
    ImageData _first_prev, _first_current, _first_next;
    Provider _prev_provider, _next_provider;
    std::function<void()> _on_movie_open, _on_movie_close;
    ImageData _prev_item, _current_item, _next_item;
    std::deque<float> _x_history;
    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
};
