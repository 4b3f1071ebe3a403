/*
 * Sorts a touch into tap, hold or drag from two running totals, the time held and the path length,
 * both zeroed in onTouchBegan. With a scroll view set, claiming a touch starts touchingUpdate once
 * a frame and moves the menu to Tracking. Passing either limit stops that update and hands the
 * touch to onTouchCancelled; the handlers test for Tracking before they pass a touch on to the
 * engine's menu.
 */
#include "Common/ScrollAbleMenu.h"

#include <cmath>

#include "2d/Camera.h"
#include "2d/MenuItem.h"
#include "Common/PopupParts.h"
#include "Tools/QelConsoleUtil.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "ui/ScrollView.h"

using vantor::Touch;

ScrollAbleMenu* ScrollAbleMenu::create() { return createWithArray({}); }

// Nulls are skipped wherever they stand, unlike in the variadic create, which stops at the first
// one: a null first with the list {a, b} still gives two items.
ScrollAbleMenu* ScrollAbleMenu::createWithItems(vantor::MenuItem* first, const std::vector<vantor::MenuItem*>& list) {
    std::vector<vantor::MenuItem*> items;
    if (first) items.push_back(first);
    for (vantor::MenuItem* item : list)
        if (item) items.push_back(item);
    return createWithArray(items);
}

ScrollAbleMenu* ScrollAbleMenu::createWithArray(const std::vector<vantor::MenuItem*>& items) {
    auto* menu = new ScrollAbleMenu();
    return vantor::autoreleaseIfInit(menu, menu->initWithArray(items));
}

bool ScrollAbleMenu::init() { return initWithArray({}); }

bool ScrollAbleMenu::initWithArray(const std::vector<vantor::MenuItem*>& items) {
    if (!Layer::init()) return false;
    enabled_ = true;
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(vantor::Vec2(0.5f, 0.5f));
    setContentSize(vantor::Size::ZERO);
    int z = 0;
    // Null entries use up no z order: {a, null, b} puts a at 0 and b at 1.
    for (vantor::MenuItem* item : items)
        if (item) addChild(item, z++);
    selectedItem_.reset();
    state_ = State::Waiting;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);

    auto* listener = popup_parts::routeTouchesToLayer(this, false);
    // Retained before the old listener is released, so the count cannot reach zero in between if
    // both are the same object.
    listener->retain();
    if (_touch_listener) _touch_listener->release();
    _touch_listener = listener;
    return true;
}

ScrollAbleMenu::~ScrollAbleMenu() {
    if (_touch_listener) _touch_listener->release();
}

// A null view puts the began and moved handlers back on the plain path. Either callback may be
// empty, since both are tested before they are called.
void ScrollAbleMenu::setScrollView(vantor::ScrollView* scrollView, const std::function<void()>& onLongPress,
                                   const std::function<void(vantor::Vec2)>& onTap) {
    _scroll_view = scrollView;
    _on_long_press = onLongPress;
    _on_tap = onTap;
}

bool ScrollAbleMenu::onTouchBegan(Touch* touch, vantor::Event* event) {
    _drag_distance = 0.f;
    _held_time = 0.f;
    if (!_scroll_view) return Menu::onTouchBegan(touch, event);

    const vantor::Vec2 origin = _scroll_view->convertToWorldSpace(_scroll_view->getNormalizedPosition());
    const vantor::Rect viewRect(origin.x, origin.y, _scroll_view->getViewSize().width,
                                _scroll_view->getViewSize().height);
    if (!viewRect.containsPoint(touch->getLocation())) return false;
    if (state_ != State::Waiting || !isVisible() || !enabled_) return false;
    vantor::Camera* camera = vantor::Camera::getVisitingCamera();
    if (!camera) return false;
    // isVisible() on the menu tells only its own flag, so a hidden row or list further up has to
    // be looked for here.
    for (vantor::Node* ancestor = getParent(); ancestor; ancestor = ancestor->getParent())
        if (!ancestor->isVisible()) return false;
    vantor::MenuItem* item = getItemForTouch(touch, camera);
    if (!item) return false;

    schedule(VANTOR_SCHEDULE_SELECTOR(ScrollAbleMenu::touchingUpdate));
    // The base onTouchBegan is not called on this path, so the state, the camera and the selected
    // item must be set here before later events go to the base handlers.
    state_ = State::Tracking;
    selectedWithCamera_.reset(camera);
    selectedItem_.reset();
    selectItem(item);
    return true;
}

// Fires on the first frame that takes the sum above the limit: with frames of 0.5 s the sums are
// 0.5, 1.0 and 1.5, so the third one does.
void ScrollAbleMenu::touchingUpdate(float dt) {
    _held_time += dt;
    if (_held_time <= kLongPressSeconds) return;
    // The callback may drop the last outside reference to the menu; this one keeps the object
    // alive for the lines after it.
    vantor::RefPtr<ScrollAbleMenu> hold(this);
    QelConsoleUtil::Log("長押し完了");
    if (_on_long_press) _on_long_press();
    unschedule(VANTOR_SCHEDULE_SELECTOR(ScrollAbleMenu::touchingUpdate));
    // Tested after the callback, which may itself have ended the tracking. A timer has no touch at
    // hand, so the cancel path gets nulls and must not read them.
    if (state_ == State::Tracking) onTouchCancelled(nullptr, nullptr);
}

void ScrollAbleMenu::onTouchMoved(Touch* touch, vantor::Event* event) {
    if (state_ != State::Tracking) return;
    const vantor::Vec2 delta = touch->getDelta();
    // Step lengths add up whatever their direction: 12 units right and 12 back make 24, which is a
    // drag although the finger is where it began.
    _drag_distance += std::sqrt(delta.x * delta.x + delta.y * delta.y);
    // Without a scroll view there is nothing to scroll, and the menu is a plain menu.
    if (_scroll_view && _drag_distance > kDragLimit) {
        unschedule(VANTOR_SCHEDULE_SELECTOR(ScrollAbleMenu::touchingUpdate));
        onTouchCancelled(touch, event);
    } else {
        Menu::onTouchMoved(touch, event);
    }
}

void ScrollAbleMenu::onTouchEnded(Touch* touch, vantor::Event* event) {
    // Both the tap callback and the item's action can remove the menu, so it is held until the
    // method returns.
    vantor::RefPtr<ScrollAbleMenu> hold(this);
    if (_held_time < kLongPressSeconds && _on_tap) {
        QelConsoleUtil::Log("タップ完了");
        _on_tap(touch->getLocation());
    }
    unschedule(VANTOR_SCHEDULE_SELECTOR(ScrollAbleMenu::touchingUpdate));
    if (state_ == State::Tracking) Menu::onTouchEnded(touch, event);
}

void ScrollAbleMenu::onTouchCancelled(Touch* touch, vantor::Event* event) {
    if (state_ == State::Tracking) Menu::onTouchCancelled(touch, event);
}
