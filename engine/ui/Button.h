// The button widget: a picture for each look (normal, pressed, disabled) and the touch
// events of Widget.
//
// Pictures: file names resolved through the search paths ("" = none), or sprite-frame
// names. A missing picture leaves that look empty (logged); the button itself is still
// made. The button's content size is its normal picture's size (0 x 0 without one), and
// the pictures are centred on it.
//
// Looks: pressed shows the pressed picture; without one, the normal picture grows by the
// zoom scale (1 + zoom, default zoom 0.1; 0 keeps it as it is) while pressed. Disabled
// shows the disabled picture, or the normal one without it.
//
// Title: an optional text centred on the button (a system-font label, made on first
// use; white, size 14, the system face until set).
//
// Subclasses (the game's capture and share buttons) call initWithFiles from their own
// init and may install their touch handler at each entry.
#pragma once

#include <string>

#include "ui/Widget.h"

namespace vantor {

class Label;
class Sprite;

class Button : public Widget {
public:
    /// Default growth of a pressed button without a pressed picture.
    static constexpr float kDefaultZoomScale = 0.1f;

    static Button* create(const std::string& normal = std::string(), const std::string& pressed = std::string(),
                          const std::string& disabled = std::string(), TextureResType type = TextureResType::LOCAL);
    bool init() override;
    virtual bool initWithFiles(const std::string& normal, const std::string& pressed = std::string(),
                               const std::string& disabled = std::string(),
                               TextureResType type = TextureResType::LOCAL);

    /// Replaces all three pictures.
    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                      TextureResType type = TextureResType::LOCAL);
    void loadTextureNormal(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadTexturePressed(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadTextureDisabled(const std::string& name, TextureResType type = TextureResType::LOCAL);

    /// Growth while pressed without a pressed picture; 0 = none.
    void setZoomScale(float scale);
    float getZoomScale() const { return zoomScale_; }

    // --- Title ---
    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleFontName(const std::string& name);
    const std::string& getTitleFontName() const { return titleFontName_; }
    void setTitleFontSize(float size);
    float getTitleFontSize() const { return titleFontSize_; }
    void setTitleColor(const Color3B& color);
    const Color3B& getTitleColor() const { return titleColor_; }
    /// The title's label (null until a title is set).
    Label* getTitleRenderer() const { return title_; }

    /// The pictures (null when not loaded).
    Sprite* getNormalSprite() const { return normal_; }
    Sprite* getPressedSprite() const { return pressed_; }
    Sprite* getDisabledSprite() const { return disabled_; }
    /// The picture shown now (null when that look has none).
    Sprite* getShownSprite() const;

protected:
    Button() = default;

    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;

private:
    enum class Look { Normal, Pressed, Disabled };
    void replacePicture(Sprite*& slot, const std::string& name, TextureResType type, int z);
    void layoutPictures();
    void showLook(Look look);
    Label* titleLabel();

    Sprite* normal_ = nullptr;    // children
    Sprite* pressed_ = nullptr;
    Sprite* disabled_ = nullptr;
    float zoomScale_ = kDefaultZoomScale;
    Look look_ = Look::Normal;
    Label* title_ = nullptr;  // child
    std::string titleFontName_;
    float titleFontSize_ = 14.f;
    Color3B titleColor_ = Color3B::WHITE;
};

} // namespace vantor
