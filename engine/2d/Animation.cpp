/*
 * Builds the frame lists and settings of sprite animations; the factories and clone() all start
 * from create(), and addSpriteFrame is the one place that appends a frame.
 */
#include "2d/Animation.h"

#include "image/SpriteFrame.h"
#include "image/Texture2D.h"
#include "image/TextureCache.h"

namespace vantor {

Animation::Animation() = default;
Animation::~Animation() = default;

Animation* Animation::create() {
    auto* animation = new Animation();
    animation->autorelease();
    return animation;
}

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned int loops) {
    Animation* animation = create();
    for (SpriteFrame* frame : frames) animation->addSpriteFrame(frame);
    animation->delay_ = delayPerUnit;
    animation->loops_ = loops;
    return animation;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (frame) frames_.emplace_back(frame);
}

bool Animation::addSpriteFrameWithFile(const std::string& filename) {
    Texture2D* texture = TextureCache::instance().addImage(filename);
    if (!texture) return false;
    // The frame covers the texture from its zero corner over its whole content size.
    addSpriteFrame(SpriteFrame::create(texture, Rect(Vec2::ZERO, texture->getContentSize())));
    return true;
}

Animation* Animation::clone() const {
    Animation* copy = create();
    // This copies references, so both animations share the same SpriteFrame objects, while frames
    // added to one later do not appear in the other.
    copy->frames_ = frames_;
    copy->delay_ = delay_;
    copy->loops_ = loops_;
    copy->restore_ = restore_;
    return copy;
}

} // namespace vantor
