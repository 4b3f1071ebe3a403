/*
 * Runs a tap-to-start draw animation and hands on to the next step when it ends. The init methods
 * add two players, a paused draw and a looping prompt, which the other methods find again by tag.
 * The touch handler uses one flag to tell the first tap from later ones, and both a later tap and
 * the draw's end callback lead into the same ending method.
 */
#include "Scene/SignUp/Layer/RegistrationGachaAnimationLayer.h"

#include "Scene/SignUp/Layer/RegistrationStepParts.h"
#include "Tools/QelConsoleUtil.h"
#include "ss/SS5Player.h"

using namespace registration;

void RegistrationGachaAnimationLayer::onEnter() {
    Layer::onEnter();
    initEventListener();
}

void RegistrationGachaAnimationLayer::initGachaAnimation() {
    pauseAt1FrameGachaAnimation();
    loopTapAnimation();
}

void RegistrationGachaAnimationLayer::pauseAt1FrameGachaAnimation() {
    ss::ResourceManager::getInstance()->addData("init/Gacha/animation/tutorial/gacha/one_gacha4_1.ssbp");
    ss::Player* player = ss::Player::create();
    player->setData("one_gacha4_1");
    player->play("one_gacha4_1/anime_1", 1, 0);
    player->pause();
    player->setPosition(vantor::Vec2(360, 640));
    addChild(player, kDrawTag, kDrawTag);
}

void RegistrationGachaAnimationLayer::loopTapAnimation() {
    ss::ResourceManager::getInstance()->addData("init/Gacha/animation/tutorial/gacha/gacha4_0.ssbp");
    ss::Player* player = ss::Player::create();
    player->setData("gacha4_0");
    player->play("gacha4_0/anime_1", 100, 0);
    player->setPosition(vantor::Vec2(360, 433));
    addChild(player, kPromptTag, kPromptTag);
}

void RegistrationGachaAnimationLayer::removeTapAnimation() {
    if (getChildByTag(kPromptTag) != nullptr) removeChildByTag(kPromptTag, true);
}

void RegistrationGachaAnimationLayer::startGachaAnimation() {
    auto* player = dynamic_cast<ss::Player*>(getChildByTag(kDrawTag));
    if (player == nullptr) return;
    player->resume();
    soundId = vantor::AudioEngine::instance().playEffect(kDrawSound, false, 1.0f, 0.0f, 1.0f);
    player->setPlayEndCallback([this](ss::Player*) { endGachaAnimation(); });
}

void RegistrationGachaAnimationLayer::endGachaAnimation() {
    auto* player = dynamic_cast<ss::Player*>(getChildByTag(kDrawTag));
    // The draw player doubles as the mark that the step has not ended: the first ending removes
    // it, so a third tap finds no player and cannot move the scene on twice.
    if (player == nullptr) return;
    player->removeFromParentAndCleanup(true);
    vantor::AudioEngine::instance().stopEffect(soundId);
    if (RegistrationScene* scene = sceneOf(this)) {
        // The name check keeps a late ending from pushing the scene past a step it has already
        // changed to.
        if (scene->getLayerName() == "animation_layer") scene->moveNext();
    }
}

void RegistrationGachaAnimationLayer::onStepTouch(vantor::Touch*) {
    if (started) {
        endGachaAnimation();
        return;
    }
    started = true;
    removeTapAnimation();
    startGachaAnimation();
}
