/*
 * Shows one of up to three sprite children according to the press state, with an optional title
 * label above them. The load calls swap sprites through replacePicture() and then run
 * layoutPictures(), which resizes the button, centres its children and applies the current look.
 * State changes from Widget go straight to showLook(), the one place that decides visibility and
 * zoom.
 */
#include "ui/Button.h"

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "base/Log.h"

namespace vantor {

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled,
                       TextureResType type) {
    auto* button = new Button();
    return autoreleaseIfInit(button, button->initWithFiles(normal, pressed, disabled, type));
}

bool Button::init() { return initWithFiles(std::string()); }

bool Button::initWithFiles(const std::string& normal, const std::string& pressed, const std::string& disabled,
                           TextureResType type) {
    if (!Widget::init()) return false;
    loadTextures(normal, pressed, disabled, type);
    return true;
}

// Empties the slot first, so an empty name or a failed load leaves it null instead of pointing at
// the removed sprite. Size, position and visibility are not updated here; callers must run
// layoutPictures() afterwards.
void Button::replacePicture(Sprite*& slot, const std::string& name, TextureResType type, int z) {
    if (slot) {
        removeChild(slot, true);
        slot = nullptr;
    }
    if (name.empty()) return;
    Sprite* sprite = type == TextureResType::PLIST ? Sprite::createWithSpriteFrameName(name) : Sprite::create(name);
    if (!sprite) {
        log("Button: no picture \"%s\"", name.c_str());
        return;
    }
    slot = sprite;
    addChild(sprite, z);
}

void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          TextureResType type) {
    replacePicture(normal_, normal, type, 0);
    replacePicture(pressed_, pressed, type, 0);
    replacePicture(disabled_, disabled, type, 0);
    layoutPictures();
}

void Button::loadTextureNormal(const std::string& name, TextureResType type) {
    replacePicture(normal_, name, type, 0);
    layoutPictures();
}

void Button::loadTexturePressed(const std::string& name, TextureResType type) {
    replacePicture(pressed_, name, type, 0);
    layoutPictures();
}

void Button::loadTextureDisabled(const std::string& name, TextureResType type) {
    replacePicture(disabled_, name, type, 0);
    layoutPictures();
}

void Button::layoutPictures() {
    // Only the normal picture sets the size; without it the size is zero and the other pictures
    // are centred on the button's origin.
    setContentSize(normal_ ? normal_->getContentSize() : Size::ZERO);
    const Size& size = getContentSize();
    for (Sprite* s : {normal_, pressed_, disabled_})
        if (s) s->setPosition(size.width / 2.f, size.height / 2.f);
    if (title_) title_->setPosition(size.width / 2.f, size.height / 2.f);
    // A new sprite has to be brought in line with the present state, or it would show together
    // with the others. Disabled wins over highlighted.
    showLook(!isEnabled() ? Look::Disabled : isHighlighted() ? Look::Pressed : Look::Normal);
}

Label* Button::titleLabel() {
    // Built from the stored font name, size and colour, so title settings made before the first
    // text are not lost. Its z of 1 puts it above the pictures at 0.
    if (!title_) {
        title_ = Label::createWithSystemFont("", titleFontName_, titleFontSize_);
        title_->setAlignment(TextHAlignment::Center, TextVAlignment::Center);
        title_->setColor(titleColor_);
        const Size& size = getContentSize();
        title_->setPosition(size.width / 2.f, size.height / 2.f);
        addChild(title_, 1);
    }
    return title_;
}

void Button::setTitleText(const std::string& text) { titleLabel()->setString(text); }

std::string Button::getTitleText() const { return title_ ? title_->getString() : std::string(); }

void Button::setTitleFontName(const std::string& name) {
    titleFontName_ = name;
    if (title_) title_->setSystemFontName(name);
}

void Button::setTitleFontSize(float size) {
    titleFontSize_ = size;
    if (title_) title_->setSystemFontSize(size);
}

void Button::setTitleColor(const Color3B& color) {
    titleColor_ = color;
    if (title_) title_->setColor(color);
}

void Button::setZoomScale(float scale) {
    zoomScale_ = scale;
    // Only the pressed look uses the zoom, so other looks pick the new value up at the next press.
    if (look_ == Look::Pressed) showLook(Look::Pressed);
}

Sprite* Button::getShownSprite() const {
    for (Sprite* s : {normal_, pressed_, disabled_})
        if (s && s->isVisible()) return s;
    return nullptr;
}

void Button::showLook(Look look) {
    look_ = look;
    // The normal picture is the fallback for both other looks; if it is null too, nothing is
    // shown.
    Sprite* shown = normal_;
    if (look == Look::Pressed && pressed_) shown = pressed_;
    if (look == Look::Disabled && disabled_) shown = disabled_;
    for (Sprite* s : {normal_, pressed_, disabled_})
        if (s) s->setVisible(s == shown);
    // With zoom 0.1 the sprite is drawn at 1.1 while pressed, and each other look sets it back to
    // 1. Only this sprite is scaled, so the title and the content size stay as they are.
    if (normal_) normal_->setScale(look == Look::Pressed && !pressed_ ? 1.f + zoomScale_ : 1.f);
}

void Button::onPressStateChangedToNormal() { showLook(Look::Normal); }

void Button::onPressStateChangedToPressed() { showLook(Look::Pressed); }

void Button::onPressStateChangedToDisabled() { showLook(Look::Disabled); }

} // namespace vantor
