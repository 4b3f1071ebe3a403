// The quads that sprites, nine-slice sprites and labels draw, and the render command
// that carries them for one frame.
//
// Geometry is in the node's local space (content box from (0, 0)); texture coordinates
// are 0..1 with v running down the picture. Colours are premultiplied by their alpha
// for textures with premultiplied alpha (and for untextured quads), as the default
// blend function (ONE, ONE_MINUS_SRC_ALPHA) expects; straight otherwise.
//
// Without a GL context the command does nothing when the renderer runs it: the node
// tree's work is done once it is queued.
#pragma once

#include <vector>

#include "base/Ref.h"
#include "math/Math.h"
#include "renderer/Renderer.h"

namespace vantor {

class Texture2D;

struct QuadCorner {
    Vec2 position;
    Vec2 texCoord;
};

struct QuadGeometry {
    QuadCorner bottomLeft, bottomRight, topLeft, topRight;
    Color4B color;

    /// An axis-aligned quad over rect with texture coordinates (u0, v0) at its top-left
    /// corner and (u1, v1) at its bottom-right one.
    static QuadGeometry make(const Rect& rect, const Color4B& color, float u0 = 0.f, float v0 = 0.f, float u1 = 1.f,
                             float v1 = 1.f);
    /// The rectangle the four positions span.
    Rect bounds() const;
};

/// rgb scaled by alpha.
Color4B premultipliedColor(const Color4B& color);

/// One frame's quads of one node, with one texture (none: solid colour) and one blend.
class NodeQuadsCommand : public RenderCommand {
public:
    NodeQuadsCommand();
    ~NodeQuadsCommand() override;
    void init(float globalZ, Texture2D* texture, const BlendFunc& blend, std::vector<QuadGeometry> quads,
              const Mat4& transform);
    void execute(Renderer& renderer) override;

    Texture2D* getTexture() const { return texture_.get(); }
    const BlendFunc& getBlendFunc() const { return blend_; }
    const std::vector<QuadGeometry>& getQuads() const { return quads_; }
    const Mat4& getTransform() const { return transform_; }

private:
    RefPtr<Texture2D> texture_;
    BlendFunc blend_;
    std::vector<QuadGeometry> quads_;
    Mat4 transform_;
};

} // namespace vantor
