/*
 * Builds nine-slice sprites through one shared helper, then works out their nine quads from the
 * texture size, rectangle, cap insets and content size at each draw. No quads are cached, so a
 * changed inset or size shows at the next draw without any rebuild call.
 */
#include "2d/NineSliceSprite.h"

#include <algorithm>

#include "image/SpriteFrame.h"
#include "image/Texture2D.h"
#include "image/TextureCache.h"
#include "renderer/NineSlice.h"

namespace vantor {
namespace {

// Runs the initialiser before autoreleaseIfInit sees the sprite, so each create variant supplies
// only its own init steps and a bool.
template <class F>
NineSliceSprite* make(NineSliceSprite* sprite, F&& initialise) {
    return autoreleaseIfInit(sprite, initialise(sprite));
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

std::array<Quad, 9> NineSliceSprite::getSliceQuads() const {
    // This can be called directly on a sprite without a picture; 1x1 then gives the quad maker a
    // nonzero texture size.
    Size textureSize = texture_ ? texture_->getContentSizeInPixels() : Size(1, 1);
    return makeNineSliceQuads(textureSize, rect_, capInsets_, getContentSize(), drawColor());
}

void NineSliceSprite::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    const Size& size = getContentSize();
    // Zero or negative size on either axis queues nothing.
    if (!texture_ || size.width <= 0.f || size.height <= 0.f) return;
    const auto slices = getSliceQuads();
    queueQuads(renderer, transform, slices.data(), slices.size());
}

} // namespace vantor
