/*
 * Turns one touch at a time into the selection and activation of a child item. Initialisation adds
 * the items and registers a listener that forwards touches to the four handlers, which share the
 * state, the selected item and the camera remembered at the start. A claimed touch moves the state
 * from waiting to tracking; ending, cancelling or leaving the scene brings it back, and no second
 * touch is claimed in between.
 */
#include "2d/Menu.h"

#include "2d/Camera.h"
#include "2d/MenuItem.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/HitTest.h"
#include "input/Touch.h"

namespace vantor {

Menu::Menu() = default;
Menu::~Menu() = default;

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* menu = new Menu();
    return autoreleaseIfInit(menu, menu->initWithArray(items));
}

bool Menu::init() { return initWithArray({}); }

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    enabled_ = true;
    // Layer::init turned the anchor off for positioning; a menu is placed by its anchor.
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Size::ZERO);
    // Null items use up no z: {a, null, b} gives a 0 and b 1.
    int z = 0;
    for (MenuItem* item : items)
        if (item) addChild(item, z++);
    selectedItem_.reset();
    state_ = State::Waiting;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);

    listener_.reset(EventListenerTouchOneByOne::forwardingTo(this, &Menu::onTouchBegan, &Menu::onTouchMoved,
                                                             &Menu::onTouchEnded, &Menu::onTouchCancelled));
    listener_->setSwallowTouches(true);
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_.get(), this);
    return true;
}

MenuItem* Menu::getSelectedItem() const { return selectedItem_.get(); }

Camera* Menu::getSelectedWithCamera() const { return selectedWithCamera_.get(); }

MenuItem* Menu::getItemForTouch(Touch* touch, const Camera*) {
    if (!touch) return nullptr;
    const Vec2 location = touch->getLocation();
    NodeList children = getChildren();
    // Goes backwards so the front-most item wins; testing i before the decrement keeps the
    // unsigned index from wrapping on an empty list.
    for (size_t i = children.size(); i-- > 0;) {
        auto* item = dynamic_cast<MenuItem*>(children[i]);
        if (item && item->isVisible() && item->isEnabled() && isPointInContentBox(item, location)) return item;
    }
    return nullptr;
}

void Menu::selectItem(MenuItem* item) {
    MenuItem* current = selectedItem_.get();
    if (item == current) return;
    if (current) current->unselected();
    selectedItem_.reset(item);
    if (item) item->selected();
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
    if (state_ != State::Waiting || !enabled_ || !isVisibleInTree(this)) return false;
    Camera* camera = Camera::getVisitingCamera();
    MenuItem* item = getItemForTouch(touch, camera);
    if (!item) return false;
    state_ = State::Tracking;
    selectedWithCamera_.reset(camera);
    // Cleared first so that selectItem calls selected() even if this item was still recorded.
    selectedItem_.reset();
    selectItem(item);
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event*) {
    if (state_ != State::Tracking) return;
    selectItem(getItemForTouch(touch, selectedWithCamera_.get()));
}

void Menu::onTouchEnded(Touch* touch, Event*) {
    if (state_ != State::Tracking) return;
    // The callback may remove the menu or the item, so both are held until it returns.
    RefPtr<Menu> hold(this);
    RefPtr<MenuItem> item(selectedItem_.get());
    const bool onItem = item && getItemForTouch(touch, selectedWithCamera_.get()) == item.get();
    if (item) item->unselected();
    selectedItem_.reset();
    state_ = State::Waiting;
    if (onItem) item->activate();
}

void Menu::onTouchCancelled(Touch*, Event*) {
    if (state_ != State::Tracking) return;
    if (MenuItem* item = selectedItem_.get()) item->unselected();
    selectedItem_.reset();
    state_ = State::Waiting;
}

// Left in tracking, the menu would refuse new touches if no end or cancel followed.
void Menu::onExit() {
    if (state_ == State::Tracking) {
        if (MenuItem* item = selectedItem_.get()) item->unselected();
        selectedItem_.reset();
        state_ = State::Waiting;
    }
    Layer::onExit();
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    NodeList children = getChildren();
    // Starting at minus one padding cancels the extra one added after the last child. Widths 40
    // and 60 with padding 5 give 105, so x starts at -52.5 and the centres land at -32.5 and 22.5.
    float width = -padding;
    for (Node* child : children) width += child->getContentSize().width * child->getScaleX() + padding;
    float x = -width / 2.f;
    for (Node* child : children) {
        const float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(x + w / 2.f, 0.f);
        x += w + padding;
    }
}

} // namespace vantor
