/*
 * Builds a two-button popup whose result reaches the caller through callbacks. init only blocks
 * the touches; setPopup adds the frame and buttons and keeps the No callback, which onTouchEnded
 * runs for a tap outside the frame.
 */
#include "Common/ChatAndThreadPopupNoYesLayer.h"

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Tools/Utility.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "input/Touch.h"

using namespace popup_parts;

bool ChatAndThreadPopupNoYesLayer::init() {
    if (!Layer::init()) return false;
    _touch_listener = swallowAllTouches(this, nullptr, [this](vantor::Touch* t, vantor::Event* e) { onTouchEnded(t, e); });
    return true;
}

void ChatAndThreadPopupNoYesLayer::setPopup(const std::string& text, vantor::Label* noLabel, vantor::Label* yesLabel,
                                            const std::function<void()>& onNo, const std::function<void()>& onYes) {
    _callback = onNo;
    _frame = addTextFrame(this, "init/Talk/new_talk/popup/popup1.png", vantor::Size(620, 400), kCentre, text);
    const vantor::Size frameSize = _frame->getContentSize();

    // The buttons stand 120 to either side of the frame's middle: in a frame 620 wide, at 190 and
    // 430.
    const struct {
        vantor::Label* face;
        float x;
        std::function<void()> callback;
    } buttons[] = {{noLabel, frameSize.width / 2 - 120, onNo}, {yesLabel, frameSize.width / 2 + 120, onYes}};
    for (const auto& b : buttons) {
        // Copied for the lambda to capture by value, because the buttons array is gone once
        // setPopup returns.
        const std::function<void()> callback = b.callback;
        auto* item = vantor::MenuItemLabel::create(b.face, [this, callback](vantor::Ref*) {
            // The callback may itself take the popup out of the scene. The extra reference keeps
            // this object alive until removeFromParent has run.
            vantor::RefPtr<vantor::Ref> hold(this);
            playSound(kButtonSound);
            callback();
            removeFromParent();
        });
        vantor::Menu* menu = vantor::Menu::create(item);
        menu->setPosition(b.x, 40);
        _frame->addChild(menu, 0);
    }

    _frame->runAction(vantor::Sequence::create(vantor::ScaleTo::create(0.1f, 1.0f),
                                               vantor::CallFunc::create([] { playSound(kPopupSound); }), nullptr));
}

void ChatAndThreadPopupNoYesLayer::onTouchEnded(vantor::Touch* touch, vantor::Event* event) {
    (void)event;
    if (Utility::containsPoint(_frame, touch->getLocation())) return;
    vantor::RefPtr<vantor::Ref> hold(this);
    playSound(kButtonSound);
    // Empty until setPopup has stored the No callback, and calling an empty std::function would
    // throw.
    if (_callback) _callback();
    removeFromParent();
}
