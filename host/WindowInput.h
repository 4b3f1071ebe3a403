// The window's input handed to the engine between frames:
//   - the left mouse button as touch 0 (MouseTouch.h) through the director's event
//     dispatcher: began, moved, ended, and cancelled when the window loses the focus;
//   - the keyboard into the focused edit box (EditBox::getFocusedEditBox()): typed
//     text is one keyboard input each, Backspace deletes the last character, Return is
//     the keyboard's return key (editBoxReturn, then the end of editing). Without a
//     focused box the keys go nowhere.
#pragma once

#include "MouseTouch.h"

namespace quillmoor::host {

class WindowInput {
public:
    /// Hands one event to the engine. viewSize: the view's frame in pixels (the
    /// coordinates of mouse events). False for Quit, which the caller handles.
    bool handle(const vantor::ViewEvent& event, const vantor::Size& viewSize);

private:
    MouseTouchMapper mouse_;
};

} // namespace quillmoor::host
