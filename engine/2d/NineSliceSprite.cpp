#include "2d/NineSliceSprite.h"

#include <algorithm>

#include "image/SpriteFrame.h"
#include "image/Texture2D.h"
#include "image/TextureCache.h"

namespace vantor {
namespace {

template <class F>
NineSliceSprite* make(NineSliceSprite* sprite, F&& initialise) {
    if (!initialise(sprite)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

// Splits a length into three parts: fixed start and end, stretched middle. When the
// length is shorter than start + end, both shrink in proportion and the middle is 0.
std::array<float, 3> split(float length, float start, float end) {
    float fixed = start + end;
    if (fixed > length && fixed > 0.f) {
        float k = length / fixed;
        return {start * k, 0.f, end * k};
    }
    return {start, length - fixed, end};
}

} // namespace

NineSliceSprite* NineSliceSprite::create() {
    return make(new NineSliceSprite(), [](NineSliceSprite* s) { return s->init(); });
}

NineSliceSprite* NineSliceSprite::create(const std::string& filename) {
    return make(new NineSliceSprite(), [&](NineSliceSprite* s) { return s->initWithFile(filename); });
}

NineSliceSprite* NineSliceSprite::create(const std::string& filename, const Rect& rect, const Rect& capInsets) {
    return make(new NineSliceSprite(), [&](NineSliceSprite* s) {
        if (!s->initWithFile(filename, rect)) return false;
        s->setCapInsets(capInsets);
        return true;
    });
}

NineSliceSprite* NineSliceSprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    return make(new NineSliceSprite(), [&](NineSliceSprite* s) {
        if (!s->initWithSpriteFrame(frame)) return false;
        s->setCapInsets(capInsets);
        return true;
    });
}

std::array<QuadGeometry, 9> NineSliceSprite::getSliceQuads() const {
    const Size& size = getContentSize();
    Rect centre = capInsets_;
    if (centre.size.width <= 0.f || centre.size.height <= 0.f)
        centre = Rect(rect_.size.width / 3.f, rect_.size.height / 3.f, rect_.size.width / 3.f,
                      rect_.size.height / 3.f);
    // Source columns left to right and rows top to bottom, in pixels of the rectangle.
    const float srcX[4] = {0.f, centre.getMinX(), centre.getMaxX(), rect_.size.width};
    const float srcY[4] = {0.f, centre.getMinY(), centre.getMaxY(), rect_.size.height};
    // Destination columns left to right and rows bottom to top, in local units.
    auto cols = split(size.width, srcX[1], srcX[3] - srcX[2]);
    auto rows = split(size.height, srcY[3] - srcY[2], srcY[1]);
    const float dstX[4] = {0.f, cols[0], cols[0] + cols[1], size.width};
    const float dstY[4] = {0.f, rows[0], rows[0] + rows[1], size.height};

    const float tw = texture_ ? static_cast<float>(texture_->getPixelsWide()) : 1.f;
    const float th = texture_ ? static_cast<float>(texture_->getPixelsHigh()) : 1.f;
    const Color4B color = drawColor();
    std::array<QuadGeometry, 9> quads;
    for (int row = 0; row < 3; ++row) {      // bottom to top
        int srcRow = 2 - row;                // source rows run top to bottom
        for (int col = 0; col < 3; ++col) {
            Rect dst(dstX[col], dstY[row], dstX[col + 1] - dstX[col], dstY[row + 1] - dstY[row]);
            float u0 = (rect_.getMinX() + srcX[col]) / tw, u1 = (rect_.getMinX() + srcX[col + 1]) / tw;
            float v0 = (rect_.getMinY() + srcY[srcRow]) / th, v1 = (rect_.getMinY() + srcY[srcRow + 1]) / th;
            quads[static_cast<size_t>(row * 3 + col)] = QuadGeometry::make(dst, color, u0, v0, u1, v1);
        }
    }
    return quads;
}

void NineSliceSprite::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    const Size& size = getContentSize();
    if (!texture_ || size.width <= 0.f || size.height <= 0.f) return;
    auto slices = getSliceQuads();
    queueQuads(renderer, transform, std::vector<QuadGeometry>(slices.begin(), slices.end()));
}

} // namespace vantor
