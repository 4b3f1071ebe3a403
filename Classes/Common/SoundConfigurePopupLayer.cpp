/*
 * Builds a settings popup with two volume sliders on one panel and a row of count pictures on
 * another. init restores the chosen count before setPopup draws, because the pictures depend on
 * it; onEnter then fills the sliders from the saved volumes and adds the title bar. Releasing a
 * slider ball saves its volume and applies it to the audio engine. Touching a count picture saves
 * the choice and redraws the row, and a touch that ends outside both panels removes the popup.
 */
#include "Common/SoundConfigurePopupLayer.h"

#include <cmath>
#include <string>

#include "2d/Sprite.h"
#include "Common/HeaderData.h"
#include "Common/HeaderLayer.h"
#include "Common/PopupParts.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "Tools/Utility.h"
#include "actions/ActionInterval.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "ui/Slider.h"

using vantor::Vec2;

namespace {
const std::string kFolder = "init/Footer/Menu/Configuration/";
// Stores a position in _counts, not the count itself: 1 stands for 30.
const char* const kCountKey = "max_player_count_index_on_map";
constexpr int kPanelTag = 1;
constexpr int kHeaderTag = 5;
} // namespace

bool SoundConfigurePopupLayer::init() {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("SoundConfigurePopupLayer::init()");
    _touch_listener = popup_parts::routeTouchesToLayer(this);

    _counts.clear();
    for (int count : {10, 30, 50}) _counts.insert(count);
    _selected_index = SaveData::loadInt(kCountKey);
    // A saved position outside the list, such as 3, falls back to 0 (the count 10). The corrected
    // value is not written back until a picture is touched.
    if (_selected_index < 0 || _selected_index >= _counts.size()) _selected_index = 0;
    setPopup();
    return true;
}

SoundConfigurePopupLayer::~SoundConfigurePopupLayer() = default;

void SoundConfigurePopupLayer::setPopup() {
    vantor::AudioEngine::instance().playEffect("init/SE/popup.mp3", false, 1.0f, 0.0f, 1.0f);

    if (auto* shade = vantor::Sprite::create("init/Common/back_shadow50.png")) {
        shade->setScale(10.f);
        shade->setPosition(360.f, 640.f);
        addChild(shade, 0, 0);
    }
    _sound_panel = vantor::Sprite::create(kFolder + "bk_sound.png");
    if (_sound_panel) {
        _sound_panel->setPosition(360.f, 862.f);
        // Both panels start at scale 0 and are opened together by the action at the end of this
        // method.
        _sound_panel->setScale(0.f);
        addChild(_sound_panel, 1, kPanelTag);
    }
    _display_panel = vantor::Sprite::create(kFolder + "bk_display.png");
    if (_display_panel) {
        _display_panel->setPosition(360.f, 406.f);
        _display_panel->setScale(0.f);
        addChild(_display_panel, 1, kPanelTag);
    }
    // The sliders are children of the panel, so they grow with it. Their tags, 0 for music and 1
    // for effects, are what getMusicSlider and getEffectSlider look up, so change them together.
    if (_sound_panel) {
        const float mid = _sound_panel->getContentSize().width / 2.f;
        if (vantor::Slider* music = makeSlider(true)) {
            music->setPosition(mid, 258.f);
            _sound_panel->addChild(music, 0, 0);
        }
        if (vantor::Slider* effect = makeSlider(false)) {
            effect->setPosition(mid, 85.f);
            _sound_panel->addChild(effect, 1, 1);
        }
    }
    setupButton();
    // Either picture may have failed to load, so each panel is tested before it is animated.
    for (vantor::Sprite* panel : {_sound_panel, _display_panel})
        if (panel) panel->runAction(vantor::ScaleTo::create(0.1f, 1.f));
}

vantor::Slider* SoundConfigurePopupLayer::makeSlider(bool music) {
    auto* slider = vantor::Slider::create();
    if (!slider) return nullptr;
    slider->loadBarTexture(kFolder + "gauge_empty.png");
    slider->loadProgressBarTexture(kFolder + "gauge.png");
    slider->loadSlidBallTextures(kFolder + "setup_circle.png", kFolder + "setup_circle.png", "");
    const char* name = music ? "bgm" : "se";
    // The name points to a string literal, so it stays valid for as long as the listener does. The
    // popup is captured as a plain pointer because the slider lives in one of its own panels.
    slider->addEventListener([this, music, name](vantor::Ref* sender, vantor::Slider::EventType type) {
        auto* s = static_cast<vantor::Slider*>(sender);
        switch (type) {
        // Dragging only logs. Storage and the audio engine change when the ball is released, and a
        // cancel saves nothing.
        case vantor::Slider::EventType::ON_PERCENTAGE_CHANGED:
            QelConsoleUtil::Log("%s slider percent changed: %d", name, s->getPercent());
            break;
        case vantor::Slider::EventType::ON_SLIDEBALL_DOWN:
            QelConsoleUtil::Log("%s slider ball down", name);
            break;
        case vantor::Slider::EventType::ON_SLIDEBALL_CANCEL:
            QelConsoleUtil::Log("%s slider ball cancel", name);
            break;
        case vantor::Slider::EventType::ON_SLIDEBALL_UP:
            if (music)
                updateStorageAndSystemBGM(s->getPercent());
            else
                updateStorageAndSystemSE(s->getPercent());
            break;
        }
    });
    return slider;
}

