// The settings popup of the main menu: a sound panel with the music and effect volume
// sliders and a display panel with three buttons that choose how many other players the
// town map shows at most (10, 30 or 50), under a "設定" title bar.
//
// A volume is stored and applied when the player lets go of its slider ("bgm_volume";
// the effect volume under "se_volume" and "effect_volume", the key the scenes read at
// start); a count is stored the moment its button is touched
// ("max_player_count_index_on_map", the index into 10, 30, 50). The popup swallows every
// touch; a touch ending outside both panels closes it, as does the title bar's return.
#pragma once

#include "2d/Layer.h"
#include "Tools/QelVector.h"

namespace vantor {
class EventListenerTouchOneByOne;
class Slider;
class Sprite;
}

class SoundConfigurePopupLayer : public vantor::Layer {
public:
    VANTOR_CREATE_FUNC(SoundConfigurePopupLayer)

    void onEnter() override;
    bool init() override;
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;

    void setPopup();
    /// The sliders from the stored volumes (x 100, cut toward zero).
    void setUpVolume();
    /// Redraws the count buttons for the selected index.
    void setupButton();
    /// percent 0 to 100: stores percent / 100 and applies it.
    void updateStorageAndSystemBGM(int percent);
    void updateStorageAndSystemSE(int percent);

    vantor::Sprite* getSoundPanel() const { return _sound_panel; }
    vantor::Sprite* getDisplayPanel() const { return _display_panel; }
    vantor::Slider* getMusicSlider() const;
    vantor::Slider* getEffectSlider() const;
    int getSelectedIndex() const { return _selected_index; }
    const QelVector<vantor::Sprite*>& getCountButtons() const { return _count_buttons; }

    ~SoundConfigurePopupLayer() override;

protected:
    SoundConfigurePopupLayer() = default;

private:
    vantor::Slider* makeSlider(bool music);

    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
    vantor::Sprite* _sound_panel = nullptr;    // children
    vantor::Sprite* _display_panel = nullptr;
    QelVector<vantor::Sprite*> _count_buttons;  // children of the display panel
    int _selected_index = 0;
    QelVector<int> _counts;
};
