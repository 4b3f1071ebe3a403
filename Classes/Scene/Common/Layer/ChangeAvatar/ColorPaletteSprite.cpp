/*
 * Draws one page of hair colour buttons between two page arrows and reports the colour on which a
 * touch ends. A button's tag is its colour number, so the same number names its picture, finds it
 * under the finger and is passed to the owner's callback. Turning a page removes the old buttons
 * and arrows and builds new ones for the next type. A touch that starts on a colour shows an
 * enlarged chip, which follows the finger and goes away at release, just before the callback runs.
 */
#include "Scene/Common/Layer/ChangeAvatar/ColorPaletteSprite.h"

#include <cstdio>

#include "Common/PopupParts.h"
#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/Utility.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/Touch.h"
#include "ui/Button.h"

namespace {

// The format must hold exactly one %d. The 96 bytes leave ample room for the paths used here, and
// snprintf would cut a longer one short rather than overrun.
std::string colorPicture(const char* format, int colorNo) {
    char path[96];
    std::snprintf(path, sizeof path, format, colorNo);
    return path;
}

} // namespace

ColorPaletteSprite* ColorPaletteSprite::create() {
    auto* palette = new ColorPaletteSprite();
    return vantor::autoreleaseIfInit(palette, palette->init());
}

bool ColorPaletteSprite::init() {
    if (!Sprite::initWithFile("init/ChangeAvatar/bk_color.png")) return false;
    QelConsoleUtil::Log("ColorPaletteSprite::init()");
    // Both calls remove what they are about to add, so entering again goes back to the first page
    // without doubling buttons.
    setOnEnterCallback([this] {
        updateColorButtons(TYPE_1_TO_10);
        updateChangeHairColorTypeButton(TYPE_1_TO_10);
    });
    return true;
}

void ColorPaletteSprite::onEnter() {
    Sprite::onEnter();
    initEventListener();
}

void ColorPaletteSprite::initEventListener() {
    // The listener stays with the node across exits, so a second entry must not add another.
    popup_parts::routeTouchesOnce(_touch_listener, this);
}

// --- Pages ---

void ColorPaletteSprite::updateColorButtons(int type) {
    // The page shown before isn't remembered, so the whole tag range is cleared.
    for (int tag = 1; tag <= kColorCount; ++tag) removeChildByTag(tag);
    // Colours count from 1: type 0 starts at 1, type 1 at 1 + kColorsPerPage.
    const int base = 1 + kColorsPerPage * type;
    for (int j = 0; j < kColorsPerPage; ++j) {
        vantor::Sprite* button = createColorButton(base + j);
        // A missing picture leaves a gap; the later buttons keep their places, as x depends on j
        // alone (j = 3 gives 248).
        if (button == nullptr) continue;
        button->setAnchorPoint(vantor::Vec2(0.f, 0.5f));
        button->setPosition(86.f + 54.f * j, 41.f);
        addChild(button, kColorButtonZ, base + j);
    }
}

vantor::Sprite* ColorPaletteSprite::createColorButton(int colorNo) {
    return vantor::Sprite::create(colorPicture("init/ChangeAvatar/color/bt_color%d.png", colorNo));
}

void ColorPaletteSprite::updateChangeHairColorTypeButton(int type) {
    removeChildByTag(kLeftButtonTag);
    removeChildByTag(kRightButtonTag);
    vantor::Button* left = createPageButton("init/ChangeAvatar/bt_left.png", type, false);
    left->setPosition(43.f, 43.f);
    addChild(left, kLeftButtonZ, kLeftButtonTag);
    vantor::Button* right = createPageButton("init/ChangeAvatar/bt_right.png", type, true);
    right->setPosition(671.f, 43.f);
    addChild(right, kRightButtonZ, kRightButtonTag);
}

