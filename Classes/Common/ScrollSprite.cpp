/*
 * Lays sprites out on one container node and puts that node in a scroll view. The steps in init
 * depend on their order: stretching changes the scales that measuring reads, and the measured
 * _inner_size sizes the container and sets a column's starting offset. The object is also the
 * scroll view's delegate, a link it must cut when destroyed.
 */
#include "Common/ScrollSprite.h"

#include <algorithm>

using vantor::Vec2;

ScrollSprite* ScrollSprite::create(const QelVector<vantor::Sprite*>& sprites, const vantor::Size& viewSize,
                                   ScrollDirection direction, bool stretch) {
    auto* sprite = new ScrollSprite();
    return vantor::autoreleaseIfInit(sprite, sprite->init(sprites, viewSize, direction, stretch));
}

bool ScrollSprite::init(const QelVector<vantor::Sprite*>& sprites, const vantor::Size& viewSize,
                        ScrollDirection direction, bool stretch) {
    if (!Sprite::init()) return false;
    _sprites.clear();
    for (vantor::Sprite* s : sprites)
        if (s) _sprites.insert(s);
    _view_size = viewSize;
    _direction = direction;
    if (stretch) stretchContents();
    calcInnerContainerSize();
    createScrollView(addContents());
    // No picture is loaded, so the sprite takes its size from the view for parents that position
    // or measure it.
    setContentSize(viewSize);
    return true;
}

ScrollSprite::~ScrollSprite() {
    // Something else may still hold the view; clearing the delegate stops it from calling a
    // destroyed object. The pointer is null when init ended early.
    if (_scroll_view) _scroll_view->setDelegate(nullptr);
}

void ScrollSprite::calcInnerContainerSize() {
    float across = 0.f, along = 0.f;
    for (vantor::Sprite* s : _sprites) {
        const float w = s->getContentSize().width * s->getScaleX();
        const float h = s->getContentSize().height * s->getScaleY();
        if (_direction == VERTICAL) {
            along += h;
            across = std::max(across, w);
        } else {
            along += w;
            across = std::max(across, h);
        }
    }
    // Lengths add up along the layout and the largest counts across it: a column of 100x50 and
    // 80x70 measures 100x120.
    _inner_size = _direction == VERTICAL ? vantor::Size(across, along) : vantor::Size(along, across);
    // Only the width is raised to the view's, so a column 300 high in a view of 400 keeps its 300.
    _inner_size.width = std::max(_inner_size.width, _view_size.width);
}

void ScrollSprite::stretchContents() {
    for (vantor::Sprite* s : _sprites) {
        const vantor::Size size = s->getContentSize();
        // One scale serves both axes, so the length along the layout changes too: 200x100 in a
        // view 400 wide becomes 400x200.
        if (_direction == VERTICAL && size.width > 0.f) s->setScale(_view_size.width / size.width);
        if (_direction == HORIZONTAL && size.height > 0.f) s->setScale(_view_size.height / size.height);
    }
}

vantor::Node* ScrollSprite::addContents() {
    auto* contents = vantor::Node::create();
    contents->setContentSize(_inner_size);
    float running = 0.f;
    if (_direction == HORIZONTAL) {
        for (vantor::Sprite* s : _sprites) {
            const float w = s->getContentSize().width * s->getScaleX();
            // Placed by the centre, which counts on the default middle anchor: widths 100 and 60
            // give x = 50 and 130.
            s->setPosition(running + w / 2.f, _view_size.height / 2.f);
            contents->addChild(s);
            running += w;
        }
    } else {
        // y grows upwards, so the column is built from the last sprite at the bottom. For heights
        // 50 and 70, the second sits at y = 35 and the first above it at 95.
        for (auto it = _sprites.rbegin(); it != _sprites.rend(); ++it) {
            vantor::Sprite* s = *it;
            const float h = s->getContentSize().height * s->getScaleY();
            s->setPosition(_view_size.width / 2.f, running + h / 2.f);
            contents->addChild(s);
            running += h;
        }
    }
    return contents;
}

void ScrollSprite::createScrollView(vantor::Node* contents) {
    _scroll_view = vantor::ScrollView::create(_view_size, contents);
    _scroll_view->setDirection(_direction == VERTICAL ? vantor::ScrollView::Direction::VERTICAL
                                                      : vantor::ScrollView::Direction::HORIZONTAL);
    _scroll_view->setBounceable(true);
    _scroll_view->setDelegate(this);
    _scroll_view->setContentSize(_inner_size);
    // View 400 and content 1000 give -600, which lines up the top edges. Content of 300 gives
    // +100, which also keeps it at the top.
    if (_direction == VERTICAL) _scroll_view->setContentOffset(Vec2(0.f, _view_size.height - _inner_size.height));
    addChild(_scroll_view);
}

// In a view of 400 with content of 1000, distance 150 scrolls to -450, 150 below the top. The
// distance is not limited here.
void ScrollSprite::contentOffsetChangeFromOffsetDistance(float distance) {
    if (_direction != VERTICAL || !_scroll_view) return;
    _scroll_view->setContentOffset(Vec2(0.f, _view_size.height - _inner_size.height + distance), true);
}

void ScrollSprite::scrollViewDidScroll(vantor::ScrollView*) {}
void ScrollSprite::scrollViewDidZoom(vantor::ScrollView*) {}
