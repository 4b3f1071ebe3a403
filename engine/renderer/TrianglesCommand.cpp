/*
 * Turns a caller's triangles or quads into geometry the command owns, together with the texture,
 * blend function and shader that decide which batch it can join. Both init() forms go through
 * reset() first, so a reused or dropped command never keeps old vertices. Nothing is drawn here:
 * execute() passes the command to the renderer's batch.
 */
#include "renderer/TrianglesCommand.h"

#include "base/Log.h"

namespace vantor {

// World y points up but v runs down the image, so the rectangle's minimum y takes v1. With the
// default coordinates, bottomLeft gets (0, 1) and topLeft (0, 0).
Quad Quad::make(const Rect& rect, const Color4B& color, float u0, float v0, float u1, float v1) {
    Quad q;
    q.bottomLeft = {rect.getMinX(), rect.getMinY(), 0.f, color, u0, v1};
    q.bottomRight = {rect.getMaxX(), rect.getMinY(), 0.f, color, u1, v1};
    q.topLeft = {rect.getMinX(), rect.getMaxY(), 0.f, color, u0, v0};
    q.topRight = {rect.getMaxX(), rect.getMaxY(), 0.f, color, u1, v0};
    return q;
}

void Quad::setColor(const Color4B& color) {
    bottomLeft.color = bottomRight.color = topLeft.color = topRight.color = color;
}

Color4B premultiplied(const Color4B& c) {
    // Adding 127 rounds to the nearest value: 201 at alpha 128 gives 25855 / 255 = 101, where
    // plain division would give 100.
    auto scale = [&](uint8_t v) { return static_cast<uint8_t>((v * c.a + 127) / 255); };
    return {scale(c.r), scale(c.g), scale(c.b), c.a};
}

void TrianglesCommand::reset(float globalZ, uint32_t textureName, const BlendFunc& blend, const Mat4& transform,
                             ShaderKind shader) {
    setGlobalZ(globalZ);
    texture_ = textureName;
    blend_ = blend;
    shader_ = shader;
    transform_ = transform;
    vertices_.clear();
    indices_.clear();
}

void TrianglesCommand::init(float globalZ, uint32_t textureName, const BlendFunc& blend, const Vertex* vertices,
                            size_t vertexCount, const uint16_t* indices, size_t indexCount, const Mat4& transform,
                            ShaderKind shader) {
    reset(globalZ, textureName, blend, transform, shader);
    // 16-bit indices reach 0 to 65535, hence 65536 vertices at most.
    if (vertexCount > 65536) {
        log("TrianglesCommand: %zu vertices is more than one draw can index; dropped", vertexCount);
        return;
    }
    if (vertices && vertexCount) vertices_.assign(vertices, vertices + vertexCount);
    if (indices && indexCount) {
        indices_.reserve(indexCount - indexCount % 3);
        // Leftover indices that form no whole triangle are ignored: of 8, only the first 6 are
        // read.
        for (size_t i = 0; i + 2 < indexCount; i += 3) {
            // A triangle pointing past the vertices would read outside the batch.
            if (indices[i] >= vertexCount || indices[i + 1] >= vertexCount || indices[i + 2] >= vertexCount) continue;
            indices_.insert(indices_.end(), {indices[i], indices[i + 1], indices[i + 2]});
        }
    }
}

void TrianglesCommand::execute(Renderer& renderer) { renderer.appendTriangles(*this); }

void QuadCommand::init(float globalZ, uint32_t textureName, const BlendFunc& blend, const Quad* quads,
                       size_t quadCount, const Mat4& transform, ShaderKind shader) {
    reset(globalZ, textureName, blend, transform, shader);
    // 16384 quads fit exactly: the last base is 65532 and its fourth corner 65535.
    if (quadCount > 65536 / 4) {
        log("QuadCommand: %zu quads is more than one draw can index; dropped", quadCount);
        return;
    }
    vertices_.reserve(quadCount * 4);
    indices_.reserve(quadCount * 6);
    for (size_t i = 0; i < quadCount; ++i) {
        const auto base = static_cast<uint16_t>(i * 4);
        vertices_.insert(vertices_.end(),
                         {quads[i].bottomLeft, quads[i].bottomRight, quads[i].topLeft, quads[i].topRight});
        // Quad 1 has base 4 and yields 4, 5, 6 and 7, 6, 5, both counter-clockwise.
        indices_.insert(indices_.end(), {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                                         static_cast<uint16_t>(base + 3), static_cast<uint16_t>(base + 2),
                                         static_cast<uint16_t>(base + 1)});
    }
}

} // namespace vantor
