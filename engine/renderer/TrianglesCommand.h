// Commands that draw coloured, optionally textured triangles: the draw node's shapes,
// sprites' quads and text's glyph quads.
//
// Vertices are given in the node's local space with the node-to-world transform; the
// renderer transforms them on the CPU so that commands of different nodes can share a
// batch. Vertex colours are used as given: for premultiplied-alpha drawing (the default
// blend, ONE / ONE_MINUS_SRC_ALPHA) the caller premultiplies rgb by alpha.
//
// Texture name 0 draws the vertex colour alone (solid shapes, untextured sprites).
// Otherwise the shader says how the texture is read:
//  - TextureColor: RGBA texture times vertex colour (sprites, RGBA glyph atlases);
//  - AlphaTexture: the vertex colour with its alpha times the texture's alpha (glyphs of
//    an alpha atlas, a GL_ALPHA texture; draw them with straight alpha blending).
//
// The command copies its data at init(), so a node may change its own right after.
// The command object itself must live until the frame has been drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "math/Math.h"
#include "renderer/Renderer.h"

namespace vantor {

/// One vertex: position (local units), colour, texture coordinate (0..1, v down the image).
struct Vertex {
    float x = 0.f, y = 0.f, z = 0.f;
    Color4B color;
    float u = 0.f, v = 0.f;
};

/// Four corners of a rectangle (or any convex quadrilateral), drawn as the triangles
/// (bottomLeft, bottomRight, topLeft) and (topRight, topLeft, bottomRight).
struct Quad {
    Vertex bottomLeft, bottomRight, topLeft, topRight;

    /// An axis-aligned quad over rect (local units), with the texture rectangle uv given
    /// as (u0, v0) at the top left and (u1, v1) at the bottom right, in one colour.
    static Quad make(const Rect& rect, const Color4B& color, float u0 = 0.f, float v0 = 0.f, float u1 = 1.f,
                     float v1 = 1.f);
    void setColor(const Color4B& color);
};

/// Vertex colour for premultiplied-alpha drawing: rgb scaled by alpha.
Color4B premultiplied(const Color4B& color);

enum class ShaderKind : uint8_t { TextureColor, AlphaTexture };

class TrianglesCommand : public RenderCommand {
public:
    /// Copies vertices and indices (triangles; indices into vertices). At most 65536
    /// vertices; a larger command is dropped with a log line.
    void init(float globalZ, uint32_t textureName, const BlendFunc& blend, const Vertex* vertices,
              size_t vertexCount, const uint16_t* indices, size_t indexCount, const Mat4& transform,
              ShaderKind shader = ShaderKind::TextureColor);

    void execute(Renderer& renderer) override;
    bool joinsBatch() const override { return true; }

    uint32_t getTextureName() const { return texture_; }
    const BlendFunc& getBlendFunc() const { return blend_; }
    ShaderKind getShader() const { return shader_; }
    const Mat4& getTransform() const { return transform_; }
    const std::vector<Vertex>& getVertices() const { return vertices_; }
    const std::vector<uint16_t>& getIndices() const { return indices_; }

protected:
    /// Sets the batch key and transform and empties the geometry.
    void reset(float globalZ, uint32_t textureName, const BlendFunc& blend, const Mat4& transform, ShaderKind shader);

    uint32_t texture_ = 0;
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
    ShaderKind shader_ = ShaderKind::TextureColor;
    Mat4 transform_;
    std::vector<Vertex> vertices_;
    std::vector<uint16_t> indices_;
};

/// Quads: sprites (one), nine-slice sprites (nine), labels (one per glyph).
class QuadCommand : public TrianglesCommand {
public:
    void init(float globalZ, uint32_t textureName, const BlendFunc& blend, const Quad* quads, size_t quadCount,
              const Mat4& transform, ShaderKind shader = ShaderKind::TextureColor);
    size_t getQuadCount() const { return vertices_.size() / 4; }
};

} // namespace vantor
