/*
 * Builds axis-aligned textured quads, scales colours by alpha, and packs one node's quads with
 * their texture, blend and transform into a render command. The command owns what init gives it,
 * so the data outlives the caller's own copies until the renderer drops it.
 */
#include "2d/NodeQuads.h"

#include <algorithm>

#include "image/Texture2D.h"

namespace vantor {

QuadGeometry QuadGeometry::make(const Rect& r, const Color4B& color, float u0, float v0, float u1, float v1) {
    QuadGeometry q;
    q.bottomLeft = {Vec2(r.getMinX(), r.getMinY()), Vec2(u0, v1)};
    q.bottomRight = {Vec2(r.getMaxX(), r.getMinY()), Vec2(u1, v1)};
    q.topLeft = {Vec2(r.getMinX(), r.getMaxY()), Vec2(u0, v0)};
    q.topRight = {Vec2(r.getMaxX(), r.getMaxY()), Vec2(u1, v0)};
    q.color = color;
    return q;
}

Rect QuadGeometry::bounds() const {
    const Vec2 ps[4] = {bottomLeft.position, bottomRight.position, topLeft.position, topRight.position};
    // Starting from a real corner and taking extremes means corner order is irrelevant, so width
    // and height never come out negative.
    float minX = ps[0].x, maxX = ps[0].x, minY = ps[0].y, maxY = ps[0].y;
    for (const Vec2& p : ps) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

Color4B premultipliedColor(const Color4B& c) {
    // The product is computed as int, so it cannot wrap at 255; the division truncates, e.g. 200
    // at alpha 128 gives 25600 / 255 = 100.
    auto scale = [&](uint8_t v) { return static_cast<uint8_t>(v * c.a / 255); };
    return Color4B(scale(c.r), scale(c.g), scale(c.b), c.a);
}

NodeQuadsCommand::NodeQuadsCommand() = default;
NodeQuadsCommand::~NodeQuadsCommand() = default;

void NodeQuadsCommand::init(float globalZ, Texture2D* texture, const BlendFunc& blend, std::vector<QuadGeometry> quads,
                            const Mat4& transform) {
    setGlobalZ(globalZ);
    texture_.reset(texture);
    blend_ = blend;
    quads_ = std::move(quads);
    transform_ = transform;
}

void NodeQuadsCommand::execute(Renderer&) {}

} // namespace vantor
