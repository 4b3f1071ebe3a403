/*
 * Puts up a touch-blocking layer at once and its picture a second later. init sets up the touch
 * routing; onEnter schedules setupImage, which has showEffect build the looping sprite and then
 * runs popupAction over the children. timeOutCheck is a separate path: it counts ticks and leaves
 * the decision to HttpConnect.
 */
#include "net/LoadingLayer.h"

#include <vector>

#include "2d/Animation.h"
#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Tools/Helpers.h"
#include "Tools/PlistAnimationSprite.h"
#include "Tools/QelConsoleUtil.h"
#include "actions/ActionInterval.h"
#include "actions/Animate.h"
#include "base/Director.h"
#include "image/SpriteFrame.h"
#include "image/SpriteFrameCache.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "net/HttpConnect.h"

LoadingLayer::~LoadingLayer() = default;

bool LoadingLayer::init() {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("LoadingLayer::init()");
    _touch_listener = popup_parts::routeTouchesToLayer(this);
    return true;
}

void LoadingLayer::onEnter() {
    Layer::onEnter();
    scheduleOnce(VANTOR_SCHEDULE_SELECTOR(LoadingLayer::setupImage), 1.0f);
}

bool LoadingLayer::onTouchBegan(vantor::Touch*, vantor::Event*) {
    QelConsoleUtil::Log("touch LoadingLayer!");
    // Returning true claims the touch, so its later phases come to the empty handlers below.
    return true;
}
void LoadingLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void LoadingLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {}
void LoadingLayer::onTouchCancelled(vantor::Touch*, vantor::Event*) {}

void LoadingLayer::setupImage(float dt) {
    (void)dt;
    showEffect(kAnimationSheet, vantor::Vec2(360, 640), 1.0f);
    popupAction();
}

void LoadingLayer::showEffect(const std::string& plist, const vantor::Vec2& position, float scale) {
    vantor::SpriteFrameCache& cache = vantor::SpriteFrameCache::instance();
    // numberedFrames() is given no sheet name, so the cache is emptied before loading: an "01.png"
    // left by another sheet could otherwise be mixed in.
    cache.removeSpriteFrames();
    cache.addSpriteFramesWithFile(plist);
    const std::vector<vantor::SpriteFrame*> frames = PlistAnimationSprite::numberedFrames();
    if (frames.empty()) return;  // no sheet: the overlay keeps blocking, without animation
    vantor::Animation* animation = vantor::Animation::createWithSpriteFrames(frames, 0.06f, 1);
    vantor::Sprite* sprite = vantor::Sprite::createWithSpriteFrame(frames.front());
    sprite->setScale(scale);
    sprite->setPosition(convertFromDisplaySize(position, 0.5f, 0.5f));
    addChild(sprite, 10000);
    sprite->runAction(vantor::RepeatForever::create(vantor::Animate::create(animation)));
}

void LoadingLayer::popupAction() {
    // Overrides whatever scale showEffect was given. With the 1.0 that setupImage passes, the
    // sprite keeps its size; without frames there may be no child to act on.
    for (vantor::Node* child : getChildren()) child->runAction(vantor::ScaleTo::create(0.1f, 1.0f));
}

void LoadingLayer::timeOutCheck(float dt) {
    (void)dt;
    // Counted before the call, so HttpConnect sees 1 on the first tick.
    ++_time_out_check_count;
    QelConsoleUtil::Log("time_out_check_count:%d", _time_out_check_count);
    HttpConnect::timeOutCheck(this, _time_out_check_count);
}
