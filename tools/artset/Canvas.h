// A small RGBA drawing surface for the art set: filled shapes with an outline and a soft
// shading, drawn through signed distance functions so that every edge is smoothed, text
// through the engine's font stack, and PNG output.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace artset {

struct Colour {
    float r = 0, g = 0, b = 0, a = 1;  // 0..1, straight alpha
};

Colour rgb(uint32_t hex, float alpha = 1.f);
Colour mix(const Colour& a, const Colour& b, float t);
Colour shade(const Colour& c, float factor);  // factor > 1 lightens, < 1 darkens

/// A shape: a signed distance (negative inside, in pixels) and the box outside of which
/// it is surely empty.
struct Shape {
    std::function<float(float, float)> distance;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

Shape ellipse(float cx, float cy, float rx, float ry);
Shape roundRect(float x0, float y0, float x1, float y1, float radius);
Shape capsule(float ax, float ay, float bx, float by, float radius);
Shape polygon(std::vector<float> xy);  // x, y pairs, any winding
Shape unite(const Shape& a, const Shape& b);
Shape subtract(const Shape& a, const Shape& b);
Shape intersect(const Shape& a, const Shape& b);
Shape moved(const Shape& s, float dx, float dy);

/// How a shape is painted: a fill lit from the upper left (light and dark ends of a
/// gradient over the shape's box, and a darker rim inside its edge), and an outline.
struct Paint {
    Colour fill;
    Colour outline;
    float outlineWidth = 2.f;
    float light = 1.18f;  // shade at the lit corner
    float dark = 0.82f;   // shade at the far corner
    float rim = 0.85f;    // shade right inside the edge
    float rimWidth = 8.f;
};

Paint painted(const Colour& fill, float outlineWidth = 2.f);

class Canvas {
public:
    Canvas(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }

    void fill(const Shape& s, const Paint& p);
    /// A flat fill, no outline or shading (lines, highlights, shadows).
    void flat(const Shape& s, const Colour& c);
    /// Makes the shape's inside transparent again.
    void erase(const Shape& s);
    /// A line of text in the engine's font, its top left at (x, y), size in pixels. False
    /// when no font is installed.
    bool text(const std::string& utf8, float x, float y, float size, const Colour& c);
    /// Width of a line of text at a size (0 without a font).
    float textWidth(const std::string& utf8, float size);
    /// Where the letters' ink lies below the top y given to text(): its first and last
    /// rows (both 0 without a font or ink), so a caption can be centred on what shows.
    void textInk(const std::string& utf8, float size, float& top, float& bottom);

    /// Draws another canvas over this one, its top left at (x, y), scaled by s (box
    /// filtered when shrinking).
    void draw(const Canvas& other, float x, float y, float s = 1.f);
    /// Everything this canvas holds, multiplied by one minus the mask's colour (the
    /// composition's mask blend).
    void applyMask(const Canvas& mask);
    void over(const Canvas& other) { draw(other, 0, 0, 1); }

    const std::vector<uint8_t>& rgba() const { return pixels_; }
    std::vector<uint8_t>& rgba() { return pixels_; }
    Colour at(int x, int y) const;
    std::vector<uint8_t> png() const;

private:
    void blend(int x, int y, const Colour& c, float coverage);

    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
};

/// Writes bytes to a file (folders made as needed) unless it already holds them.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
bool writeFile(const std::string& path, const std::string& text);

}  // namespace artset
