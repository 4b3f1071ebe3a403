/*
 * Builds the pieces a popup layer is put together from and drives its opening and closing with
 * actions. The frame starts at scale 0, so a caller can fill it first and then make it visible
 * with runActionPopup. Buttons made here pass each release through isTap before they call back,
 * and runClose takes the layer out at the end. No state is kept between calls.
 */
#include "Scene/Common/Layer/Shop/StagePopupParts.h"

#include <algorithm>
#include <utility>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Tools/QELFontUtil.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "ui/Button.h"

namespace stagepopup {

vantor::Sprite* addShadeAndFrame(vantor::Layer* layer, const std::string& framePicture) {
    if (vantor::Sprite* shade = vantor::Sprite::create("init/Common/back_shadow50.png")) {
        shade->setPosition(360.f, 640.f);
        shade->setScale(10.f);
        layer->addChild(shade, 0, 0);
    }
    vantor::Sprite* frame = vantor::Sprite::create(framePicture);
    if (frame == nullptr) return nullptr;
    frame->setPosition(360.f, 640.f);
    // Whatever is added to the frame scales with it, so nothing on it shows until runActionPopup
    // has run.
    frame->setScale(0.f);
    layer->addChild(frame, 1, 1);
    return frame;
}

void runActionPopup(vantor::Node* frame) {
    // Null is accepted because addShadeAndFrame gives null when the picture is missing.
    if (frame != nullptr) frame->runAction(vantor::ScaleTo::create(kOpenSeconds, 1.0f));
}

vantor::Label* messageLabel(const std::string& text, const vantor::Color4B& colour) {
    vantor::Label* label = QELFontUtil::createWithTTFBySystemFontArgument(text, "Helvetica", 27);
    label->setTextColor(colour);
    label->enableOutline(vantor::Color4B::WHITE, 1);
    label->setHorizontalAlignment(vantor::TextHAlignment::Center);
    return label;
}

vantor::Sprite* createCompositionMessageSprite(const std::string& first, const std::string& second) {
    vantor::Sprite* strip = vantor::Sprite::create();
    float width = 0.f;
    float height = 0.f;
    // width is the running x of the next label. With labels 120x30 and 200x32, the first sits at x
    // 0, the second at x 120, and the strip becomes 320x32.
    for (const auto& piece : {std::make_pair(first, vantor::Color4B::RED), std::make_pair(second, vantor::Color4B::BLACK)}) {
        vantor::Label* label = QELFontUtil::createWithTTFBySystemFontArgument(piece.first, "Helvetica", 27);
        label->setTextColor(piece.second);
        label->enableOutline(vantor::Color4B::WHITE, 1);
        label->setHorizontalAlignment(vantor::TextHAlignment::Left);
        label->setAnchorPoint(vantor::Vec2(0.f, 0.f));
        label->setPosition(width, 0.f);
        strip->addChild(label);
        width += label->getContentSize().width;
        height = std::max(height, label->getContentSize().height);
    }
    // A sprite without a picture has no size of its own; without this the labels would run to the
    // right from the strip's position instead of being centred on it.
    strip->setContentSize(vantor::Size(width, height));
    return strip;
}

// The limit itself is excluded: a release 30 across and 40 up from the start is exactly 50 away
// and does not count.
bool isTap(const vantor::Vec2& began, const vantor::Vec2& end) { return began.distance(end) < kTapDistance; }

void playButtonSound() {
    vantor::AudioEngine::instance().playEffect("init/SE/button.mp3", false, 1.0f, 0.0f, 1.0f);
}

vantor::Button* tapButton(const std::string& picture, std::function<void()> onTap) {
    vantor::Button* button = vantor::Button::create(picture, "", "");
    button->setZoomScale(0.f);
    // The button is captured as a plain pointer because it owns this listener; a retaining pointer
    // would make a cycle that keeps it alive.
    button->addTouchEventListener([button, onTap = std::move(onTap)](vantor::Ref*, vantor::Widget::TouchEventType type) {
        if (type != vantor::Widget::TouchEventType::ENDED) return;
        if (!isTap(button->getTouchBeganPosition(), button->getTouchEndPosition())) return;
        if (onTap) onTap();
    });
    return button;
}

void runClose(vantor::Layer* layer, const std::function<void()>& onClose) {
    // The sequence holds its own copy of onClose, as the caller's reference may be gone when the
    // fade ends. RemoveSelf has to come last, since leaving the parent can destroy the layer.
    layer->runAction(vantor::Sequence::create(vantor::FadeOut::create(kCloseFadeSeconds), vantor::CallFunc::create([onClose] {
                                                  if (onClose) onClose();
                                              }),
                                              vantor::RemoveSelf::create(true)));
}

}  // namespace stagepopup
