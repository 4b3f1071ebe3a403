// A thin scroll bar that follows a scroll view: a back picture stretched to the bar's
// length and an inner bar (child tag 0, anchor (0, 0)) whose size and place show the
// visible part of the content. Screens call updateBarScaleAndPosition from their
// scrollViewDidScroll. The bar is hidden while the content fits in the view.
#pragma once

#include <string>

#include "2d/Sprite.h"

namespace vantor {
class ScrollView;
}

class ScrollBarSprite : public vantor::Sprite {
public:
    enum BarDirection : int { HORIZONTAL = 0, VERTICAL = 1 };

    /// Null when the back picture cannot be loaded.
    static ScrollBarSprite* create(const std::string& back, const std::string& inner, float length,
                                   BarDirection direction);
    /// The shipped horizontal and vertical bars.
    static ScrollBarSprite* createSimpleHorizontalBar(float length);
    static ScrollBarSprite* createSimpleVerticalBar(float length);

    /// The back picture scaled to length along the direction, hidden, cascading its
    /// opacity; the inner picture as child tag 0.
    virtual bool init(const std::string& back, const std::string& inner, float length, BarDirection direction);

    /// From the view's content size, view size and content offset.
    void updateBarScaleAndPosition(vantor::ScrollView* scrollView);
    void updateBarScaleAndPosition(const vantor::Size& contentSize, const vantor::Size& viewSize,
                                   const vantor::Vec2& offset);

    BarDirection getDirection() const { return _direction; }

protected:
    ScrollBarSprite() = default;

private:
    BarDirection _direction = HORIZONTAL;
};