vantor::Button* ColorPaletteSprite::createPageButton(const char* picture, int type, bool right) {
    vantor::Button* button = vantor::Button::create(picture);
    button->setZoomScale(0);
    // The type is captured by value, so an arrow knows only the page it was built for and must be
    // rebuilt at each turn.
    button->addTouchEventListener([this, type, right](vantor::Ref* sender, vantor::Widget::TouchEventType event) {
        if (event != vantor::Widget::TouchEventType::ENDED) return;
        auto* pressed = static_cast<vantor::Button*>(sender);
        // A press that travels kTapDistance or more counts as a drag and turns no page.
        if (calculateDistance(pressed->getTouchBeganPosition(), pressed->getTouchEndPosition()) >= kTapDistance) return;
        vantor::AudioEngine::instance().playEffect("init/SE/button.mp3", false, 1.0f, 0.0f, 1.0f);
        const int next = right ? calcRightHairColorType(type) : calcLeftHairColorType(type);
        updateColorButtons(next);
        // This removes the pressed arrow as well, so it comes last in the handler.
        updateChangeHairColorTypeButton(next);
    });
    return button;
}

// Only the shown page has children under these tags, so colours of other pages can't be hit; -1
// means none.
int ColorPaletteSprite::getContainColorNo(const vantor::Vec2& point) {
    for (int tag = 1; tag <= kColorCount; ++tag) {
        vantor::Node* button = getChildByTag(tag);
        if (button != nullptr && Utility::containsPoint(button, point)) return tag;
    }
    return -1;
}

vantor::Vec2 ColorPaletteSprite::chipPosition(int colorNo) {
    vantor::Node* button = getChildByTag(colorNo);
    // Buttons are anchored at their left edge, so 25 moves the chip inwards: the first colour of a
    // page, at (86, 41), gives (111, 41).
    return (button != nullptr ? button->getPosition() : vantor::Vec2()) + vantor::Vec2(25.f, 0.f);
}

// --- Colour touches ---

bool ColorPaletteSprite::onTouchBegan(vantor::Touch* touch, vantor::Event*) {
    const int n = getContainColorNo(touch->getLocation());
    // Returning false leaves a touch that starts off the colours unclaimed.
    if (n < 1) return false;
    removeChildByTag(kChipTag);
    if (vantor::Sprite* chip = vantor::Sprite::create(colorPicture("init/ChangeAvatar/color/color_ex%d.png", n))) {
        chip->setAnchorPoint(vantor::Vec2(0.5f, 0.f));
        chip->setGlobalZOrder(1);
        chip->setPosition(chipPosition(n));
        addChild(chip, kChipZ, kChipTag);
    }
    return true;
}

void ColorPaletteSprite::onTouchMoved(vantor::Touch* touch, vantor::Event*) {
    auto* chip = dynamic_cast<vantor::Sprite*>(getChildByTag(kChipTag));
    if (chip == nullptr) return;
    const int n = getContainColorNo(touch->getLocation());
    if (n == -1) {
        // The chip is hidden, not removed, so it can reappear when the finger slides back onto a
        // colour.
        chip->setVisible(false);
        return;
    }
    chip->setPosition(chipPosition(n));
    chip->setVisible(true);
    // The picture is swapped only on a change of colour. Coming back from a gap counts as one,
    // since the previous result is then -1.
    if (getContainColorNo(touch->getPreviousLocation()) != n) {
        chip->setTexture(colorPicture("init/ChangeAvatar/color/color_ex%d.png", n));
    }
}

void ColorPaletteSprite::onTouchEnded(vantor::Touch* touch, vantor::Event*) {
    // Done before the checks, so a release outside the colours clears the chip too.
    removeChildByTag(kChipTag);
    const int n = getContainColorNo(touch->getLocation());
    if (n < 1 || !_on_touch_color) return;
    // The owner re-binds the callback from inside it (a new hair type comes with its own
    // colours), so the call runs on a copy, with the palette held.
    vantor::RefPtr<ColorPaletteSprite> self(this);
    const std::function<void(int)> callback = _on_touch_color;
    callback(n);
}

void ColorPaletteSprite::onTouchCancelled(vantor::Touch*, vantor::Event*) {}
