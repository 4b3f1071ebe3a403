// A named piece of a texture: the rectangle a sprite shows, as sheets describe it.
//
// rect: the frame's place in the texture, in pixels, origin at the texture's top-left
//   corner, y down (as sheet files give it). Its size is the frame as shown, before any
//   rotation: when rotated, the pixels in the texture occupy a region rect.size.height
//   wide and rect.size.width high at rect.origin, turned 90 degrees clockwise.
// offset: where the frame's centre sits relative to the centre of the original picture
//   (before the sheet tool trimmed it), in points, y up.
// originalSize: the untrimmed picture's size.
// The frame holds one count on its texture.
#pragma once

#include "base/Ref.h"
#include "math/Math.h"

namespace vantor {

class Texture2D;

class SpriteFrame : public Ref {
public:
    /// The whole rect, no rotation, no offset, original size = rect size. Autoreleased;
    /// null when texture is null.
    static SpriteFrame* create(Texture2D* texture, const Rect& rect);
    static SpriteFrame* create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                               const Size& originalSize);

    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                         const Size& originalSize);
    ~SpriteFrame() override;

    Texture2D* getTexture() const { return texture_; }
    void setTexture(Texture2D* texture);
    const Rect& getRect() const { return rect_; }
    void setRect(const Rect& rect) { rect_ = rect; }
    bool isRotated() const { return rotated_; }
    void setRotated(bool rotated) { rotated_ = rotated; }
    const Vec2& getOffset() const { return offset_; }
    void setOffset(const Vec2& offset) { offset_ = offset; }
    const Size& getOriginalSize() const { return originalSize_; }
    void setOriginalSize(const Size& size) { originalSize_ = size; }

    /// A new frame with the same texture and geometry, autoreleased.
    SpriteFrame* clone() const;

private:
    SpriteFrame() = default;

    Texture2D* texture_ = nullptr;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

} // namespace vantor
