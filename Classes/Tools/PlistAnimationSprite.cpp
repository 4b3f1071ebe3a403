/*
 * Builds a sprite that plays the numbered frames of one sheet. The shared frame cache links the
 * steps: the sheet is loaded into it, numberedFrames() looks the frames up by name, and the sprite
 * is made from the same cache. Loading therefore has to come before both lookups.
 */
#include "Tools/PlistAnimationSprite.h"

#include <vector>

#include "2d/Animation.h"
#include "2d/Layer.h"
#include "2d/Sprite.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "actions/Animate.h"
#include "base/Log.h"
#include "image/SpriteFrame.h"
#include "image/SpriteFrameCache.h"

using vantor::SpriteFrameCache;

std::vector<vantor::SpriteFrame*> PlistAnimationSprite::numberedFrames() {
    SpriteFrameCache& cache = SpriteFrameCache::instance();
    std::vector<vantor::SpriteFrame*> frames;
    for (int i = 1; i < 100; ++i) {
        vantor::SpriteFrame* frame = cache.getSpriteFrameByName(vantor::formatString("%02d.png", i));
        if (!frame) break;
        frames.push_back(frame);
    }
    return frames;
}

vantor::Sprite* PlistAnimationSprite::setData(vantor::Node* parent, const std::string& baseName, int loops,
                                              float delay, int zOrder) {
    if (!parent) return nullptr;
    SpriteFrameCache& cache = SpriteFrameCache::instance();
    // Frames are found by name alone, so leftovers would mix in: after a 12-frame sheet, an
    // 8-frame one would run on into the old 09.png to 12.png.
    cache.removeSpriteFrames();
    cache.addSpriteFramesWithFile(baseName + ".plist", baseName + ".png");

    const std::vector<vantor::SpriteFrame*> frames = numberedFrames();
    if (frames.empty()) return nullptr;
    auto* animation = vantor::Animation::createWithSpriteFrames(frames, delay);
    animation->setRestoreOriginalFrame(true);

    auto* sprite = vantor::Sprite::createWithSpriteFrameName("01.png");
    if (!sprite) return nullptr;
    parent->addChild(sprite, zOrder);
    auto* animate = vantor::Animate::create(animation);
    if (loops != 0)
        sprite->runAction(vantor::Sequence::create(vantor::Repeat::create(animate, static_cast<unsigned>(loops)),
                                                   vantor::RemoveSelf::create(), nullptr));
    else
        sprite->runAction(vantor::RepeatForever::create(animate));
    return sprite;
}

vantor::Sprite* PlistAnimationSprite::setData(vantor::Layer* parent, const std::string& baseName, int loops,
                                              float delay, int zOrder) {
    // The cast selects the Node overload; without it the call would pick this same function and
    // recurse without end.
    return setData(static_cast<vantor::Node*>(parent), baseName, loops, delay, zOrder);
}
