// The base of every block a list page of the talk drawer stacks in its scroll view: the
// friend page's rows, heading and summary block, the check rows of the recommended users
// list and the talk list's room rows. Each block draws a thin under line (a draw node at
// z 3, line width 2, one segment (0, 1)-(720, 1) of radius 1, RGBA 202/211/217/128) every
// time it enters the scene.
//
// A block the owning page may swipe (getIsSwipe) has a content node (the child with tag 2,
// made by the subclass) that slides in 0.14 s with sine ease-out between a closed and an
// open position, and an action button (the child with tag 1) whose touch is switched on
// when an opening slide ends and off when a closing slide ends. A slide asked for while
// one runs is dropped, not queued. The page moves the content while the finger drags and
// calls openAction or closeAction when it lifts.
//
// Main thread only.
#pragma once

#include "2d/Node.h"
#include "math/Math.h"

class FriendBlockBase : public vantor::Node {
public:
    static constexpr int kContentTag = 2;
    static constexpr int kButtonTag = 1;
    static constexpr int kUnderLineZ = 3;
    static constexpr float kSlideSeconds = 0.14f;

    ~FriendBlockBase() override = default;

    /// The engine node's entering, then createUnderLine().
    void onEnter() override;

    virtual bool getIsSwipe() const { return _is_swipe; }
    virtual void setIsSwipe(bool swipe) { _is_swipe = swipe; }

    /// Adds the under line as a child with z-order 3.
    void createUnderLine();
    /// changeAction(true, open position).
    void openAction();
    /// changeAction(false, closed position).
    void closeAction();
    /// Slides the content node (tag 2) to target unless a slide runs; when it ends, the
    /// action button (tag 1) takes touches when open is true and refuses them otherwise.
    void changeAction(bool open, const vantor::Vec2& target);
    bool isBusy() const { return _is_busy; }

    const vantor::Vec2& getOpenPosition() const { return _open_position; }
    const vantor::Vec2& getClosePosition() const { return _close_position; }

protected:
    FriendBlockBase() = default;
    /// The older name of changeAction, kept for the rows written against it.
    void slideTo(const vantor::Vec2& target, bool open) { changeAction(open, target); }
    /// Switches the touch of the action button (a widget, a menu or a menu item).
    void setButtonTouch(bool enabled);

    vantor::Node* _content = nullptr;
    bool _is_swipe = false;
    bool _is_busy = false;
    vantor::Vec2 _open_position;
    vantor::Vec2 _close_position;
};
