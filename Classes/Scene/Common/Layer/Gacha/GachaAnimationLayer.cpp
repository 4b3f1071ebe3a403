/*
 * Plays the animation of one draw and then hands control back to the parent gacha. Entering
 * creates two players from paths and keys in the draw's data: the draw itself, held at its start,
 * and a looping tap prompt. The first touch drops the prompt and resumes the draw with its sound;
 * a second touch, or the animation's own end, leads to endGachaAnimation. Whether the draw player
 * still exists under its tag tells if that ending is yet to come.
 */
#include "Scene/Common/Layer/Gacha/GachaAnimationLayer.h"

#include <utility>

#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Scene/Common/Layer/Gacha/GachaBackLayer.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/Utility.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "ss/SS5Player.h"

GachaAnimationLayer* GachaAnimationLayer::create(json11::Json data) {
    auto* layer = new GachaAnimationLayer();
    return vantor::autoreleaseIfInit(layer, layer->init(std::move(data)));
}

GachaAnimationLayer::~GachaAnimationLayer() = default;

bool GachaAnimationLayer::init(json11::Json data) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("GachaAnimationLayer::init()");
    animationData = std::move(data);
    return true;
}

void GachaAnimationLayer::onEnter() {
    Layer::onEnter();
    initEventListener();
    // Built once: the page is shown for one draw.
    if (getChildByTag(kDrawTag) != nullptr || isTapped) return;
    initGachaAnimation();
    const std::string back = fileOf("back_image_path");
    if (vantor::Sprite* sprite = back.empty() ? nullptr : vantor::Sprite::create(back)) {
        sprite->setPosition(360.f, 640.f);
        addChild(sprite, kBackZ, kBackTag);
    }
}

void GachaAnimationLayer::initEventListener() {
    popup_parts::routeTouchesOnce(touchListener, this, false);
}

std::string GachaAnimationLayer::fileOf(const char* key) const {
    // A missing key reads as an empty string in json11, and a path the check refuses becomes one
    // too, so callers have a single case for "no file".
    const std::string path = animationData[key].string_value();
    return Utility::isServerPicturePathAllowed(path) ? path : std::string();
}

void GachaAnimationLayer::initGachaAnimation() {
    pauseAt1FrameGachaAnimation();
    loopTapAnimation();
}

void GachaAnimationLayer::loopTapAnimation() {
    ss::ResourceManager::getInstance()->addData(fileOf("tap_animation_path"));
    const std::string key = animationData["tap_animation_data_key"].string_value();
    ss::Player* player = ss::Player::create();
    player->setData(key);
    player->play(key + "/anime_1", 100, 0);
    player->setPosition(360.f, 433.f);
    addChild(player, kTapZ, kTapTag);
}

void GachaAnimationLayer::pauseAt1FrameGachaAnimation() {
    // The data is registered before setData, which refers to it by key. A loop count of 1 lets the
    // animation finish and fire the end callback, and pausing straight after play holds the
    // opening frame until the first touch.
    ss::ResourceManager::getInstance()->addData(fileOf("gacha_animation_path"));
    const std::string key = animationData["gacha_animation_data_key"].string_value();
    ss::Player* player = ss::Player::create();
    player->setData(key);
    player->play(key + "/anime_1", 1, 0);
    player->pause();
    player->setPosition(360.f, 640.f);
    player->setPlayEndCallback([this](ss::Player*) { endGachaAnimation(); });
    addChild(player, kDrawZ, kDrawTag);
}

void GachaAnimationLayer::removeTapAnimation() {
    if (getChildByTag(kTapTag) != nullptr) removeChildByTag(kTapTag, true);
}

void GachaAnimationLayer::startGachaAnimation() {
    auto* player = dynamic_cast<ss::Player*>(getChildByTag(kDrawTag));
    if (player == nullptr) return;
    player->resume();
    soundId = vantor::AudioEngine::instance().playEffect(fileOf("gacha_animation_mp3"), false, 1.0f, 0.0f, 1.0f);
}

// Reached from a second touch and from the player's end callback. Removing the player makes a
// later call return at the null test, so moveNext runs at most once per draw.
void GachaAnimationLayer::endGachaAnimation() {
    vantor::Node* player = getChildByTag(kDrawTag);
    if (player == nullptr) return;
    player->removeFromParentAndCleanup(true);
    vantor::AudioEngine::instance().stopEffect(soundId);
    auto* gacha = dynamic_cast<GachaBackLayer*>(getParent());
    if (gacha != nullptr && gacha->getLayerName() == "animation_layer") gacha->moveNext();
}

bool GachaAnimationLayer::onTouchBegan(vantor::Touch*, vantor::Event*) {
    if (!isTapped) {
        isTapped = true;
        removeTapAnimation();
        startGachaAnimation();
    } else {
        endGachaAnimation();
    }
    return true;
}
void GachaAnimationLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void GachaAnimationLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {}
void GachaAnimationLayer::onTouchCancelled(vantor::Touch*, vantor::Event*) {}
