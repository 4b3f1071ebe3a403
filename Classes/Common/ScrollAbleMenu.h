// A menu for rows inside a scroll view: it tells a tap, a long press and a drag apart,
// so that row buttons stay tappable while the list scrolls.
//
//   auto* menu = ScrollAbleMenu::create(rowButton, nullptr);
//   menu->setScrollView(listView, [this] { onRowHeld(); }, nullptr);
//   row->addChild(menu);
//
// Its touch listener does not swallow, so the scroll view below still gets the touch.
// With a scroll view set, a touch is claimed only when it begins inside the view's
// visible rectangle (rows scrolled under a header do not react) and on an item. Then:
//  - held for more than 1.3 s: the long-press callback runs and the item's own action
//    does not;
//  - dragged more than 20 units in all (the lengths of the move steps summed): the
//    touch is let go, nothing runs and the list scrolls;
//  - released before that: the on-tap callback (when set) gets the touch location,
//    then the item under the finger is activated as by the engine's menu.
// Without a scroll view the menu behaves as the engine's plain menu: no long press and
// no drag limit.
#pragma once

#include <functional>
#include <vector>

#include "2d/Menu.h"

namespace vantor {
class EventListenerTouchOneByOne;
class MenuItem;
class ScrollView;
}

class ScrollAbleMenu : public vantor::Menu {
public:
    /// Longest hold of a tap, in seconds.
    static constexpr float kLongPressSeconds = 1.3f;
    /// Longest travel of a tap, in design units.
    static constexpr float kDragLimit = 20.f;

    static ScrollAbleMenu* create();
    /// The items up to the first null.
    template <class... Rest>
    static ScrollAbleMenu* create(vantor::MenuItem* first, Rest... rest) {
        std::vector<vantor::MenuItem*> items{first, static_cast<vantor::MenuItem*>(rest)...};
        std::vector<vantor::MenuItem*> list;
        for (vantor::MenuItem* item : items) {
            if (!item) break;
            list.push_back(item);
        }
        return createWithArray(list);
    }
    /// first, then the items of list.
    static ScrollAbleMenu* createWithItems(vantor::MenuItem* first, const std::vector<vantor::MenuItem*>& list);
    static ScrollAbleMenu* createWithArray(const std::vector<vantor::MenuItem*>& items);

    bool init() override;
    /// As the engine's menu, with a listener of its own that does not swallow.
    bool initWithArray(const std::vector<vantor::MenuItem*>& items) override;

    /// The scroll view whose visible rectangle limits the touches (not retained: it
    /// outlives the menu), the long-press callback and the on-tap callback.
    void setScrollView(vantor::ScrollView* scrollView, const std::function<void()>& onLongPress,
                       const std::function<void(vantor::Vec2)>& onTap);

    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchCancelled(vantor::Touch* touch, vantor::Event* event) override;

    /// Every frame of a claimed touch: counts the hold.
    void touchingUpdate(float dt);

    float getDragDistance() const { return _drag_distance; }
    float getHeldTime() const { return _held_time; }
    vantor::EventListenerTouchOneByOne* getScrollMenuListener() const { return _touch_listener; }

    ~ScrollAbleMenu() override;

protected:
    ScrollAbleMenu() = default;

private:
    float _drag_distance = 0.f;
    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;  // retained
    vantor::ScrollView* _scroll_view = nullptr;
    float _held_time = 0.f;
    std::function<void()> _on_long_press;
    std::function<void(vantor::Vec2)> _on_tap;
};