vantor::Slider* SoundConfigurePopupLayer::getMusicSlider() const {
    // Both panels carry this tag and the same z order, so the lookup relies on the sound panel
    // being added first. Should only the display panel exist, the result is null, since its
    // pictures are added without a tag.
    vantor::Node* panel = getChildByTag(kPanelTag);
    return panel ? dynamic_cast<vantor::Slider*>(panel->getChildByTag(0)) : nullptr;
}

vantor::Slider* SoundConfigurePopupLayer::getEffectSlider() const {
    vantor::Node* panel = getChildByTag(kPanelTag);
    return panel ? dynamic_cast<vantor::Slider*>(panel->getChildByTag(1)) : nullptr;
}

void SoundConfigurePopupLayer::onEnter() {
    Layer::onEnter();
    // Runs on every entry, so a popup that enters again shows the volumes saved last.
    setUpVolume();
    if (getChildByTag(kHeaderTag)) return;  // entering again keeps its title bar
    auto* data = HeaderData::create();
    data->setTitle("設定");
    // The title bar's data keeps this callback and may outlive the popup; the weak reference then
    // yields null and the button does nothing.
    vantor::WeakRef<SoundConfigurePopupLayer> self(this);
    data->setOnTouchReturnButton([self] {
        if (SoundConfigurePopupLayer* popup = self.get()) popup->removeFromParent();
    });
    if (auto* header = HeaderLayer::create(data, HeaderLayer::WOOD)) addChild(header, 5, kHeaderTag);
}

void SoundConfigurePopupLayer::setUpVolume() {
    vantor::Slider* music = getMusicSlider();
    vantor::Slider* effect = getEffectSlider();
    // Both sliders are needed: if one is missing, the other is not filled either.
    if (!music || !effect) return;
    // Volumes are stored as fractions and shown as whole percents: 0.5 becomes 50, and the cast
    // drops any remainder, so 0.555 gives 55.
    music->setPercent(static_cast<int>(SaveData::loadFloat("bgm_volume") * 100));
    effect->setPercent(static_cast<int>(SaveData::loadFloat("se_volume") * 100));
}

void SoundConfigurePopupLayer::setupButton() {
    // Old pictures leave the panel before the list is cleared; otherwise each redraw would stack a
    // new row over the last one.
    for (vantor::Sprite* button : _count_buttons)
        if (button && _display_panel) _display_panel->removeChild(button, true);
    _count_buttons.clear();
    if (!_display_panel) return;
    const float mid = _display_panel->getContentSize().width / 2.f;
    for (int j = 0; j < _counts.size(); ++j) {
        const std::string count = std::to_string(_counts.at(j));
        // With index 1 selected the row loads bt_10_gray.png, bt_30.png and bt_50_gray.png.
        const std::string picture = kFolder + "bt_" + count + (j == _selected_index ? ".png" : "_gray.png");
        auto* button = vantor::Sprite::create(picture);
        if (!button) continue;
        button->setAnchorPoint(Vec2(0.5f, 0.f));
        // Steps of 200 centre three pictures on the panel: a middle of 300 gives x = 100, 300 and
        // 500. Truncation keeps x whole when the panel's width is odd.
        button->setPosition(std::trunc(mid - 200.f + 200.f * static_cast<float>(j)), 50.f);
        _display_panel->addChild(button, 4);
        _count_buttons.insert(button);
    }
}

void SoundConfigurePopupLayer::updateStorageAndSystemBGM(int percent) {
    // The cast must come before the division: 35 gives 0.35, while whole-number division would
    // give 0 for each percent below 100.
    const float volume = static_cast<float>(percent) / 100;
    SaveData::saveFloat("bgm_volume", volume);
    vantor::AudioEngine::instance().setBackgroundMusicVolume(volume);
}

void SoundConfigurePopupLayer::updateStorageAndSystemSE(int percent) {
    const float volume = static_cast<float>(percent) / 100;
    // setUpVolume reads this key to place the slider on the next entry.
    SaveData::saveFloat("se_volume", volume);
    // The scenes set the effect volume from "effect_volume" when they start.
    SaveData::saveFloat("effect_volume", volume);
    vantor::AudioEngine::instance().setEffectsVolume(volume);
}

// Returns true for every touch, wherever it lands, because the matching onTouchEnded is what
// closes the popup.
bool SoundConfigurePopupLayer::onTouchBegan(vantor::Touch* touch, vantor::Event*) {
    if (!_sound_panel || !_display_panel) return true;
    // Redrawing the buttons replaces them: walk the ones there are now.
    const QelVector<vantor::Sprite*> buttons = _count_buttons;
    for (int i = 0; i < buttons.size(); ++i) {
        if (!Utility::containsPoint(buttons.at(i), touch->getLocation())) continue;
        QelConsoleUtil::Log("tapped:%d", i);
        // Must be set before setupButton runs, which picks the coloured picture from it.
        _selected_index = i;
        QelConsoleUtil::Log("set max_player_count_on_map=%d", _counts.at(i));
        SaveData::saveInt(kCountKey, i);
        setupButton();
        // The redraw has just removed the sprites this copy points to, so the walk must stop here.
        break;
    }
    return true;
}

void SoundConfigurePopupLayer::onTouchEnded(vantor::Touch* touch, vantor::Event*) {
    if (!_sound_panel || !_display_panel) return;
    const Vec2 at = touch->getLocation();
    // Only the place of release counts: a touch that began on a panel and ends outside closes the
    // popup, while one that began outside and ends on a panel does not.
    if (Utility::containsPoint(_sound_panel, at) || Utility::containsPoint(_display_panel, at)) return;
    // Kept last, since removal may destroy the popup and no member may be used afterwards.
    removeFromParent();
}
