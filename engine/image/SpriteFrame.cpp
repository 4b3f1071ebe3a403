/*
 * Builds sprite frames and keeps each one's count on its texture balanced. Both create overloads
 * and clone end in initWithTexture, which refuses a null texture, while setTexture swaps the held
 * texture and the destructor gives the last count back.
 */
#include "image/SpriteFrame.h"

#include "image/Texture2D.h"

namespace vantor {

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect) {
    return create(texture, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    auto* frame = new SpriteFrame();
    return autoreleaseIfInit(frame, frame->initWithTexture(texture, rect, rotated, offset, originalSize));
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& originalSize) {
    if (!texture) return false;
    setTexture(texture);
    rect_ = rect;
    rotated_ = rotated;
    offset_ = offset;
    originalSize_ = originalSize;
    return true;
}

SpriteFrame::~SpriteFrame() {
    if (texture_) texture_->release();
}

void SpriteFrame::setTexture(Texture2D* texture) {
    if (texture == texture_) return;
    // The new texture is retained before the old one is let go, so releasing the old one cannot
    // take the new one with it.
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
}

SpriteFrame* SpriteFrame::clone() const {
    return create(texture_, rect_, rotated_, offset_, originalSize_);
}

} // namespace vantor
