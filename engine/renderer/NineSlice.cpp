#include "renderer/NineSlice.h"

#include <algorithm>

namespace vantor {

namespace {
// Splits a length into fixed start, stretched middle and fixed end for the drawn length.
void splitAxis(float sourceStart, float sourceEnd, float drawn, float out[4]) {
    float start = sourceStart, end = sourceEnd;
    const float fixed = start + end;
    if (drawn < fixed && fixed > 0.f) {
        start = drawn * start / fixed;
        end = drawn * end / fixed;
    }
    out[0] = 0.f;
    out[1] = start;
    out[2] = std::max(start, drawn - end);
    out[3] = std::max(drawn, 0.f);
}
} // namespace

std::array<Quad, 9> makeNineSliceQuads(const Size& textureSize, const Rect& rect, const Rect& centreIn,
                                       const Size& size, const Color4B& color) {
    Rect centre = centreIn;
    if (centre.size.width <= 0.f || centre.size.height <= 0.f)
        centre = Rect(rect.size.width / 3.f, rect.size.height / 3.f, rect.size.width / 3.f, rect.size.height / 3.f);
    // Keep the centre inside the rectangle.
    const float left = std::clamp(centre.origin.x, 0.f, rect.size.width);
    const float top = std::clamp(centre.origin.y, 0.f, rect.size.height);
    const float right = std::clamp(rect.size.width - centre.getMaxX(), 0.f, rect.size.width - left);
    const float bottom = std::clamp(rect.size.height - centre.getMaxY(), 0.f, rect.size.height - top);

    // Drawn positions: x from the left, y from the bottom.
    float xs[4], ys[4];
    splitAxis(left, right, size.width, xs);
    splitAxis(bottom, top, size.height, ys);
    // Texture positions, in pixels: u from the left, v from the top.
    const float us[4] = {rect.getMinX(), rect.getMinX() + left, rect.getMaxX() - right, rect.getMaxX()};
    const float vs[4] = {rect.getMaxY(), rect.getMaxY() - bottom, rect.getMinY() + top, rect.getMinY()};
    const float tw = textureSize.width > 0.f ? textureSize.width : 1.f;
    const float th = textureSize.height > 0.f ? textureSize.height : 1.f;

    std::array<Quad, 9> quads;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const Rect r(xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]);
            quads[row * 3 + col] = Quad::make(r, color, us[col] / tw, vs[row + 1] / th, us[col + 1] / tw, vs[row] / th);
        }
    return quads;
}

Quad makeSegmentQuad(const Vec2& a, const Vec2& b, float radius, const Color4B& color) {
    Vec2 d = b - a;
    const float len = d.length();
    // A zero-length segment still covers its end caps' square.
    const Vec2 dir = len > 0.f ? d / len : Vec2(1.f, 0.f);
    const Vec2 n(-dir.y * radius, dir.x * radius);
    const Vec2 t = len > 0.f ? Vec2() : dir * radius;
    Quad q;
    auto vertex = [&](const Vec2& p) { return Vertex{p.x, p.y, 0.f, color, 0.f, 0.f}; };
    q.bottomLeft = vertex(a - n - t);
    q.bottomRight = vertex(b - n + t);
    q.topLeft = vertex(a + n - t);
    q.topRight = vertex(b + n + t);
    return q;
}

} // namespace vantor
