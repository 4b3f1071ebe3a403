// Menu items: the tappable children of a Menu (see 2d/Menu.h for the touch rules).
//
// An item has an enabled flag (a disabled item takes no touch), a selected state (shown
// while a finger is on it) and a callback, called with the item by activate() when a
// touch is released on it. Items are nodes with anchor (0.5, 0.5); their content size
// is their face's (the normal image, the label).
//
// Kinds:
//  - MenuItemSprite: normal, selected and disabled faces (any nodes, usually sprites;
//    selected and disabled optional). Selected shows the selected face when there is
//    one (else the normal one); disabled shows the disabled face when there is one (else
//    the normal one). The faces are children at (0, 0) with anchor (0, 0).
//  - MenuItemImage: the same, with the faces made from picture files (a missing file
//    leaves that face out; the item still exists).
//  - MenuItemLabel: a caller's label as the face; disabled, the label shows the disabled
//    colour (126, 126, 126 unless set) and gets its own colour back when enabled.
// Items cascade colour and opacity to their faces, so a tint or fade of the item shows.
#pragma once

#include <functional>
#include <string>

#include "2d/Node.h"

namespace vantor {

using MenuCallback = std::function<void(Ref*)>;

class MenuItem : public Node {
public:
    /// An item without a face.
    static MenuItem* create(const MenuCallback& callback = nullptr);
    bool initWithCallback(const MenuCallback& callback);

    /// Calls the callback with this item when the item is enabled.
    virtual void activate();
    /// Shows the item as pressed.
    virtual void selected();
    /// Shows the item as not pressed.
    virtual void unselected();
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }

    void setCallback(const MenuCallback& callback) { callback_ = callback; }

protected:
    MenuItem() = default;
    bool enabled_ = true;
    bool selected_ = false;
    MenuCallback callback_;
};

class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr,
                                  const MenuCallback& callback = nullptr);
    static MenuItemSprite* create(Node* normal, Node* selected, const MenuCallback& callback);
    bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, const MenuCallback& callback);

    /// Replaces the normal face; the item takes its content size.
    void setNormalImage(Node* image);
    Node* getNormalImage() const { return normal_; }
    void setSelectedImage(Node* image);
    Node* getSelectedImage() const { return selectedImage_; }
    void setDisabledImage(Node* image);
    Node* getDisabledImage() const { return disabled_; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemSprite() = default;
    void updateFaces();

private:
    void replaceFace(Node*& slot, Node* image);
    Node* normal_ = nullptr;          // children of the item (held as children)
    Node* selectedImage_ = nullptr;
    Node* disabled_ = nullptr;
};

class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const MenuCallback& callback = nullptr);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage, const MenuCallback& callback = nullptr);
    /// "" for a face that is left out.
    bool initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                             const std::string& disabledImage, const MenuCallback& callback);

protected:
    MenuItemImage() = default;
};

class MenuItemLabel : public MenuItem {
public:
    static MenuItemLabel* create(Node* label, const MenuCallback& callback = nullptr);
    bool initWithLabel(Node* label, const MenuCallback& callback);

    /// Replaces the face; the item takes its content size.
    void setLabel(Node* label);
    Node* getLabel() const { return label_; }
    /// Sets the text of a Label face and takes its new size.
    void setString(const std::string& text);

    void setDisabledColor(const Color3B& color) { disabledColor_ = color; }
    const Color3B& getDisabledColor() const { return disabledColor_; }

    void setEnabled(bool enabled) override;

protected:
    MenuItemLabel() = default;

private:
    Node* label_ = nullptr;  // a child of the item
    Color3B labelColor_;
    Color3B disabledColor_{126, 126, 126};
};

} // namespace vantor
