/*
 * Asks a yes/no question in a popup that Yes leaves open and No takes down. init only stores the
 * message, the two actions and the visible ratio and registers the listener. onEnter then builds
 * the frame first, because the buttons and the text are placed on it, and starts the growth last.
 * No goes through deleteAction, which shrinks the frame and schedules the removal.
 */
#include "Common/PopupStayButtonLayer.h"

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"

using namespace popup_parts;

namespace {
// The tag by which deleteAction picks the frame out of the children.
constexpr int kFrameTag = 0;
}

PopupStayButtonLayer* PopupStayButtonLayer::create(const std::function<void()>& onYes,
                                                   const std::function<void()>& onNo, const std::string& message) {
    auto* popup = new PopupStayButtonLayer();
    return vantor::autoreleaseIfInit(popup, popup->init(onYes, onNo, message));
}

bool PopupStayButtonLayer::init(const std::function<void()>& onYes, const std::function<void()>& onNo,
                                const std::string& message) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("PopupStayButtonLayer::init()");
    _ratio = getVisibleRatio();
    _message = message;
    _on_yes = onYes;
    _on_no = onNo;
    _touch_listener = routeTouchesToLayer(this);
    return true;
}

void PopupStayButtonLayer::onEnter() {
    Layer::onEnter();
    createBg();
    createButton();
    showMessage();
    popupAction();
}

bool PopupStayButtonLayer::onTouchBegan(vantor::Touch*, vantor::Event*) {
    QelConsoleUtil::Log("touch PopupStayButtonLayer!");
    return true;
}
void PopupStayButtonLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void PopupStayButtonLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {}
void PopupStayButtonLayer::onTouchCancelled(vantor::Touch*, vantor::Event*) {}

void PopupStayButtonLayer::createBg() {
    _frame = makeFrame("init/Common/popup_620_400.png", vantor::Size(620, 400), kCentre);
    addChild(_frame, 2, kFrameTag);
}

void PopupStayButtonLayer::createButton() {
    // Neither action is checked before its call, so both must be callables.
    auto* yes = makeImageItem("init/Common/bt_yes.png", true, true, [this](vantor::Ref*) { _on_yes(); });
    auto* no = makeImageItem("init/Common/bt_no.png", true, true, [this](vantor::Ref*) {
        // The No action may itself remove the popup; this reference keeps the object alive until
        // the closure ends. The shrinking and the timed removal are already under way when the
        // action runs.
        vantor::RefPtr<vantor::Ref> hold(this);
        deleteAction();
        _on_no();
    });
    vantor::Menu* menu = vantor::Menu::create(yes, no);
    // At a ratio of 1.5 the gap is 45 points in the frame's own coordinates.
    menu->alignItemsHorizontallyWithPadding(30 * _ratio);
    menu->setPosition(_frame->getContentSize().width / 2, 20);
    _frame->addChild(menu, 1);
}

void PopupStayButtonLayer::showMessage() {
    vantor::Label* label = makeText(_message, 29, false);
    // 250 points up a frame 400 high, so 50 above its middle.
    label->setPosition(_frame->getContentSize().width / 2, 250);
    _frame->addChild(label, 2);
}

void PopupStayButtonLayer::popupAction() {
    // The menu and the text are children of the frame, so they grow with it and need no action of
    // their own.
    for (vantor::Node* child : getChildren()) child->runAction(vantor::ScaleTo::create(0.1f, _ratio));
}

void PopupStayButtonLayer::deleteAction() {
    for (vantor::Node* child : getChildren()) {
        if (child->getTag() == kFrameTag) child->runAction(vantor::ScaleTo::create(0.1f, 0.f));
    }
    // Runs on the layer and waits longer than the 0.1 s the frame takes to shrink, so the
    // shrinking is seen to its end.
    runAction(vantor::Sequence::create(vantor::DelayTime::create(0.2f), vantor::RemoveSelf::create(true), nullptr));
}
