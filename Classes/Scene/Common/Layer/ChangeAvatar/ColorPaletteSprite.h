// The hair colour palette: 30 colour buttons on three pages of ten, with a left and a
// right button that cycle the pages (0 -> 1 -> 2 -> 0 to the right). Releasing a finger
// on a colour reports its colour number (1 to 30) to onTouchColor; while the finger is
// down an enlarged chip of the colour under it floats above the buttons. The palette
// knows nothing of hair numbers: its owner maps the colour to a hair part.
//
// Children (in the palette's own picture "init/ChangeAvatar/bk_color.png"):
//   z 1, tag = colour number   the ten buttons of the shown page, anchor (0, 0.5) at
//                              (86 + 54 j, 41)
//   z 2, tag 31                the chip, at the touched button + (25, 0)
//   z 3, tag 32 / z 4, tag 33  the left / right page buttons at (43, 43) / (671, 43)
// Every entry into the scene shows page 0. A touch that does not begin on a colour is
// not claimed, so it goes on to what lies below (the page buttons claim their own). A
// page button turns the page when released less than 50 points from where it was
// pressed. A missing colour picture leaves that colour out of the page: with nothing to
// hit, it cannot be chosen.
//
// Used by the dress-up screen (hair category) and the sign-up's face step. Main thread only.
#pragma once

#include <functional>

#include "2d/Sprite.h"
#include "base/Ref.h"
#include "input/EventListener.h"

namespace vantor {
class Button;
}

class ColorPaletteSprite : public vantor::Sprite {
public:
    /// The page: colours 1-10, 11-20 and 21-30.
    enum HairColorType : int { TYPE_1_TO_10 = 0, TYPE_11_TO_20 = 1, TYPE_21_TO_30 = 2 };

    static constexpr int kColorCount = 30;
    static constexpr int kColorsPerPage = 10;
    static constexpr int kChipTag = 31, kChipZ = 2;
    static constexpr int kLeftButtonTag = 32, kLeftButtonZ = 3;
    static constexpr int kRightButtonTag = 33, kRightButtonZ = 4;
    static constexpr int kColorButtonZ = 1;
    /// A page button drag this long or longer does not turn the page.
    static constexpr float kTapDistance = 50.f;

    /// Null when the palette's picture cannot be loaded.
    static ColorPaletteSprite* create();
    bool init() override;
    void onEnter() override;

    /// Replaces the colour callback (empty: releases only remove the chip).
    void setOnTouchColor(std::function<void(int)> callback) { _on_touch_color = std::move(callback); }
    const std::function<void(int)>& getOnTouchColor() const { return _on_touch_color; }

    /// Removes the colour buttons and adds the ten of page type.
    void updateColorButtons(int type);
    /// Replaces both page buttons; each turns the page from type.
    void updateChangeHairColorTypeButton(int type);
    /// The sprite of one colour button (null when its picture is missing).
    vantor::Sprite* createColorButton(int colorNo);

    static int calcLeftHairColorType(int type) { return type == 0 ? 2 : type - 1; }
    static int calcRightHairColorType(int type) { return type == 2 ? 0 : type + 1; }
    /// The lowest colour number whose button contains the world point, else -1.
    int getContainColorNo(const vantor::Vec2& point);

    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event);
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event);
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event);
    void onTouchCancelled(vantor::Touch* touch, vantor::Event* event);

protected:
    ColorPaletteSprite() = default;

private:
    void initEventListener();
    vantor::Button* createPageButton(const char* picture, int type, bool right);
    /// Where the chip of colour stands (the button's position + (25, 0)).
    vantor::Vec2 chipPosition(int colorNo);

    std::function<void(int)> _on_touch_color;
    vantor::RefPtr<vantor::EventListenerTouchOneByOne> _touch_listener;
};
