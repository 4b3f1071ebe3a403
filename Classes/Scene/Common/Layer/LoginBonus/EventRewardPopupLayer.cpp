/*
 * Assembles the reward popup inside one frame node and handles its closing. setPopup hangs
 * picture, texts and OK button on the frame, so startAction needs to scale only that node to show
 * them all. OK leads to close, which fades, runs the caller's callback and removes the popup, with
 * _closing letting this happen once.
 */
#include "Scene/Common/Layer/LoginBonus/EventRewardPopupLayer.h"

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/Utility.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"

EventRewardPopupLayer::~EventRewardPopupLayer() = default;

bool EventRewardPopupLayer::init() {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("EventRewardPopupLayer::init()");
    return true;
}

void EventRewardPopupLayer::onEnter() {
    Layer::onEnter();
    initEventListener();
}

void EventRewardPopupLayer::initEventListener() {
    // Entering the scene again must not register a second listener.
    if (_touch_listener != nullptr) return;
    _touch_listener = popup_parts::routeTouchesToLayer(this);
}

bool EventRewardPopupLayer::onTouchBegan(vantor::Touch*, vantor::Event*) {
    QelConsoleUtil::Log("touch EventRewardPopupLayer!");
    // Returning true claims the touch, so it does not reach what lies below the popup.
    return true;
}
void EventRewardPopupLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void EventRewardPopupLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {}
void EventRewardPopupLayer::onTouchCancelled(vantor::Touch*, vantor::Event*) {}

void EventRewardPopupLayer::setPopup(const std::string& imagePath, const std::string& rewardName,
                                     const std::function<void()>& onOk) {
    // A frame that does not load still carries the content at the frame's size.
    _frame = popup_parts::makeFrame(kFramePicture, vantor::Size(620.f, 600.f), vantor::Vec2(360.f, 640.f));
    addChild(_frame, 2);
    // The content is placed from the frame's real size, in the frame's own coordinates. At 620x600
    // the picture sits at (310, 300), the heading at (310, 436) and the sentence at (310, 175).
    const vantor::Size size = _frame->getContentSize();
    const float w = size.width, h = size.height;

    if (vantor::Sprite* picture = popup_parts::serverPicture(imagePath, "EventRewardPopupLayer")) {
        picture->setPosition(w / 2, h / 2);
        _frame->addChild(picture, 2);
    }

    _heading_label = popup_parts::makeText(kHeading, 27, true);
    _heading_label->setPosition(w / 2, h / 2 + 136);
    _frame->addChild(_heading_label, 1);

    _sentence_label = popup_parts::makeText(rewardName + kSentenceTail, 27, true);
    _sentence_label->setPosition(w / 2, h / 2 - 125);
    _frame->addChild(_sentence_label, 1);

    // onOk refers to the caller's object, which may be gone by the time of the tap, so the
    // button's closure keeps its own copy.
    const std::function<void()> callback = onOk;
    vantor::MenuItemSprite* ok = popup_parts::makeImageItem("init/Common/bt_ok.png", true, true,
                                                            [this, callback](vantor::Ref*) { close(callback); });
    vantor::Menu* menu = vantor::Menu::create(ok);
    menu->setPosition(w / 2, 15);
    _frame->addChild(menu, 1);
}

void EventRewardPopupLayer::startAction() {
    // Does nothing before setPopup, which creates the frame.
    if (_frame != nullptr) _frame->runAction(vantor::ScaleTo::create(0.1f, 1.f));
}

void EventRewardPopupLayer::close(const std::function<void()>& onOk) {
    // The button can still be tapped during the fade; without this a second tap would run onOk
    // again. The callback comes before RemoveSelf in the sequence, so the popup is still in the
    // tree while it runs.
    if (_closing) return;
    _closing = true;
    runAction(vantor::Sequence::create(vantor::FadeOut::create(0.15f), vantor::CallFunc::create([onOk] {
                                           if (onOk) onOk();
                                       }),
                                       vantor::RemoveSelf::create(true), nullptr));
}
