/*
 * Builds a modal question whose two buttons each run their own callback and then remove the layer.
 * The touch listener is set up in init but the frame only in setPopup, so setPopup has to run
 * before a touch can end. From then on the popup closes through a button handler or through
 * onTouchEnded, and both hold a reference to the layer while it removes itself.
 */
#include "Common/PopupBranchLayer.h"

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Tools/Utility.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "input/Touch.h"
#include "ui/Button.h"

using namespace popup_parts;

bool PopupBranchLayer::init() {
    if (!Layer::init()) return false;
    _touch_listener = swallowAllTouches(this, nullptr, [this](vantor::Touch* t, vantor::Event* e) { onTouchEnded(t, e); });
    return true;
}

void PopupBranchLayer::setPopup(const std::string& text, const std::string& leftImage, const std::string& rightImage,
                                const std::function<void()>& onLeft, const std::function<void()>& onRight) {
    _frame = addTextFrame(this, "init/Common/popup_620_300.png", vantor::Size(620, 300), kCentre, text);
    const vantor::Size frameSize = _frame->getContentSize();

    // The buttons sit 120 points either side of the frame's middle: at x 190 and 430 when the
    // frame is 620 wide.
    const struct {
        const std::string& image;
        float x;
        std::function<void()> callback;
    } buttons[] = {{leftImage, frameSize.width / 2 - 120, onLeft}, {rightImage, frameSize.width / 2 + 120, onRight}};
    for (const auto& b : buttons) {
        vantor::Button* button = vantor::Button::create(b.image, "", "", vantor::Widget::TextureResType::LOCAL);
        button->setPosition(b.x, 80);
        // Copied so the handler owns its callable; the array and the caller's arguments are gone
        // by the time a button is tapped.
        const std::function<void()> callback = b.callback;
        button->addTouchEventListener([this, callback](vantor::Ref*, vantor::Widget::TouchEventType type) {
            if (type != vantor::Widget::TouchEventType::ENDED) return;
            // Keeps the layer alive until the handler returns, even if the callback itself takes
            // the popup off the scene.
            vantor::RefPtr<vantor::Ref> hold(this);
            playSound(kButtonSound);
            callback();
            removeFromParent();
        });
        _frame->addChild(button, 0);
    }

    _frame->runAction(vantor::Sequence::create(vantor::ScaleTo::create(0.1f, 1.0f),
                                               vantor::CallFunc::create([] { playSound(kPopupSound); }), nullptr));
}

void PopupBranchLayer::onTouchEnded(vantor::Touch* touch, vantor::Event* event) {
    (void)event;
    // A touch released on the frame but off the buttons leaves the popup open.
    if (Utility::containsPoint(_frame, touch->getLocation())) return;
    vantor::RefPtr<vantor::Ref> hold(this);
    playSound(kButtonSound);
    removeFromParent();
}
