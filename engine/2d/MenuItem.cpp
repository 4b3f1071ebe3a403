/*
 * Builds menu items and changes their look as they are pressed, released, enabled or disabled.
 * Each create passes a new item to its init function, which goes through initWithCallback first,
 * so the flags are set before a face is attached. Sprite items hold up to three child nodes and
 * work out again which one is visible after each change; image items load files and feed that same
 * path. Label items keep one child and swap its colour instead.
 */
#include "2d/MenuItem.h"

#include "2d/Label.h"
#include "2d/Sprite.h"

namespace vantor {
namespace {

// The constructors are protected, so each create runs new itself and leaves the init call to this
// helper.
template <class T, class F>
T* make(T* item, F&& initialise) {
    return autoreleaseIfInit(item, initialise(item));
}

} // namespace

// --- MenuItem ---

MenuItem* MenuItem::create(const MenuCallback& callback) {
    return make(new MenuItem(), [&](MenuItem* i) { return i->initWithCallback(callback); });
}

bool MenuItem::initWithCallback(const MenuCallback& callback) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    callback_ = callback;
    enabled_ = true;
    selected_ = false;
    return true;
}

// Does nothing when disabled or without a callback. The hold keeps the item alive if the callback
// removes it from its menu.
void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    RefPtr<MenuItem> hold(this);
    MenuCallback callback = callback_;  // the callback may replace itself
    callback(this);
}

void MenuItem::selected() { selected_ = true; }

void MenuItem::unselected() { selected_ = false; }

void MenuItem::setEnabled(bool enabled) { enabled_ = enabled; }

// --- MenuItemSprite ---

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, const MenuCallback& callback) {
    return make(new MenuItemSprite(),
                [&](MenuItemSprite* i) { return i->initWithNormalSprite(normal, selected, disabled, callback); });
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, const MenuCallback& callback) {
    return create(normal, selected, nullptr, callback);
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled,
                                          const MenuCallback& callback) {
    if (!initWithCallback(callback)) return false;
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

// slot refers to one of the three face members, so it must be assigned before updateFaces reads
// them. Passing the current image returns before removeChild could detach the node being kept;
// null just empties the slot.
void MenuItemSprite::replaceFace(Node*& slot, Node* image) {
    if (image == slot) return;
    if (slot) removeChild(slot, true);
    slot = image;
    if (image) {
        addChild(image);
        image->setAnchorPoint(Vec2(0, 0));
        image->setPosition(0, 0);
    }
    updateFaces();
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceFace(normal_, image);
    // Only the normal face sets the size, so switching faces leaves the touch area alone; null
    // keeps the old size.
    if (image) setContentSize(image->getContentSize());
}

void MenuItemSprite::setSelectedImage(Node* image) { replaceFace(selectedImage_, image); }

void MenuItemSprite::setDisabledImage(Node* image) { replaceFace(disabled_, image); }

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateFaces();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateFaces();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateFaces();
}

// A disabled item without a disabled face shows the normal one, even while selected. If the normal
// face is missing too, shown is null and the remaining faces are hidden.
void MenuItemSprite::updateFaces() {
    Node* shown = normal_;
    if (!enabled_ && disabled_) shown = disabled_;
    else if (enabled_ && selected_ && selectedImage_) shown = selectedImage_;
    for (Node* face : {normal_, selectedImage_, disabled_})
        if (face) face->setVisible(face == shown);
}

// --- MenuItemImage ---

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const MenuCallback& callback) {
    return create(normalImage, selectedImage, "", callback);
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage, const MenuCallback& callback) {
    return make(new MenuItemImage(), [&](MenuItemImage* i) {
        return i->initWithNormalImage(normalImage, selectedImage, disabledImage, callback);
    });
}

bool MenuItemImage::initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                                        const std::string& disabledImage, const MenuCallback& callback) {
    auto load = [](const std::string& file) -> Node* { return file.empty() ? nullptr : Sprite::create(file); };
    return initWithNormalSprite(load(normalImage), load(selectedImage), load(disabledImage), callback);
}

// --- MenuItemLabel ---

MenuItemLabel* MenuItemLabel::create(Node* label, const MenuCallback& callback) {
    return make(new MenuItemLabel(), [&](MenuItemLabel* i) { return i->initWithLabel(label, callback); });
}

bool MenuItemLabel::initWithLabel(Node* label, const MenuCallback& callback) {
    if (!initWithCallback(callback)) return false;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    setLabel(label);
    return true;
}

void MenuItemLabel::setLabel(Node* label) {
    if (label == label_) return;
    if (label_) removeChild(label_, true);
    label_ = label;
    if (!label) return;
    // Saved before the disabled colour goes on, or enabling would later restore that colour.
    labelColor_ = label->getColor();
    addChild(label);
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(0, 0);
    setContentSize(label->getContentSize());
    if (!enabled_) label->setColor(disabledColor_);
}

// Has no effect unless the face is a Label.
void MenuItemLabel::setString(const std::string& text) {
    auto* label = dynamic_cast<Label*>(label_);
    if (!label) return;
    label->setString(text);
    setContentSize(label->getContentSize());
}

// The early return matters: a second disable would save the disabled colour as the label's own.
// Reading the colour at each disable keeps changes made while enabled: a label turned (255, 0, 0)
// goes to (126, 126, 126) and back to (255, 0, 0).
void MenuItemLabel::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    if (label_) {
        if (enabled) {
            label_->setColor(labelColor_);
        } else {
            labelColor_ = label_->getColor();
            label_->setColor(disabledColor_);
        }
    }
    MenuItem::setEnabled(enabled);
}

} // namespace vantor
