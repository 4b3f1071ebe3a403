/*
 * Plays numbered sprite frames once or several times on a layer the caller passes in, then removes
 * the sprite by the last step of its action sequence. Each setData that loads a sheet empties the
 * shared frame cache, loads the sheet, builds the sprite from its first frame and only then adds
 * it to the layer. The plist form leaves the Effect node where it is, while the counted form also
 * detaches it at the end.
 */
#include "Tools/Effect.h"

#include <vector>

#include "2d/Animation.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "Tools/PlistAnimationSprite.h"
#include "Tools/QelConsoleUtil.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "actions/Animate.h"
#include "base/Log.h"
#include "image/SpriteFrame.h"
#include "image/SpriteFrameCache.h"

using vantor::SpriteFrameCache;

namespace {
constexpr float kPlistFrameDelay = 0.06f;
constexpr float kSheetFrameDelay = 0.05f;
constexpr int kEffectZ = 10000;
} // namespace

vantor::Scene* Effect::createScene() {
    auto* scene = vantor::Scene::create();
    // When the layer cannot be created, the scene is still returned, without a child.
    if (auto* layer = Effect::create()) scene->addChild(layer);
    return scene;
}

bool Effect::init() {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("Effect::init()");
    return true;
}

vantor::Sprite* Effect::setData(vantor::Layer* layer, const std::string& plistPath, const vantor::Vec2& position,
                                float scale) {
    // Tested before the cache is touched, so a null layer leaves the loaded frames as they were.
    if (!layer) return nullptr;
    SpriteFrameCache& cache = SpriteFrameCache::instance();
    // Sheets share frame names such as "01.png", so frames of an earlier sheet must go before this
    // one is loaded, or they could be mixed into its run.
    cache.removeSpriteFrames();
    cache.addSpriteFramesWithFile(plistPath);
    const std::vector<vantor::SpriteFrame*> frames = PlistAnimationSprite::numberedFrames();
    if (frames.empty()) return nullptr;
    auto* sprite = vantor::Sprite::createWithSpriteFrame(frames.front());
    if (!sprite) return nullptr;
    sprite->setScale(scale);
    sprite->setPosition(position);
    layer->addChild(sprite, kEffectZ);
    auto* animation = vantor::Animation::createWithSpriteFrames(frames, kPlistFrameDelay);
    // RemoveSelf comes last because it takes the sprite off the layer. The returned pointer is
    // therefore only good until the animation ends, unless the caller retains the sprite.
    sprite->runAction(vantor::Sequence::create(vantor::Animate::create(animation), vantor::RemoveSelf::create(), nullptr));
    return sprite;
}

vantor::Sprite* Effect::setData(vantor::Layer* layer, const std::string& baseName, int frameCount,
                                const vantor::Vec2& position, float scale, int zOrder) {
    return setData(layer, baseName, frameCount, position, scale, zOrder, 1);
}

vantor::Sprite* Effect::setData(vantor::Layer* layer, const std::string& baseName, int frameCount,
                                const vantor::Vec2& position, float scale, int zOrder, int repeats) {
    if (!layer) return nullptr;
    SpriteFrameCache& cache = SpriteFrameCache::instance();
    cache.removeSpriteFrames();
    cache.addSpriteFramesWithFile(baseName + ".plist", baseName + ".png");
    auto* sprite = vantor::Sprite::createWithSpriteFrameName("01.png");
    if (!sprite) return nullptr;

    std::vector<vantor::SpriteFrame*> frames;
    // The run is written out repeats times in one list, so one Animate plays it all: 10 frames
    // with 2 repeats make 20 entries, which last 1 s at 0.05 s each. A number missing from the
    // sheet is skipped and shortens the run.
    for (int r = 0; r < repeats; ++r)
        for (int i = 1; i <= frameCount; ++i)
            if (auto* frame = cache.getSpriteFrameByName(vantor::formatString("%02d.png", i))) frames.push_back(frame);

    auto* holder = vantor::Node::create();
    // Position and scale go on the holder; the sprite inside keeps its own defaults.
    holder->setPosition(position);
    holder->setScale(scale);
    holder->addChild(sprite);
    layer->addChild(holder, zOrder);

    // The effect is usually held by nobody once this call returns: the end step checks
    // that it still exists before it takes it from its parent. It runs before the
    // sprite's removal, whose cleanup ends the sequence.
    vantor::WeakRef<Effect> self(this);
    auto* leave = vantor::CallFunc::create([self] {
        if (Effect* effect = self.get())
            if (effect->getParent()) effect->removeFromParent();
    });
    auto* animation = vantor::Animation::createWithSpriteFrames(frames, kSheetFrameDelay);
    sprite->runAction(
        vantor::Sequence::create(vantor::Animate::create(animation), leave, vantor::RemoveSelf::create(), nullptr));
    return sprite;
}
