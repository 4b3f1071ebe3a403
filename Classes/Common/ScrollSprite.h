// An older sprite that holds a scroll view of sprites laid out in a column (the first
// on top) or a row (the first on the left), optionally stretched to fill the view
// across the layout. A column starts scrolled to its top.
#pragma once

#include "2d/Sprite.h"
#include "Tools/QelVector.h"
#include "ui/ScrollView.h"

class ScrollSprite : public vantor::Sprite, public vantor::ScrollViewDelegate {
public:
    enum ScrollDirection : int { VERTICAL = 0, HORIZONTAL = 1 };

    static ScrollSprite* create(const QelVector<vantor::Sprite*>& sprites, const vantor::Size& viewSize,
                                ScrollDirection direction, bool stretch);
    virtual bool init(const QelVector<vantor::Sprite*>& sprites, const vantor::Size& viewSize,
                      ScrollDirection direction, bool stretch);

    /// A column only: scrolls (animated) to its top offset plus distance.
    void contentOffsetChangeFromOffsetDistance(float distance);

    vantor::ScrollView* getScrollView() const { return _scroll_view; }
    const vantor::Size& getInnerSize() const { return _inner_size; }

    void scrollViewDidScroll(vantor::ScrollView* view) override;
    void scrollViewDidZoom(vantor::ScrollView* view) override;

    ~ScrollSprite() override;

protected:
    ScrollSprite() = default;

private:
    void calcInnerContainerSize();
    void stretchContents();
    vantor::Node* addContents();
    void createScrollView(vantor::Node* contents);

    QelVector<vantor::Sprite*> _sprites;
    vantor::Size _view_size;
    ScrollDirection _direction = VERTICAL;
    vantor::Size _inner_size;
    vantor::ScrollView* _scroll_view = nullptr;  // child
};
