/*
 * Shows a column of sprites in a vertical scroll view and reports taps on them. init stores the
 * arguments and takes hold of the sprites; the first onEnter registers the listener and builds the
 * view. The listener does not swallow, so the same touch can also drive the scroll view. A touch
 * sets _tap_armed when it begins, scrollViewDidScroll clears it, and onTouchEnded reports only
 * while it is still set.
 */
#include "Common/QelScrollLayer.h"

#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/Touch.h"

using vantor::Vec2;

namespace {
constexpr int kScrollViewTag = 1;
constexpr int kContainerTag = 2;
} // namespace

QelScrollLayer* QelScrollLayer::create(float rowHeight, const QelVector<vantor::Sprite*>& sprites,
                                       const std::function<void(int)>& onTap, float bottomMargin) {
    auto* layer = new QelScrollLayer();
    return vantor::autoreleaseIfInit(layer, layer->init(rowHeight, sprites, onTap, bottomMargin));
}

bool QelScrollLayer::init(float rowHeight, const QelVector<vantor::Sprite*>& sprites,
                          const std::function<void(int)>& onTap, float bottomMargin) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("QelScrollLayer::init()");
    _ratio = getVisibleRatio();
    _row_height = rowHeight;
    // Empty on the first init. A repeated init drops the earlier holds here, so that each retain
    // is matched by one release.
    for (vantor::Sprite* sprite : _sprites)
        if (sprite) sprite->release();
    _sprites = sprites;
    for (vantor::Sprite* sprite : _sprites)
        if (sprite) sprite->retain();
    _on_tap = onTap;
    _bottom_margin = bottomMargin;
    return true;
}

QelScrollLayer::~QelScrollLayer() {
    // The view is a child and goes only with the base class, after this body; without a delegate
    // it cannot call into a half-destroyed list.
    if (auto* view = getScrollView()) view->setDelegate(nullptr);
    for (vantor::Sprite* sprite : _sprites)
        if (sprite) sprite->release();
}

void QelScrollLayer::onEnter() {
    Layer::onEnter();
    // The listener doubles as the mark that the list has been built.
    if (_touch_listener) return;
    _touch_listener = popup_parts::routeTouchesToLayer(this, false);
    createScrollView();
}

void QelScrollLayer::createScrollView() {
    const vantor::Size layer = getContentSize();
    // With a layer height of 1280, a ratio of 1 and a margin of 50 the view is 1280 - 108 - 75 -
    // 50 = 1047 high.
    const vantor::Size viewSize(layer.width, layer.height - _ratio * 108.f - _ratio * 75.f - _bottom_margin);
    auto* view = vantor::ScrollView::create(viewSize);
    view->setDirection(vantor::ScrollView::Direction::VERTICAL);
    view->setAnchorPoint(Vec2(0.f, 0.f));
    view->setPosition(convertFromDisplaySize(Vec2(0.f, 75.f), 0.5f, 0.f));
    view->setBounceable(true);
    view->setDelegate(this);
    addChild(view, 10, kScrollViewTag);

    auto* container = vantor::Layer::create();
    container->setTag(kContainerTag);
    const int n = _sprites.size();
    for (int k = 0; k < n; ++k) {
        vantor::Sprite* sprite = _sprites.at(k);
        // A null entry still counts in n and k, so its row stays empty and the others keep their
        // places.
        if (!sprite) continue;
        sprite->setScale(_ratio);
        sprite->setAnchorPoint(Vec2(0.f, 0.f));
        // Centres the picture on 320 x ratio: a width of 600 at ratio 1.5 gives x = 30 and a right
        // edge at 930, centre 480. Rows count from the bottom, so of three rows of 100 the first
        // lies at y = 200 and the last at 0. The row height is used as given, without the ratio.
        sprite->setPosition((320.f - sprite->getContentSize().width / 2.f) * _ratio,
                            _row_height * static_cast<float>(n - 1 - k));
        container->addChild(sprite);
    }
    view->setContainer(container);
    const float contentHeight = _row_height * static_cast<float>(n);
    view->setContentSize(vantor::Size(layer.width, contentHeight));
    // Lines the top of the list up with the top of the view: a view of 1047 over a content of 2000
    // gives -953.
    view->setContentOffset(Vec2(0.f, viewSize.height - contentHeight));
}

vantor::ScrollView* QelScrollLayer::getScrollView() const {
    return dynamic_cast<vantor::ScrollView*>(getChildByTag(kScrollViewTag));
}

void QelScrollLayer::disableSpriteTouch(int tag) {
    // onTouchEnded builds its hit rectangle from the content size, so this shrinks it to a point.
    if (auto* view = getScrollView())
        if (vantor::Node* child = view->getContainer()->getChildByTag(tag)) child->setContentSize(vantor::Size(0, 0));
}

void QelScrollLayer::scrollViewDidScroll(vantor::ScrollView*) { _tap_armed = false; }
void QelScrollLayer::scrollViewDidZoom(vantor::ScrollView*) {}

bool QelScrollLayer::onTouchBegan(vantor::Touch*, vantor::Event*) {
    _tap_armed = true;
    return true;
}

void QelScrollLayer::onTouchEnded(vantor::Touch* touch, vantor::Event*) {
    if (!_tap_armed) return;
    auto* view = getScrollView();
    if (!view) return;
    // The tap callback may remove this list; the reference keeps it alive until the loop ends. The
    // loop walks a copy of the children for the same reason.
    vantor::RefPtr<QelScrollLayer> hold(this);
    const vantor::NodeList children = view->getContainer()->getChildren();
    for (vantor::Node* child : children) {
        const Vec2 origin = child->convertToWorldSpace(Vec2(0.f, 0.f));
        // The content size leaves out the sprite's scale, so 600 x 100 at ratio 1.5 is tested as
        // 900 x 150.
        const vantor::Size size = child->getContentSize() * _ratio;
        if (!vantor::Rect(origin.x, origin.y, size.width, size.height).containsPoint(touch->getLocation())) continue;
        QelConsoleUtil::Log("touch tag = %d", child->getTag());
        if (_on_tap) _on_tap(child->getTag());
    }
}
