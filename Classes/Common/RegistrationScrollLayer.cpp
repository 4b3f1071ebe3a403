/*
 * Lays sprites at the caller's positions in a scroll view, reports taps and scrolling, and marks
 * sprites with a check picture. init stores the arguments and takes hold of the sprites; the first
 * onEnter registers the listener and builds the view. A tap counts only while _tap_armed, set when
 * the touch begins, has not been cleared by a scroll. updateCheckImage and disableSpriteTouch work
 * on the container, so before that first entry they do nothing.
 */
#include "Common/RegistrationScrollLayer.h"

#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/Utility.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/Touch.h"

using vantor::Vec2;

namespace {
constexpr int kScrollViewTag = 1;
constexpr int kContainerTag = 2;
constexpr int kScrollViewZ = 10;
constexpr int kPictureZ = 1;
// Above kPictureZ, so a check is drawn over the picture it marks.
constexpr int kCheckZ = 2;
// The name by which updateCheckImage finds the checks of an earlier call.
const char* const kCheckName = "check";
} // namespace

RegistrationScrollLayer* RegistrationScrollLayer::create(
    const Vec2& position, const vantor::Size& viewSize, const vantor::Size& containerSize,
    vantor::ScrollView::Direction direction, const Vec2& initialOffset, const QelVector<vantor::Sprite*>& sprites,
    const QelVector<Vec2>& positions, const std::function<void(int)>& onTap,
    const std::function<void(Vec2)>& onScroll, int unused) {
    auto* layer = new RegistrationScrollLayer();
    if (layer->init(position, viewSize, containerSize, direction, initialOffset, sprites, positions, onTap, onScroll,
                    unused)) {
        // The reference goes to the autorelease pool, so the caller must add or retain the strip
        // to keep it. A failed init never gets here, which is why it is deleted directly below.
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool RegistrationScrollLayer::init(const Vec2& position, const vantor::Size& viewSize,
                                   const vantor::Size& containerSize, vantor::ScrollView::Direction direction,
                                   const Vec2& initialOffset, const QelVector<vantor::Sprite*>& sprites,
                                   const QelVector<Vec2>& positions, const std::function<void(int)>& onTap,
                                   const std::function<void(Vec2)>& onScroll, int) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("RegistrationScrollLayer::init()");
    _position = position;
    _view_size = viewSize;
    _container_size = containerSize;
    _direction = direction;
    _initial_offset = initialOffset;
    // Lets go of the sprites of an earlier init; on the first call there are none.
    for (vantor::Sprite* sprite : _sprites)
        if (sprite) sprite->release();
    _sprites = sprites;
    // The sprites join the container only at the first entry, so until then this hold is what
    // keeps them alive.
    for (vantor::Sprite* sprite : _sprites)
        if (sprite) sprite->retain();
    _positions = positions;
    _on_tap = onTap;
    _on_scroll = onScroll;
    return true;
}

RegistrationScrollLayer::~RegistrationScrollLayer() {
    // The view outlives this body as a child of the base class, so it must lose its delegate
    // before the members go.
    if (auto* view = getScrollView()) view->setDelegate(nullptr);
    for (vantor::Sprite* sprite : _sprites)
        if (sprite) sprite->release();
}

void RegistrationScrollLayer::onEnter() {
    Layer::onEnter();
    // Built at the first entry; a strip that enters again keeps what it has.
    if (_touch_listener) return;
    // Sets _touch_listener, which the guard above tests at the next entry.
    createEventListener();
    createScrollView();
}

void RegistrationScrollLayer::createEventListener() {
    _touch_listener = popup_parts::routeTouchesToLayer(this, false);
}

void RegistrationScrollLayer::createScrollView() {
    auto* view = vantor::ScrollView::create(_view_size);
    view->setAnchorPoint(Vec2(0.f, 0.f));
    view->setPosition(_position);
    view->setDirection(_direction);
    view->setBounceable(true);
    view->setDelegate(this);
    addChild(view, kScrollViewZ, kScrollViewTag);
    vantor::Layer* container = createList();
    container->setTag(kContainerTag);
    // The container goes in before the content size and the offset are set, since both describe
    // it.
    view->setContainer(container);
    view->setContentSize(_container_size);
    view->setContentOffset(_initial_offset);
}

vantor::Layer* RegistrationScrollLayer::createList() {
    auto* list = vantor::Layer::create();
    for (int i = 0; i < _sprites.size(); ++i) {
        vantor::Sprite* sprite = _sprites.at(i);
        // Skipping a null entry does not shift the index, so the later sprites keep their own
        // positions.
        if (!sprite) continue;
        sprite->setAnchorPoint(Vec2(0.f, 0.f));
        // Sprites beyond the end of the positions go to the origin: with three sprites and two
        // positions the third lies at (0, 0). Surplus positions are ignored.
        sprite->setPosition(i < _positions.size() ? _positions.at(i) : Vec2(0.f, 0.f));
        list->addChild(sprite, kPictureZ);
    }
    return list;
}

vantor::ScrollView* RegistrationScrollLayer::getScrollView() const {
    return dynamic_cast<vantor::ScrollView*>(getChildByTag(kScrollViewTag));
}

vantor::Node* RegistrationScrollLayer::getContainer() const {
    vantor::ScrollView* view = getScrollView();
    // Null until the view has been built; the callers test for it.
    return view ? view->getContainer() : nullptr;
}

void RegistrationScrollLayer::updateCheckImage(const std::string& imagePath, int tag) {
    vantor::Node* container = getContainer();
    if (!container) return;
    while (vantor::Node* old = container->getChildByName(kCheckName)) container->removeChild(old, true);
    // The old checks are already gone here, so a tag no sprite carries simply clears the marking.
    // Several sprites with the same tag each get a check.
    for (int i = 0; i < _sprites.size(); ++i) {
        vantor::Sprite* sprite = _sprites.at(i);
        if (!sprite || sprite->getTag() != tag) continue;
        auto* check = vantor::Sprite::create(imagePath);
        // A picture that does not load leaves the sprite unmarked.
        if (!check) continue;
        const vantor::Size size = sprite->getContentSize();
        const Vec2 at = i < _positions.size() ? _positions.at(i) : Vec2(0.f, 0.f);
        // The sprites are anchored at their lower left corner, so half the scaled size leads to
        // the middle: a sprite of 200 x 80 at scale 0.5 placed at (100, 50) gets its check at
        // (150, 70).
        check->setPosition(at + Vec2(size.width * sprite->getScaleX() / 2.f, size.height * sprite->getScaleY() / 2.f));
        container->addChild(check, kCheckZ, std::string(kCheckName));
    }
}

void RegistrationScrollLayer::disableSpriteTouch(int tag) {
    // The sprite stays in the container with its tag and position; only its content size becomes
    // zero, and nothing here restores it.
    if (vantor::Node* container = getContainer())
        if (vantor::Node* child = container->getChildByTag(tag)) child->setContentSize(vantor::Size(0.f, 0.f));
}

void RegistrationScrollLayer::scrollViewDidScroll(vantor::ScrollView* view) {
    _tap_armed = false;
    vantor::ScrollView* own = getScrollView();
    // The delegate is set before the view is added under its tag, so a scroll reported in between
    // would not find it; the view passed in serves instead.
    if (!own) own = view;
    if (_on_scroll && own) _on_scroll(own->getContentOffset());
}

void RegistrationScrollLayer::scrollViewDidZoom(vantor::ScrollView*) {}

bool RegistrationScrollLayer::onTouchBegan(vantor::Touch*, vantor::Event*) {
    // Set afresh for each touch, so an earlier scroll does not block the next tap. A scroll still
    // running clears it again.
    _tap_armed = true;
    return true;
}

// Movement needs no handling here, because scrollViewDidScroll tells when it has become a scroll.
void RegistrationScrollLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}

void RegistrationScrollLayer::onTouchEnded(vantor::Touch* touch, vantor::Event*) {
    if (!_tap_armed) return;
    vantor::Node* container = getContainer();
    if (!container) return;
    // The tap callback may remove the strip, so it is held until the loop has finished.
    vantor::RefPtr<RegistrationScrollLayer> hold(this);
    // A copy, so a callback that changes the container, for instance through updateCheckImage,
    // does not disturb the loop.
    const vantor::NodeList children = container->getChildren();
    for (vantor::Node* child : children) {
        if (!Utility::containsPoint(child, touch->getLocation())) continue;
        QelConsoleUtil::Log("touch tag = %d", child->getTag());
        if (_on_tap) _on_tap(child->getTag());
    }
}

// A cancelled touch reports nothing. The flag may stay set, but it is read only after a new touch
// has set it anyway.
void RegistrationScrollLayer::onTouchCancelled(vantor::Touch*, vantor::Event*) {}
