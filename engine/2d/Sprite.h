// The sprite: a node that shows a rectangle of a texture (or, without a texture, a
// solid rectangle in its colour).
//
// Made from a picture file (through the texture cache, which resolves the name with
// the file utility's search paths; a missing or undecodable file gives null), a
// texture (+ rectangle), or a sprite frame (also by its name in the sprite-frame cache;
// a missing name gives null). An empty sprite (create()) shows nothing until it gets a
// texture or a texture rectangle; with a rectangle and no texture it is a solid
// rectangle in its colour and opacity (veils, panels, invisible hit areas).
//
// Defaults: anchor (0.5, 0.5), the anchor counts for the position, content size = the
// texture rectangle's size (a frame's untrimmed size). setContentSize afterwards
// stretches the picture over the new box.
//
// setTexture (a path or a texture object) shows the whole new picture: the texture
// rectangle and the content size become the picture's. setTextureRect afterwards picks
// a part. setSpriteFrame takes the frame's texture, rectangle, rotation and offset.
//
// Blend function: for a texture with premultiplied alpha (and for untextured sprites)
// ONE / ONE_MINUS_SRC_ALPHA, otherwise SRC_ALPHA / ONE_MINUS_SRC_ALPHA; a blend set
// with setBlendFunc stays over later texture changes.
//
// Drawing: the draw hook queues one render command per frame with the sprite's global
// z: one quad (renderer/TrianglesCommand.h) in the displayed colour and opacity,
// premultiplied by the opacity when the texture is (and for untextured sprites). A
// sprite with an empty content box queues nothing. Without a GL context the renderer
// runs no GL for it.
#pragma once

#include <string>

#include "2d/Node.h"
#include "renderer/TrianglesCommand.h"

namespace vantor {

class SpriteFrame;
class Texture2D;

class Sprite : public Node {
public:
    /// An empty sprite (no texture, content size 0).
    static Sprite* create();
    /// The whole picture of a file; null when it is missing or does not decode.
    static Sprite* create(const std::string& filename);
    /// A rectangle (pixels, origin top-left) of a picture file; null when missing.
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    /// The frame under name in the sprite-frame cache; null when there is none.
    static Sprite* createWithSpriteFrameName(const std::string& name);

    bool init() override;
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFile(const std::string& filename, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const std::string& name);

    // --- Texture and rectangle ---
    /// Shows the whole picture of a file. A missing file leaves the sprite as it is
    /// (after an engine assertion line).
    virtual void setTexture(const std::string& filename);
    /// Shows the whole texture; null makes the sprite untextured (its rectangle stays).
    virtual void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_.get(); }

    /// The part of the texture shown (pixels, origin top-left); the content size
    /// becomes its size.
    void setTextureRect(const Rect& rect);
    /// With rotation (the frame's pixels turned 90 degrees clockwise in the texture)
    /// and the untrimmed size, which becomes the content size.
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rectRotated_; }

    virtual void setSpriteFrame(SpriteFrame* frame);
    /// The frame under name in the sprite-frame cache (unchanged when there is none).
    void setSpriteFrame(const std::string& name);
    /// The frame now shown: the one set, or a new autoreleased one that describes the
    /// texture and rectangle.
    SpriteFrame* getSpriteFrame() const;
    /// True when the sprite shows frame's texture and rectangle.
    bool isFrameDisplayed(const SpriteFrame* frame) const;

    // --- Look ---
    void setFlippedX(bool flipped) { flippedX_ = flipped; }
    bool isFlippedX() const { return flippedX_; }
    void setFlippedY(bool flipped) { flippedY_ = flipped; }
    bool isFlippedY() const { return flippedY_; }

    void setBlendFunc(const BlendFunc& blend);
    const BlendFunc& getBlendFunc() const { return blend_; }

    // --- Drawing ---
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    /// Test hooks: the quad the sprite draws now (local space), and the command the last
    /// draw queued.
    Quad getQuad() const;
    const QuadCommand& getRenderCommand() const { return command_; }

    ~Sprite() override;

protected:
    Sprite();
    /// The colour quads are drawn in: displayed colour and opacity, premultiplied when
    /// the texture is (or when there is none).
    Color4B drawColor() const;
    /// Queues this frame's quads with the sprite's texture, blend and global z.
    void queueQuads(Renderer* renderer, const Mat4& transform, const Quad* quads, size_t count);

    RefPtr<Texture2D> texture_;
    Rect rect_;
    bool rectRotated_ = false;
    Size untrimmedSize_;
    Vec2 frameOffset_;  // the frame's centre relative to the untrimmed picture's (y up)

private:
    void updateDefaultBlend();

    RefPtr<SpriteFrame> frame_;
    bool flippedX_ = false, flippedY_ = false;
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
    bool blendSet_ = false;
    QuadCommand command_;
    RefPtr<Texture2D> drawnTexture_;  // kept until the queued command has been drawn
};

} // namespace vantor
