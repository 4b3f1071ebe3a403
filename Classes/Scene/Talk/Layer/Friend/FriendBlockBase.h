// The base of the swipeable rows of the friend and check lists: a content node (tag 2,
// made by the row) that slides between a closed and an open position, and the row's
// under line. When a slide ends, the row's child with tag 1 (its hidden button) is
// switched on (open) or off (closed).
//
// Main thread only.
#pragma once

#include "2d/Node.h"

class FriendBlockBase : public vantor::Node {
public:
    static constexpr int kContentTag = 2;
    static constexpr int kButtonTag = 1;
    static constexpr float kSlideSeconds = 0.14f;

    virtual bool getIsSwipe() const { return _is_swipe; }
    virtual void setIsSwipe(bool swipe) { _is_swipe = swipe; }
    /// Draws the under line (z 3): a 1-point line from (0, 1) to (720, 1).
    void onEnter() override;
    /// Slides the content to the open position, unless a slide runs.
    void openAction();
    /// Slides the content to the closed position, unless a slide runs.
    void closeAction();
    bool isBusy() const { return _is_busy; }

protected:
    FriendBlockBase() = default;
    void slideTo(const vantor::Vec2& target, bool open);

    vantor::Node* _content = nullptr;
    bool _is_swipe = false;
    bool _is_busy = false;
    vantor::Vec2 _open_position;
    vantor::Vec2 _close_position;
};
