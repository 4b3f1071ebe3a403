// The menu: a layer whose children are menu items, with its own touch handling.
//
// Defaults (initWithArray): anchor (0.5, 0.5) counting for the position, content size
// (0, 0), position (0, 0), items added with local z = their index, enabled, no
// selected item, state waiting, cascade colour and opacity on.
//
// Touch: initWithArray registers a swallowing one-by-one listener with the menu's
// scene-graph priority, bound to the four handlers below (virtual, and callable by a
// subclass that installs a listener of its own instead):
//  - began claims the touch when the menu is waiting, the menu and all its ancestors
//    are visible, the menu is enabled and an item is under the touch (for the visiting
//    camera); the item is shown selected and the menu tracks the touch;
//  - moved: the selection follows the finger (another item, or none);
//  - ended: the selected item is unselected and, when the touch is released on it,
//    activated (its callback runs after the menu is back to waiting);
//  - cancelled: the selected item is unselected; nothing is activated.
// The item under a touch: the front-most child item (last in child order) that is
// visible and enabled and whose content box holds the touch in the world (input/
// HitTest.h: ancestors' scale included, a box at scale 0 holds nothing). A menu that
// leaves the scene while tracking unselects its item and goes back to waiting.
#pragma once

#include <vector>

#include "2d/Layer.h"

namespace vantor {

class Camera;
class EventListenerTouchOneByOne;
class MenuItem;

class Menu : public Layer {
public:
    enum class State { Waiting, Tracking };

    /// An empty menu.
    static Menu* create();
    /// The items up to the first null: create(a, b, nullptr) or create(a, b).
    template <class... Rest>
    static Menu* create(MenuItem* first, Rest... rest) {
        std::vector<MenuItem*> items{first, static_cast<MenuItem*>(rest)...};
        std::vector<MenuItem*> list;
        for (MenuItem* item : items) {
            if (!item) break;
            list.push_back(item);
        }
        return createWithArray(list);
    }
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    static Menu* createWithItem(MenuItem* item) { return createWithArray({item}); }

    bool init() override;
    virtual bool initWithArray(const std::vector<MenuItem*>& items);

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    State getState() const { return state_; }
    MenuItem* getSelectedItem() const;
    /// The camera of the touch being tracked.
    Camera* getSelectedWithCamera() const;

    /// The item under touch (see the header comment), or null. camera is the one the
    /// touch is seen through; the menu's items are tested in world coordinates.
    MenuItem* getItemForTouch(Touch* touch, const Camera* camera);

    /// Lines the items up side by side, centred on the menu's origin, with padding
    /// units between them (each item's width counted with its x scale).
    void alignItemsHorizontallyWithPadding(float padding);
    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(5.f); }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void onExit() override;

    /// The listener initWithArray registered (null for a subclass that made its own).
    EventListenerTouchOneByOne* getTouchListener() const { return listener_.get(); }

    ~Menu() override;

protected:
    Menu();
    void selectItem(MenuItem* item);

    bool enabled_ = false;
    State state_ = State::Waiting;
    WeakRef<MenuItem> selectedItem_;
    WeakRef<Camera> selectedWithCamera_;

private:
    RefPtr<EventListenerTouchOneByOne> listener_;
};

} // namespace vantor
