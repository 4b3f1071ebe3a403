/*
 * Turns a texture rectangle, a sprite frame or a bare size into one quad per draw. The create
 * functions pass through an init overload to initWithTexture with a rectangle, which resets the
 * state and lets setTextureRect store the rectangle and the untrimmed size and set the content
 * size. getQuad later compares the content size with the untrimmed size to stretch the picture, so
 * a setContentSize call lasts only until the next setTextureRect. draw builds the quad, and
 * queueQuads hands it to the renderer in a command the sprite itself owns.
 */
#include "2d/Sprite.h"

#include <utility>

#include "base/Log.h"
#include "image/SpriteFrame.h"
#include "image/SpriteFrameCache.h"
#include "image/Texture2D.h"
#include "image/TextureCache.h"

namespace vantor {
namespace {

// Runs the init step on a new sprite and passes its result to autoreleaseIfInit. The callers write
// new Sprite() themselves because the constructor is protected and this free function could not
// reach it.
template <class F>
Sprite* make(Sprite* sprite, F&& initialise) {
    return autoreleaseIfInit(sprite, initialise(sprite));
}

void setTexCoord(Vertex& v, float u, float vv) {
    v.u = u;
    v.v = vv;
}

} // namespace

Sprite::Sprite() = default;
Sprite::~Sprite() = default;

Sprite* Sprite::create() {
    return make(new Sprite(), [](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& filename) {
    return make(new Sprite(), [&](Sprite* s) { return s->initWithFile(filename); });
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    return make(new Sprite(), [&](Sprite* s) { return s->initWithFile(filename, rect); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return make(new Sprite(), [&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    return make(new Sprite(), [&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return make(new Sprite(), [&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    return make(new Sprite(), [&](Sprite* s) { return s->initWithSpriteFrameName(name); });
}

// --- Initialisation ---

bool Sprite::init() { return initWithTexture(nullptr, Rect::ZERO, false); }

bool Sprite::initWithFile(const std::string& filename) {
    Texture2D* texture = TextureCache::instance().addImage(filename);
    return texture && initWithTexture(texture);
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
    Texture2D* texture = TextureCache::instance().addImage(filename);
    return texture && initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture) {
    // The whole-picture form has to read the texture's size, so null fails here; the form with a
    // rectangle accepts null, which init() uses for an empty sprite.
    if (!texture) return false;
    return initWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()), false);
}

// Common end of the init functions, and usable again on a live sprite: frame, offset and flips go
// back to their defaults, while a blend chosen with setBlendFunc stays. A null texture is valid
// and gives an untextured sprite.
bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setIgnoreAnchorPointForPosition(false);
    texture_.reset(texture);
    frame_.reset();
    frameOffset_ = Vec2::ZERO;
    flippedX_ = flippedY_ = false;
    // Reads the alpha kind of texture_, so it must follow the reset of texture_ above.
    updateDefaultBlend();
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return false;
    if (!initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated())) return false;
    // initWithTexture has sized the sprite to the trimmed rectangle and dropped any frame; this
    // second pass adds the frame itself, its offset and its untrimmed size.
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    return initWithSpriteFrame(SpriteFrameCache::instance().getSpriteFrameByName(name));
}

// --- Texture and rectangle ---

void Sprite::setTexture(const std::string& filename) {
    Texture2D* texture = TextureCache::instance().addImage(filename);
    if (!assertLog(texture != nullptr, "Sprite::setTexture: cannot load " + filename)) return;
    setTexture(texture);
}

void Sprite::setTexture(Texture2D* texture) {
    texture_.reset(texture);
    frame_.reset();
    updateDefaultBlend();
    // With null the rectangle, offset and content size stay, so a sprite that had a picture turns
    // into a solid rectangle of the same size.
    if (!texture) return;
    frameOffset_ = Vec2::ZERO;
    setTextureRect(Rect(Vec2::ZERO, texture->getContentSize()), false, texture->getContentSize());
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

// untrimmedSize_ is kept apart from the content size so that a later setContentSize can be
// measured against it: untrimmed 100 wide and content 200 wide draw at twice the width.
void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    rect_ = rect;
    rectRotated_ = rotated;
    untrimmedSize_ = untrimmedSize;
    setContentSize(untrimmedSize);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    // Keeps the frame referenced while the sprite's texture and frame members are being replaced.
    RefPtr<SpriteFrame> hold(frame);
    // Frames of one sheet share a texture, so an animation step within it changes only the
    // rectangle, offset and sizes.
    if (frame->getTexture() != texture_.get()) {
        texture_.reset(frame->getTexture());
        updateDefaultBlend();
    }
    frame_ = hold;
    frameOffset_ = frame->getOffset();
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::instance().getSpriteFrameByName(name);
    if (!assertLog(frame != nullptr, "Sprite::setSpriteFrame: no frame named " + name)) return;
    setSpriteFrame(frame);
}

SpriteFrame* Sprite::getSpriteFrame() const {
    // A setTextureRect call after setSpriteFrame leaves frame_ in place but changes rect_; the
    // check then fails and a frame describing the current state is built instead.
    if (frame_ && isFrameDisplayed(frame_.get())) return frame_.get();
    if (!texture_) return nullptr;
    return SpriteFrame::create(texture_.get(), rect_, rectRotated_, frameOffset_, untrimmedSize_);
}

bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const {
    return frame && frame->getTexture() == texture_.get() && frame->getRect() == rect_;
}

// --- Look ---

void Sprite::setBlendFunc(const BlendFunc& blend) {
    blend_ = blend;
    // From now on updateDefaultBlend returns early, even if the blend given equals the default.
    blendSet_ = true;
}

void Sprite::updateDefaultBlend() {
    if (blendSet_) return;
    blend_ = (!texture_ || texture_->hasPremultipliedAlpha()) ? BlendFunc::ALPHA_PREMULTIPLIED
                                                              : BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

// Must use the same premultiplied test as updateDefaultBlend, since the default blend expects
// colours in the matching form.
Color4B Sprite::drawColor() const {
    Color4B color(getDisplayedColor(), getDisplayedOpacity());
    return (!texture_ || texture_->hasPremultipliedAlpha()) ? premultiplied(color) : color;
}

// --- Drawing ---

Quad Sprite::getQuad() const {
    // An untextured sprite fills its whole content box; trimming, offset and flips play no part.
    const Size& content = getContentSize();
    if (!texture_) return Quad::make(Rect(Vec2::ZERO, content), drawColor());

    // Where the rectangle's pixels sit in the untrimmed box, stretched to the content size.
    Size untrimmed = untrimmedSize_;
    // Without a usable untrimmed size the rectangle counts as untrimmed. If that is empty as well,
    // the scales below fall back to 1 rather than divide by zero.
    if (untrimmed.width <= 0.f || untrimmed.height <= 0.f) untrimmed = rect_.size;
    float sx = untrimmed.width > 0.f ? content.width / untrimmed.width : 1.f;
    float sy = untrimmed.height > 0.f ? content.height / untrimmed.height : 1.f;
    // The offset runs between centres, so half the trimmed margin is added to get the corner.
    // Untrimmed 100x80, rectangle 60x40, offset (5, -10) and content 200x80 give sx 2, sy 1, x (20
    // + 5) * 2 = 50, y 20 - 10 = 10, w 120 and h 40. Flipped in x, the quad starts at 200 - 50 -
    // 120 = 30.
    float x = ((untrimmed.width - rect_.size.width) / 2.f + frameOffset_.x) * sx;
    float y = ((untrimmed.height - rect_.size.height) / 2.f + frameOffset_.y) * sy;
    float w = rect_.size.width * sx;
    float h = rect_.size.height * sy;
    // A flip mirrors the picture in the content box.
    if (flippedX_) x = content.width - x - w;
    if (flippedY_) y = content.height - y - h;

    // Texture coordinates are fractions of the pixel size, with v growing downwards from the top,
    // whereas the quad's y grows upwards.
    const float tw = static_cast<float>(texture_->getPixelsWide());
    const float th = static_cast<float>(texture_->getPixelsHigh());
    Quad q = Quad::make(Rect(x, y, w, h), drawColor());
    // A rotated region holds the pixels turned 90 degrees clockwise: the picture's top
    // edge runs down the region's right side, its left edge along the region's top. Its
    // extent in the texture is the picture's turned, and each flip mirrors the other axis.
    const float regionWide = rectRotated_ ? rect_.size.height : rect_.size.width;
    const float regionHigh = rectRotated_ ? rect_.size.width : rect_.size.height;
    // For a rotated 60x40 picture at (10, 20) in a 100x100 texture, the region is 40 wide and 60
    // high: left 0.1, right 0.5, top 0.2, bottom 0.8.
    float left = rect_.getMinX() / tw, right = (rect_.getMinX() + regionWide) / tw;
    float top = rect_.getMinY() / th, bottom = (rect_.getMinY() + regionHigh) / th;
    if (rectRotated_ ? flippedY_ : flippedX_) std::swap(left, right);
    if (rectRotated_ ? flippedX_ : flippedY_) std::swap(top, bottom);
    if (!rectRotated_) {
        setTexCoord(q.bottomLeft, left, bottom);
        setTexCoord(q.bottomRight, right, bottom);
        setTexCoord(q.topLeft, left, top);
        setTexCoord(q.topRight, right, top);
    } else {
        // In the example above the picture's top left corner reads (0.5, 0.2) and its top right
        // (0.5, 0.8): walking along the top edge moves down the texture.
        setTexCoord(q.bottomLeft, left, top);
        setTexCoord(q.bottomRight, left, bottom);
        setTexCoord(q.topLeft, right, top);
        setTexCoord(q.topRight, right, bottom);
    }
    return q;
}

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    const Size& content = getContentSize();
    if (content.width <= 0.f || content.height <= 0.f) return;
    // An empty sprite sized only by its content size is a container (a row of digit
    // pictures, a hit area): only a texture rect makes an untextured sprite a solid rect.
    if (!texture_ && (rect_.size.width <= 0.f || rect_.size.height <= 0.f)) return;
    const Quad quad = getQuad();
    queueQuads(renderer, transform, &quad, 1);
}

void Sprite::queueQuads(Renderer* renderer, const Mat4& transform, const Quad* quads, size_t count) {
    // The command carries only the texture's name, so this reference keeps the texture alive if
    // setTexture replaces it before the renderer gets to the command.
    drawnTexture_ = texture_;
    const uint32_t name = texture_ ? texture_->getName() : 0u;
    // The same command_ is refilled on each call. Outside a render target the renderer holds a
    // pointer to it, so the sprite must outlive the drawing, and a second call before then would
    // overwrite the queued quads.
    command_.init(getGlobalZOrder(), name, blend_, quads, count, transform);
    // Inside a render target the sprite may be drawn again on screen this frame, or be
    // released before the frame is drawn: the renderer gets a copy of its own then.
    if (renderer->isInRenderTarget())
        renderer->addCommand(std::make_unique<QuadCommand>(command_));
    else
        renderer->addCommand(&command_);
}

} // namespace vantor
