// The second sign-up step ("avatar_layer", tag 102): hair, eyes and mouth for the chosen
// sex, from a strip of thumbnails under three tabs, with the hair colour palette on the
// hair tab. A thumbnail tap (or a colour) sets the part in the record and rebuilds the
// scene's preview; such changes come at most one per 0.5 s. Back returns to the nickname
// step, next goes on to the confirmation. Nothing is sent to the server.
//
// Children (z, tag): 0 back, 1 header / title / strip back, 2 back (101) and next (102),
// 2 the three tabs (103), 1 the strip (2, RegistrationScrollLayer at (0, 175)), 3 the
// arrows (104 left, 105 right), 4 the palette (106, hair tab only), 5 the scroll bar (107).
// Thumbnails: "download/Avatar/thumbnail/<part>/<man|woman>/<no>.png", scale 0.65, two rows
// filled column by column, 135 apart; the marked one carries "init/Tutorial/thumb_check.png".
//
// Hair: each hair item of the avatar list is one type; "same_hair_type_no_list" holds every
// hair number of the type and "no_by_hair_color_no_list" maps a colour to one of them. The
// mark stays on the type's thumbnail whatever its colour.
#pragma once

#include "Scene/SignUp/Layer/RegistrationStepLayer.h"
#include "Tools/QelVector.h"
#include "json11.hpp"

class RegistrationScrollLayer;

namespace vantor {
class Sprite;
class Touch;
}

class RegistrationSelectAvatarLayer : public RegistrationStepLayer {
public:
    enum Tab : int { TAB_HAIR = 0, TAB_EYE = 1, TAB_MOUTH = 2 };
    static constexpr int kStripTag = 2, kBackTag = 101, kNextTag = 102, kTabTag = 103;
    static constexpr int kLeftArrowTag = 104, kRightArrowTag = 105, kPaletteTag = 106, kScrollBarTag = 107;
    static constexpr float kTapGateSeconds = 0.5f;
    static constexpr const char* kCheckImage = "init/Tutorial/thumb_check.png";

    VANTOR_CREATE_FUNC(RegistrationSelectAvatarLayer)
    void onEnter() override;

    void setup(const json11::Json& list);
    void setupAvatarButton();
    void onTouchAvatarThumb(int number);
    void changeAvatarThumbCheck(int number);
    static bool checkSameHairType(const json11::Json& list, int number);
    void setColorPaletteCallback(const json11::Json& colourMap);
    void updateArrowImage(bool left, bool right);

    // For tests and the host's scripts.
    int getTab() const { return tab; }
    RegistrationScrollLayer* getStrip() const;
    const QelVector<vantor::Sprite*>& getThumbnails() const { return thumbnails; }
    const QelVector<vantor::Vec2>& getThumbnailPositions() const { return positions; }
    vantor::Sprite* getBackButton() const { return backButton; }
    vantor::Sprite* getNextButton() const { return nextButton; }
    vantor::Sprite* getTabButton(int index) const { return index >= 0 && index < 3 ? tabButtons[index] : nullptr; }
    bool isTapEnabled() const { return tapEnabled; }
    /// The columns of the strip built last.
    int getColumns() const { return (static_cast<int>(thumbnails.size()) + 1) / 2; }

protected:
    RegistrationSelectAvatarLayer() : RegistrationStepLayer("avatar_layer", "RegistrationSelectAvatarLayer") {}

private:
    void onStepTouch(vantor::Touch* touch) override;
    void onScroll(const vantor::Vec2& offset);
    /// The record's number of the current tab's part, and its setter.
    int currentNumber() const;
    void setCurrentNumber(int number);

    json11::Json avatarList = json11::Json::object();
    int tab = TAB_HAIR;
    vantor::Sprite* backButton = nullptr;
    vantor::Sprite* nextButton = nullptr;
    vantor::Sprite* tabButtons[3] = {nullptr, nullptr, nullptr};
    QelVector<vantor::Sprite*> thumbnails;
    QelVector<vantor::Vec2> positions;
    bool tapEnabled = true;
};
