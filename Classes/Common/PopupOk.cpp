/*
 * Builds the popup in two steps: init registers the swallowing listener with outside taps locked,
 * then setPopup puts up the frame and button and starts the growth that unlocks them. The button
 * and an outside tap both end in close, which fades the layer, runs the callback and removes the
 * popup. _touch_lock holds back outside taps alone; the button does not read it.
 */
#include "Common/PopupOk.h"

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/Utility.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "input/Touch.h"

using namespace popup_parts;

namespace {
struct FramePicture {
    const char* path;
    float width, height;
};
// Indexed by PopupSize, so the rows must stay in the order of the enum, and the upper bound in
// frameOf must follow when a row is added.
const FramePicture kFrames[] = {
    {"init/Common/popup_620_200.png", 620, 200}, {"init/Common/popup_620_300.png", 620, 300},
    {"init/Common/popup_620_400.png", 620, 400}, {"init/Common/popup_620_500.png", 620, 500},
    {"init/Common/popup_620_600.png", 620, 600}, {"init/Common/popup_620_700.png", 620, 700},
    {"init/Common/popup_620_800.png", 620, 800}, {"init/Common/popup_620_900.png", 620, 900},
    {"init/Common/popup_720_650.png", 720, 650}, {"init/Common/popup_720_750.png", 720, 750},
};
const FramePicture& frameOf(int size) {
    if (size < 0 || size > 9) size = PopupOk::SIZE_620_300;
    return kFrames[size];
}
} // namespace

std::string PopupOk::framePicture(int size) { return frameOf(size).path; }

bool PopupOk::init() {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("PopupOk::init()");
    _touch_listener = swallowAllTouches(this, nullptr, [this](vantor::Touch* t, vantor::Event* e) { onTouchEnded(t, e); });
    // onTouchEnded reads _frame, which is null until setPopup has run; the lock keeps it from
    // getting that far.
    _touch_lock = true;
    return true;
}

void PopupOk::setPopup(const std::string& text, const std::function<void()>& callback, bool displayFlag) {
    setPopup(text, callback, SIZE_620_300, displayFlag);
}

void PopupOk::setPopup(const std::string& text, const std::function<void()>& callback, int size, bool displayFlag) {
    _callback = callback;
    const FramePicture& picture = frameOf(size);
    const vantor::Vec2 centre = displayFlag ? convertFromDisplaySize(kCentre, 0.5f, 0.5f) : kCentre;

    _frame = addTextFrame(this, picture.path, vantor::Size(picture.width, picture.height), centre, text);
    const vantor::Size frameSize = _frame->getContentSize();

    // The button carries its own copy, while _callback serves the outside tap.
    const std::function<void()> buttonCallback = callback;
    auto* ok = makeImageItem("init/Common/bt_ok.png", true, true, [this, buttonCallback](vantor::Ref*) {
        playSound(kButtonSound);
        close(buttonCallback);
    });
    vantor::Menu* menu = vantor::Menu::create(ok);
    // The item is anchored at its bottom, so on a frame 620 wide its lower edge is centred at
    // (310, 15).
    menu->setPosition(frameSize.width / 2, 15);
    _frame->addChild(menu, 1);

    _frame->runAction(vantor::Sequence::create(vantor::ScaleTo::create(0.1f, 1.0f),
                                               vantor::CallFunc::create([this] { _touch_lock = false; }), nullptr));
    playSound(kPopupSound);
}

void PopupOk::close(const std::function<void()>& callback) {
    // The callback comes before RemoveSelf, so it runs while the popup is still in its parent.
    runAction(vantor::Sequence::create(vantor::FadeOut::create(0.15f), vantor::CallFunc::create([callback] {
                                           if (callback) callback();
                                       }),
                                       vantor::RemoveSelf::create(true), nullptr));
}

void PopupOk::onTouchEnded(vantor::Touch* touch, vantor::Event* event) {
    (void)event;
    if (_touch_lock) return;
    if (Utility::containsPoint(_frame, touch->getLocation())) return;
    // Locked again so that further outside taps during the fade do not start another close.
    _touch_lock = true;
    playSound(kButtonSound);
    close(_callback);
}
