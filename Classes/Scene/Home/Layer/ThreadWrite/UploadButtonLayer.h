// The small overlay that asks whether to attach a photo or a movie: a dimmed strip
// ("init/Common/back_shadow_wide50.png", anchor (0.5, 0) at the origin, z 0) with the photo
// button at (0, 165) and the movie button at (0, 55) (z 3, no press zoom), each added by
// its setter. The caller places the layer with its origin at the strip's bottom centre and
// adds it: the post writer above its attach button, the chat drawer's input bars in the
// footer (tag 11).
//
// Touches: a button acts when the touch begins on it: it runs the caller's callback and
// then removes the overlay. Any other touch is claimed and swallowed, so nothing below
// sees it, and removes the overlay when it ends; only a touch that begins on the attach
// button (the sprite handed to create) is left alone, so that button can toggle the
// overlay itself.
//
// Main thread only.
#pragma once

#include <functional>

#include "2d/Layer.h"
#include "math/Math.h"

namespace vantor {
class Button;
class EventListenerTouchOneByOne;
class Sprite;
}

class UploadButtonLayer : public vantor::Layer {
public:
    static constexpr int kShadeZ = 0;
    static constexpr int kButtonZ = 3;

    /// A new overlay for the caller's attach button (may be null: then every touch that
    /// is not on a button closes it); null when init fails.
    static UploadButtonLayer* create(vantor::Sprite* anchorSprite);
    virtual bool init(vantor::Sprite* anchorSprite);

    /// Adds the photo button; a touch on it runs callback, then the overlay leaves.
    void setUploadPictureFunc(const std::function<void()>& callback);
    /// Adds the movie button likewise.
    void setUploadMovieFunc(const std::function<void()>& callback);

    void onEnter() override;
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;

    // --- State (tests) ---
    vantor::Button* getPictureButton() const { return _picture_button; }
    vantor::Button* getMovieButton() const { return _movie_button; }
    vantor::Sprite* getShade() const { return _shade; }

protected:
    UploadButtonLayer() = default;

private:
    /// The dimmed strip, added once when the layer enters the scene.
    void createBg();
    vantor::Button* addChoice(const char* picture, const vantor::Vec2& position, const std::function<void()>& callback);

    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
    vantor::Sprite* _anchor_sprite = nullptr;
    vantor::Sprite* _shade = nullptr;
    vantor::Button* _picture_button = nullptr;
    vantor::Button* _movie_button = nullptr;
};
