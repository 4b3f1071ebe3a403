/*
 * Assembles a one-shot chooser: init sets up the touch routing and stores the anchor, entering the
 * scene adds the strip, and the two setters add the buttons. The setters do not depend on the
 * strip, so they may run before or after the layer is added. A choice and a touch elsewhere both
 * end in removal from the parent.
 */
#include "Scene/Home/Layer/ThreadWrite/UploadButtonLayer.h"

#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/Utility.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "ui/Button.h"

namespace {
constexpr const char* kShadePicture = "init/Common/back_shadow_wide50.png";
constexpr const char* kPhotoPicture = "init/Talk/new_talk/upload_button/bt_sellcet_photo.png";
constexpr const char* kMoviePicture = "init/Talk/new_talk/upload_button/bt_sellect_movie.png";
}

UploadButtonLayer* UploadButtonLayer::create(vantor::Sprite* anchorSprite) {
    auto* layer = new UploadButtonLayer();
    return vantor::autoreleaseIfInit(layer, layer->init(anchorSprite));
}

bool UploadButtonLayer::init(vantor::Sprite* anchorSprite) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("UploadButtonLayer::init()");
    _touch_listener = popup_parts::routeTouchesToLayer(this);
    _anchor_sprite = anchorSprite;
    return true;
}

void UploadButtonLayer::onEnter() {
    Layer::onEnter();
    createBg();
}

void UploadButtonLayer::createBg() {
    if (_shade != nullptr) return;  // a second entry (re-parenting) keeps the first strip
    _shade = vantor::Sprite::create(kShadePicture);
    if (_shade == nullptr) return;
    // Anchored at its bottom centre, the strip rises from the layer's origin and stays centred on
    // x 0, the same x the buttons use.
    _shade->setAnchorPoint(vantor::Vec2(0.5f, 0.f));
    _shade->setPosition(vantor::Vec2(0, 0));
    addChild(_shade, kShadeZ);
}

vantor::Button* UploadButtonLayer::addChoice(const char* picture, const vantor::Vec2& position,
                                             const std::function<void()>& callback) {
    vantor::Button* button = vantor::Button::create(picture);
    if (button == nullptr) return nullptr;
    button->setZoomScale(0);
    button->setPosition(position);
    button->addTouchEventListener([this, callback](vantor::Ref*, vantor::Widget::TouchEventType type) {
        if (type != vantor::Widget::TouchEventType::BEGAN) return;
        // The callback may open a picker that outlives this overlay; keep the layer alive
        // until the removal below has run.
        vantor::RefPtr<UploadButtonLayer> self(this);
        if (callback) callback();
        removeFromParentAndCleanup(true);
    });
    addChild(button, kButtonZ);
    return button;
}

void UploadButtonLayer::setUploadPictureFunc(const std::function<void()>& callback) {
    // A missing picture leaves a null pointer here, and the overlay then offers one choice fewer.
    _picture_button = addChoice(kPhotoPicture, vantor::Vec2(0, 165), callback);
}

void UploadButtonLayer::setUploadMovieFunc(const std::function<void()>& callback) {
    _movie_button = addChoice(kMoviePicture, vantor::Vec2(0, 55), callback);
}

bool UploadButtonLayer::onTouchBegan(vantor::Touch* touch, vantor::Event*) {
    // Returning false declines the touch, so no onTouchEnded follows here. If a touch on the
    // anchor were claimed, its end would close the overlay before the attach button could toggle
    // it.
    return !Utility::containsPoint(_anchor_sprite, touch->getLocation());
}

void UploadButtonLayer::onTouchEnded(vantor::Touch*, vantor::Event*) { removeFromParentAndCleanup(true); }
