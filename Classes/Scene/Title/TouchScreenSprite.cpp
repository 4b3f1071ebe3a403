/*
 * Loads the picture in create and starts the blink from onEnter, so the fades run only on a node
 * that has entered a scene.
 */
#include "Scene/Title/TouchScreenSprite.h"

#include "actions/ActionInterval.h"

TouchScreenSprite* TouchScreenSprite::create() {
    auto* sprite = new TouchScreenSprite();
    if (sprite->initWithFile(kPicture)) {
        sprite->setName("TouchScreenSprite");
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

void TouchScreenSprite::onEnter() {
    Sprite::onEnter();
    blinkingAction();
}

void TouchScreenSprite::blinkingAction() {
    // One cycle lasts 4 s.
    runAction(vantor::RepeatForever::create(
        vantor::Sequence::create(vantor::FadeIn::create(2.0f), vantor::FadeOut::create(2.0f), nullptr)));
}
