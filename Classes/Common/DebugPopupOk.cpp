/*
 * Shows a text over a shaded screen until OK is pressed. init blocks touches and leaves the
 * building to an enter callback, which runs setPopup.
 */
#include "Common/DebugPopupOk.h"

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Tools/QelConsoleUtil.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"

using namespace popup_parts;

DebugPopupOk* DebugPopupOk::create(const std::string& text) {
    auto* popup = new DebugPopupOk();
    return vantor::autoreleaseIfInit(popup, popup->init(text));
}

bool DebugPopupOk::init(const std::string& text) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("DebugPopupOk::init()");
    swallowAllTouches(this);
    // The text is captured by value, because the caller's string may be gone by the time the popup
    // enters the scene.
    setOnEnterCallback([this, text] { setPopup(text); });
    return true;
}

void DebugPopupOk::setPopup(const std::string& text) {
    // The shade is optional: without it the frame is still shown.
    if (vantor::Sprite* shade = makeShade(kCentre)) addChild(shade, 1);
    vantor::Sprite* frame = makeFrame("init/Common/popup_620_900.png", vantor::Size(620, 900), kCentre);
    addChild(frame, 2);
    const vantor::Size frameSize = frame->getContentSize();

    vantor::Label* label = makeText(text, 15, true);
    // In a frame 620 by 900 the text wraps at 580. Anchored at its top centre, the label hangs
    // down from y = 886.
    label->setDimensions(frameSize.width - 40, frameSize.height);
    label->setAnchorPoint(vantor::Vec2(0.5f, 1.f));
    label->setPosition(frameSize.width / 2, frameSize.height - 14);
    frame->addChild(label, 1);

    auto* ok = makeImageItem("init/Common/bt_ok.png", true, true, [this](vantor::Ref*) {
        runAction(vantor::Sequence::create(vantor::FadeOut::create(0.15f), vantor::RemoveSelf::create(true), nullptr));
    });
    vantor::Menu* menu = vantor::Menu::create(ok);
    menu->setPosition(frameSize.width / 2, 15);
    frame->addChild(menu, 1);

    frame->runAction(vantor::ScaleTo::create(0.1f, 1.0f));
}
