/*
 * Shows a message the player cannot dismiss: init registers a swallowing listener without handlers
 * and leaves the building to the enter callback, which calls setPopup with the text.
 */
#include "Common/PopupStay.h"

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Tools/QelConsoleUtil.h"
#include "actions/ActionInterval.h"

using namespace popup_parts;

PopupStay* PopupStay::create(const std::string& text) {
    auto* popup = new PopupStay();
    return vantor::autoreleaseIfInit(popup, popup->init(text));
}

bool PopupStay::init(const std::string& text) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("PopupStay::init()");
    _touch_listener = swallowAllTouches(this);
    // The text is captured by value, since the caller's string may be gone when the popup enters.
    setOnEnterCallback([this, text] { setPopup(text); });
    return true;
}

void PopupStay::setPopup(const std::string& text) {
    if (vantor::Sprite* shade = makeShade(kCentre)) addChild(shade, 1);
    vantor::Sprite* frame = makeFrame("init/Common/popup_620_400.png", vantor::Size(620, 400), kCentre);
    addChild(frame, 2);
    const vantor::Size frameSize = frame->getContentSize();
    vantor::Label* label = makeText(text, 27, true);
    // The exact middle, (310, 200) on a 620 x 400 frame, as no button needs room below.
    label->setPosition(frameSize.width / 2, frameSize.height / 2);
    frame->addChild(label, 1);
    frame->runAction(vantor::ScaleTo::create(0.1f, 1.0f));
}
