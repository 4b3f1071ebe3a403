/*
 * Plays one of four numbered animations over a scene and records in the key-value store which have
 * been seen. The static check names the number that is due, create and init keep it with the scene
 * name, and the first onEnter builds the shade and the animation. A timer then sets _can_close,
 * and from there a touch end saves the flag and tests the closing area. On the all-town scene that
 * test reads the sprite given to setAllTownData, which therefore has to be called before the
 * touch.
 */
#include "Common/TutorialExplanationLayer.h"

#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "Tools/Utility.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "ss/SS5Player.h"

namespace {
const char* const kAllFinishKey = "tutorial_explanation_all_finish";
const char* const kAllTownScene = "AllTownScene";
const char* const kTownScene = "TownScene";
constexpr float kCloseGate = 3.0f;

// Just the value 1 counts as seen; any other stored number leaves the type due.
bool seen(int type) { return SaveData::loadInt(TutorialExplanationLayer::getTutorialExplanationSaveDataString(type).c_str()) == 1; }
} // namespace

TutorialExplanationLayer* TutorialExplanationLayer::create(ExplanationType type, const std::string& sceneName) {
    auto* layer = new TutorialExplanationLayer();
    return vantor::autoreleaseIfInit(layer, layer->init(type, sceneName));
}

bool TutorialExplanationLayer::init(ExplanationType type, const std::string& sceneName) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("TutorialExplanationLayer::init()");
    _touch_listener = popup_parts::routeTouchesToLayer(this);
    _type = type;
    _scene_name = sceneName;
    return true;
}

void TutorialExplanationLayer::setAllTownData(vantor::Sprite* sprite, const std::function<void()>& onClose) {
    _all_town_sprite.reset(sprite);
    _on_close = onClose;
}

void TutorialExplanationLayer::onEnter() {
    Layer::onEnter();
    if (_shade) return;  // built at the first entry
    createBg();
    createAnimation();
}

void TutorialExplanationLayer::createBg() {
    _shade = vantor::Sprite::create("init/Common/back_shadow50.png");
    if (!_shade) return;
    // Invisible, yet needed: onTouchEnded uses the box of this enlarged sprite as the closing area
    // in the town.
    _shade->setOpacity(0);
    _shade->setScale(10.f);
    _shade->setPosition(360.f, 640.f);
    addChild(_shade, 0);
}

void TutorialExplanationLayer::createAnimation() {
    // A type such as 0 or 5 has no animation, so the overlay fades out at once. The timer is not
    // started, so _can_close stays false and touches during the fade save nothing.
    if (_type < 1 || _type > 4) {
        close();
        return;
    }
    const std::string n = std::to_string(_type);
    const std::string file = "init/Tutorial/Animation/tutorial" + n + ".ssbp";
    const std::string data = "tutorial" + n;
    ss::ResourceManager* store = ss::ResourceManager::getInstance();
    store->addData(file);
    auto* player = ss::Player::create(store);
    player->setData(data);
    player->play(data + "/anime_1", 0, 0);
    player->setPosition(360.f, 640.f);
    addChild(player, 1);
    scheduleOnce(VANTOR_SCHEDULE_SELECTOR(TutorialExplanationLayer::finishOk), kCloseGate);
}

void TutorialExplanationLayer::finishOk(float) { _can_close = true; }

bool TutorialExplanationLayer::onTouchBegan(vantor::Touch*, vantor::Event*) { return true; }

void TutorialExplanationLayer::onTouchEnded(vantor::Touch* touch, vantor::Event*) {
    if (!_can_close) return;
    save();
    const vantor::Vec2 at = touch->getLocation();
    if (_scene_name == kAllTownScene) {
        if (!Utility::containsPoint(_all_town_sprite.get(), at)) return;
        // Cleared before the action runs, so a second touch during the 0.15 s fade can neither run
        // the action again nor start another close.
        _can_close = false;
        // The action may remove this layer from its parent; the extra reference keeps the object
        // alive until close() has returned.
        vantor::RefPtr<TutorialExplanationLayer> hold(this);
        if (_on_close) {
            // Called through a copy, so the running function survives if the action replaces
            // _on_close.
            auto onClose = _on_close;
            onClose();
        }
        close();
    } else if (_scene_name == kTownScene) {
        if (!Utility::containsPoint(_shade, at)) return;
        _can_close = false;
        close();
    }
}

void TutorialExplanationLayer::close() {
    runAction(vantor::Sequence::create(vantor::FadeOut::create(0.15f), vantor::RemoveSelf::create(), nullptr));
}

void TutorialExplanationLayer::save() {
    SaveData::saveInt(getTutorialExplanationSaveDataString(_type).c_str(), 1);
    // Reads the flags back after the save above, so the current type counts too: with 1, 2 and 3
    // seen earlier, saving 4 also sets the finish key.
    if (seen(1) && seen(2) && seen(3) && seen(4)) SaveData::saveInt(kAllFinishKey, 1);
}

std::string TutorialExplanationLayer::getTutorialExplanationSaveDataString(ExplanationType type) {
    if (type < 1 || type > 4) return "";
    return "tutirial_explnation" + std::to_string(type);
}

TutorialExplanationLayer::ExplanationType TutorialExplanationLayer::checkTutorialExplanationClear(
    const std::string& sceneName) {
    if (SaveData::loadInt(kAllFinishKey) == 1) return 0;
    if (sceneName == kAllTownScene) return seen(1) ? 0 : 1;
    if (sceneName != kTownScene) return 0;
    // The lowest unseen type wins: with 2 seen and 3 not, the result is 3, whatever the flag of 4
    // says.
    for (int type : {2, 3, 4})
        if (!seen(type)) return type;
    return 0;
}

void TutorialExplanationLayer::setTutorialExplanationAllClear() {
    SaveData::saveInt(kAllFinishKey, 1);
    for (int type = 1; type <= 4; ++type) SaveData::saveInt(getTutorialExplanationSaveDataString(type).c_str(), 1);
}
