/*
 * Asks a question with a no and a yes button, and treats a tap outside the frame as a no. setPopup
 * keeps the no callback in _callback for that case, so it must run before the layer can handle
 * such a tap. _touch_lock starts set and is cleared when the frame has finished growing; it holds
 * back outside taps only, since the menu handlers do not check it.
 */
#include "Common/PopupNoYes.h"

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Tools/Utility.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "input/Touch.h"

using namespace popup_parts;

bool PopupNoYes::init() {
    if (!Layer::init()) return false;
    _touch_listener = swallowAllTouches(this, nullptr, [this](vantor::Touch* t, vantor::Event* e) { onTouchEnded(t, e); });
    _touch_lock = true;
    return true;
}

void PopupNoYes::setPopup(const std::string& text, const std::function<void()>& onNo,
                          const std::function<void()>& onYes) {
    _callback = onNo;
    _frame = addTextFrame(this, "init/Common/popup_620_300.png", vantor::Size(620, 300), kCentre, text);
    const vantor::Size frameSize = _frame->getContentSize();

    // Builds the handler for either button. The callback is captured by value because the handler
    // outlives this call.
    auto answer = [this](const std::function<void()>& callback) {
        return [this, callback](vantor::Ref*) {
            // The callback may drop the last other reference to the popup, and removeFromParent
            // still needs it afterwards.
            vantor::RefPtr<vantor::Ref> hold(this);
            playSound(kButtonSound);
            callback();
            removeFromParent();
        };
    };
    auto* no = makeImageItem("init/Common/bt_no.png", false, false, answer(onNo));
    auto* yes = makeImageItem("init/Common/bt_yes.png", false, false, answer(onYes));
    vantor::Menu* menu = vantor::Menu::create(no, yes);
    menu->alignItemsHorizontallyWithPadding(30);
    menu->setPosition(frameSize.width / 2, 65);
    _frame->addChild(menu, 0);

    playSound(kPopupSound);
    // The unlock comes second in the sequence, so outside taps are ignored for the 0.1 s of
    // growth.
    _frame->runAction(vantor::Sequence::create(vantor::ScaleTo::create(0.1f, 1.0f),
                                               vantor::CallFunc::create([this] { _touch_lock = false; }), nullptr));
}

void PopupNoYes::onTouchEnded(vantor::Touch* touch, vantor::Event* event) {
    (void)event;
    if (_touch_lock) return;
    if (Utility::containsPoint(_frame, touch->getLocation())) return;
    vantor::RefPtr<vantor::Ref> hold(this);
    playSound(kButtonSound);
    _callback();
    removeFromParent();
}
