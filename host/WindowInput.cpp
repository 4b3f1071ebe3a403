/*
 * Routes one window event at a time into the engine. Events other than Quit go first to the mouse
 * mapper, and what it turns into a touch is dispatched at once; the rest can only matter to the
 * edit box that has the focus. The result says whether to keep running, not whether the event was
 * used.
 */
#include "WindowInput.h"

#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "ui/EditBox.h"

namespace quillmoor::host {

using namespace vantor;

namespace {

void deliver(const MouseTouch& touch) {
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    // The dispatcher takes a list of points, so the single mouse touch goes as a list of one.
    const std::vector<TouchPoint> points = {{touch.id, touch.location}};
    switch (touch.phase) {
    case MouseTouch::Phase::Began: dispatcher->dispatchTouchesBegan(points); break;
    case MouseTouch::Phase::Moved: dispatcher->dispatchTouchesMoved(points); break;
    case MouseTouch::Phase::Ended: dispatcher->dispatchTouchesEnded(points); break;
    case MouseTouch::Phase::Cancelled: dispatcher->dispatchTouchesCancelled(points); break;
    }
}

} // namespace

bool WindowInput::handle(const ViewEvent& event, const Size& viewSize) {
    if (event.kind == ViewEvent::Kind::Quit) return false;
    if (auto touch = mouse_.map(event, viewSize, Director::getInstance()->getWinSize())) {
        deliver(*touch);
        return true;
    }
    EditBox* box = EditBox::getFocusedEditBox();
    if (!box) return true;
    RefPtr<EditBox> hold(box);  // a delegate may remove the box while it is told
    switch (event.kind) {
    case ViewEvent::Kind::Text: box->typeText(event.text); break;
    case ViewEvent::Kind::Backspace: box->deleteBackward(); break;
    case ViewEvent::Kind::Return: box->pressReturn(); break;
    default: break;
    }
    return true;
}

} // namespace quillmoor::host
