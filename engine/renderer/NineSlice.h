// The nine quads of a nine-slice sprite: a texture rectangle cut into a 3x3 grid by its
// centre rectangle; corners keep their size, edges stretch along one axis, the centre
// along both.
#pragma once

#include <array>

#include "math/Math.h"
#include "renderer/TrianglesCommand.h"

namespace vantor {

/// textureSize: the texture's pixel size. rect: the sprite's rectangle in the texture,
/// in pixels from the top left. centre: the stretchable middle, relative to rect's
/// origin (top left); an empty centre means the middle third. size: the drawn size, in
/// local units from (0, 0). When size is smaller than the fixed borders, they shrink in
/// proportion. The quads go row by row from the bottom left; colour as given.
std::array<Quad, 9> makeNineSliceQuads(const Size& textureSize, const Rect& rect, const Rect& centre,
                                       const Size& size, const Color4B& color);

/// A thin quad along the segment a-b, radius on each side (a draw node's line of
/// width 2 * radius), in one colour, untextured.
Quad makeSegmentQuad(const Vec2& a, const Vec2& b, float radius, const Color4B& color);

} // namespace vantor
