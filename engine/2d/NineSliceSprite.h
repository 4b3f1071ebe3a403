// The nine-slice sprite: a picture (or a rectangle of one) cut into a 3x3 grid by its
// cap insets and stretched to a preferred size: the corners keep their size, the edges
// stretch along one axis, the centre along both. Edit-box backgrounds and balloons.
//
// Cap insets: the stretchable centre, in pixels relative to the sprite's rectangle,
// origin at its top-left corner (so (22, 15, 378, 34) in a 422x64 rectangle leaves
// 22-pixel sides and 15-pixel top and bottom). Empty insets take the middle third.
// The preferred size is the content size; it starts as the rectangle's size. When it
// is smaller than the fixed borders, they shrink in proportion.
//
// Flips and rotated sheet frames do not apply to the slices.
// An empty nine-slice sprite (create()) draws nothing. Drawing queues one render
// command per frame with nine quads (renderer/NineSlice.h).
#pragma once

#include <array>

#include "2d/Sprite.h"

namespace vantor {

class NineSliceSprite : public Sprite {
public:
    /// Empty: no picture, content size 0.
    static NineSliceSprite* create();
    /// The whole picture of a file at its own size; null when it is missing.
    static NineSliceSprite* create(const std::string& filename);
    /// A rectangle of a picture file with cap insets; null when it is missing.
    static NineSliceSprite* create(const std::string& filename, const Rect& rect, const Rect& capInsets);
    static NineSliceSprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);

    void setCapInsets(const Rect& insets) { capInsets_ = insets; }
    const Rect& getCapInsets() const { return capInsets_; }
    void setPreferredSize(const Size& size) { setContentSize(size); }
    Size getPreferredSize() const { return getContentSize(); }
    /// The size of the sprite's rectangle (the picture before stretching).
    Size getOriginalSize() const { return rect_.size; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    /// Test hook: the nine quads drawn now, row by row from the bottom left.
    std::array<Quad, 9> getSliceQuads() const;

protected:
    NineSliceSprite() = default;

private:
    Rect capInsets_;
};

} // namespace vantor
