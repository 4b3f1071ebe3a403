/*
 * Shows a scroll position with two sprites: a back stretched to the bar's length and an inner
 * child scaled to the visible share of the content. The bar starts hidden, and each update hides
 * or shows it by comparing the sizes along its direction. No scroll state is kept, so every update
 * works only from the sizes and offset it is given.
 */
#include "Common/ScrollBarSprite.h"

#include "Tools/QelConsoleUtil.h"
#include "ui/ScrollView.h"

ScrollBarSprite* ScrollBarSprite::create(const std::string& back, const std::string& inner, float length,
                                         BarDirection direction) {
    auto* bar = new ScrollBarSprite();
    return vantor::autoreleaseIfInit(bar, bar->init(back, inner, length, direction));
}

ScrollBarSprite* ScrollBarSprite::createSimpleHorizontalBar(float length) {
    return create("init/Common/ScrollBar/horizontal_scroll_back.png", "init/Common/ScrollBar/horizontal_scroll_inner.png",
                  length, HORIZONTAL);
}

ScrollBarSprite* ScrollBarSprite::createSimpleVerticalBar(float length) {
    return create("init/Common/ScrollBar/vertical_scroll_back.png", "init/Common/ScrollBar/vertical_scroll_inner.png",
                  length, VERTICAL);
}

bool ScrollBarSprite::init(const std::string& back, const std::string& inner, float length, BarDirection direction) {
    if (!Sprite::initWithFile(back)) return false;
    QelConsoleUtil::Log("ScrollBarSprite::init()");
    _direction = direction;
    setCascadeOpacityEnabled(true);
    setVisible(false);
    const vantor::Size size = getContentSize();
    // A picture 100 wide with length 300 gets scale 3. The inner child inherits this scale, so its
    // own position and size stay in unstretched picture units. A zero-sized picture keeps its
    // scale, which avoids a division by zero.
    if (direction == HORIZONTAL && size.width > 0.f) setScaleX(length / size.width);
    if (direction == VERTICAL && size.height > 0.f) setScaleY(length / size.height);
    // A missing inner picture does not fail init; updates then only show or hide the back.
    if (auto* innerBar = vantor::Sprite::create(inner)) {
        innerBar->setAnchorPoint(vantor::Vec2(0.f, 0.f));
        addChild(innerBar, 0, 0);
    }
    return true;
}

void ScrollBarSprite::updateBarScaleAndPosition(vantor::ScrollView* scrollView) {
    if (!scrollView) return;
    updateBarScaleAndPosition(scrollView->getContentSize(), scrollView->getViewSize(), scrollView->getContentOffset());
}

void ScrollBarSprite::updateBarScaleAndPosition(const vantor::Size& contentSize, const vantor::Size& viewSize,
                                                const vantor::Vec2& offset) {
    vantor::Node* inner = getChildByTag(0);
    if (_direction == HORIZONTAL) {
        // Past this test the content is wider than the view, so the ratio below stays under 1.
        if (viewSize.width >= contentSize.width) {
            setVisible(false);
            return;
        }
        setVisible(true);
        if (!inner) return;
        const float ratio = viewSize.width / contentSize.width;
        inner->setScaleX(ratio);
        // Scrolling right makes the offset negative, hence the sign. With view 200, content 800
        // and an inner picture 100 wide, the ratio is 0.25; the last offset, -600, gives x = 75,
        // and the scaled width of 25 ends exactly at 100.
        inner->setPosition(-offset.x * ratio * inner->getContentSize().width / viewSize.width, 0.f);
    } else if (_direction == VERTICAL) {
        if (viewSize.height >= contentSize.height) {
            setVisible(false);
            return;
        }
        setVisible(true);
        if (!inner) return;
        const float ratio = viewSize.height / contentSize.height;
        inner->setScaleY(ratio);
        // Offset 0 shows the bottom of the content and leaves the inner bar at the bottom; a more
        // negative offset moves it up.
        inner->setPosition(0.f, -offset.y * ratio * inner->getContentSize().height / viewSize.height);
    }
}
