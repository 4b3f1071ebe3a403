/*
 * Derives the slider's whole look from a stored percent. Picture loads and setPercent() end in
 * layout(), which recomputes size, progress cut and ball place from the fields, so pictures can be
 * loaded in whatever order. Touches come through Widget's handlers: each override runs the base
 * handler first, then sends the slider's own event, and followFinger() turns the finger's place
 * into a percent. Widget's press-state hooks pick the visible ball through showBall().
 */
#include "ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "2d/Sprite.h"
#include "base/Log.h"
#include "input/HitTest.h"
#include "input/Touch.h"

namespace vantor {

Slider* Slider::create() {
    auto* slider = new Slider();
    return autoreleaseIfInit(slider, slider->init());
}

Slider* Slider::create(const std::string& bar, const std::string& ball, TextureResType type) {
    Slider* slider = create();
    if (!slider) return nullptr;
    slider->loadBarTexture(bar, type);
    slider->loadSlidBallTextures(ball, std::string(), std::string(), type);
    return slider;
}

bool Slider::init() { return Widget::init(); }

// Removes the old picture before looking at the name, so an empty name or a failed load leaves the
// slot empty. Callers must store the result over the pointer they passed in.
Sprite* Slider::load(Sprite* old, const std::string& name, TextureResType type, int z) {
    if (old) removeChild(old, true);
    if (name.empty()) return nullptr;
    Sprite* sprite = type == TextureResType::PLIST ? Sprite::createWithSpriteFrameName(name) : Sprite::create(name);
    if (!sprite) {
        log("Slider: no picture \"%s\"", name.c_str());
        return nullptr;
    }
    addChild(sprite, z);
    return sprite;
}

void Slider::loadBarTexture(const std::string& name, TextureResType type) {
    bar_ = load(bar_, name, type, -1);
    layout();
}

void Slider::loadProgressBarTexture(const std::string& name, TextureResType type) {
    progress_ = load(progress_, name, type, 0);
    if (progress_) {
        progress_->setAnchorPoint(Vec2(0.f, 0.5f));
        // layout() narrows the sprite's own rectangle, so the whole one is kept here. Cutting from
        // the current one would compound: 50 percent applied twice would leave a quarter.
        progressRect_ = progress_->getTextureRect();
    }
    layout();
}

void Slider::loadSlidBallTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                                  TextureResType type) {
    ballNormal_ = load(ballNormal_, normal, type, 1);
    ballPressed_ = load(ballPressed_, pressed, type, 1);
    ballDisabled_ = load(ballDisabled_, disabled, type, 1);
    layout();
    // A load changes no press state, so the hooks would not run for the new pictures.
    showBall(isHighlighted());
}

void Slider::setPercent(int percent) {
    percent_ = std::min(std::max(percent, 0), 100);
    layout();
}

Vec2 Slider::getBallPosition() const {
    const Size& size = getContentSize();
    return Vec2(size.width * float(percent_) / 100.f, size.height / 2.f);
}

void Slider::layout() {
    setContentSize(bar_ ? bar_->getContentSize() : Size::ZERO);
    const Size& size = getContentSize();
    if (bar_) bar_->setPosition(size.width / 2.f, size.height / 2.f);
    if (progress_) {
        // The left percent of the progress picture, from the bar's left edge.
        Rect part = progressRect_;
        part.size.width = progressRect_.size.width * float(percent_) / 100.f;
        progress_->setTextureRect(part);
        progress_->setPosition(0.f, size.height / 2.f);
    }
    Vec2 ball = getBallPosition();
    for (Sprite* s : {ballNormal_, ballPressed_, ballDisabled_})
        if (s) s->setPosition(ball);
}

void Slider::showBall(bool pressed) {
    Sprite* shown = ballNormal_;
    // Disabled wins over pressed, and a missing picture falls back to the normal ball. With no
    // normal ball either, nothing matches and the loaded balls are hidden.
    if (!isEnabled() && ballDisabled_) shown = ballDisabled_;
    else if (pressed && ballPressed_) shown = ballPressed_;
    for (Sprite* s : {ballNormal_, ballPressed_, ballDisabled_})
        if (s) s->setVisible(s == shown);
}

bool Slider::hitTest(const Vec2& worldPoint) const {
    if (isPointInContentBox(this, worldPoint)) return true;
    // At 0 or 100 percent the ball is centred on the bar's end, so half of it lies outside the
    // bar's box.
    return ballNormal_ && isPointInContentBox(ballNormal_, worldPoint);
}

void Slider::sendEvent(EventType type) {
    if (!eventCallback_) return;
    RefPtr<Slider> hold(this);
    // A copy, since the listener may replace itself while it runs.
    EventCallback callback = eventCallback_;
    callback(this, type);
}

void Slider::followFinger(const Vec2& worldPoint) {
    const float width = getContentSize().width;
    if (width <= 0.f) return;
    float x = convertToNodeSpace(worldPoint).x;
    // On a bar 200 wide, x = 59 gives 29.5, cut to 29; x = 250 gives 125, which the next line
    // brings down to 100.
    int percent = int(std::trunc(x / width * 100.f));
    percent = std::min(std::max(percent, 0), 100);
    if (percent == percent_) return;
    // Stored before the event goes out, so a listener calling getPercent() reads the new value.
    setPercent(percent);
    sendEvent(EventType::ON_PERCENTAGE_CHANGED);
}

bool Slider::onTouchBegan(Touch* touch, Event* event) {
    if (!Widget::onTouchBegan(touch, event)) return false;
    RefPtr<Slider> hold(this);
    sendEvent(EventType::ON_SLIDEBALL_DOWN);
    followFinger(touch->getLocation());
    return true;
}

void Slider::onTouchMoved(Touch* touch, Event* event) {
    RefPtr<Slider> hold(this);
    // The base handler drops the highlight once the finger leaves the hit area, so the highlight
    // has to be set again after this call.
    Widget::onTouchMoved(touch, event);
    // The ball stays pressed while the finger is down, on the bar or not.
    setHighlighted(true);
    followFinger(touch->getLocation());
}

void Slider::onTouchEnded(Touch* touch, Event* event) {
    RefPtr<Slider> hold(this);
    Widget::onTouchEnded(touch, event);
    sendEvent(EventType::ON_SLIDEBALL_UP);
}

void Slider::onTouchCancelled(Touch* touch, Event* event) {
    RefPtr<Slider> hold(this);
    Widget::onTouchCancelled(touch, event);
    sendEvent(EventType::ON_SLIDEBALL_CANCEL);
}

} // namespace vantor
