/*
 * Turns geometric shapes, text and other canvases into pixels of a byte buffer, and packs that
 * buffer as a PNG. A Shape is a distance function plus a box; the combining functions wrap copies
 * of other shapes' functions, so nothing is rasterised until fill, flat or erase walks the box,
 * clipped to the canvas. Those three read the distance at the pixel centre and turn it into
 * coverage. Painting, glyphs and draw all end in blend, which does no bounds check, so its callers
 * clip first; erase and applyMask change the bytes directly. The text methods share one lock
 * around the font stack.
 */
#include "Canvas.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include "text/FontFace.h"
#include "text/Fonts.h"
#include "text/Utf8.h"

namespace artset {

namespace {

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Projects the point onto the line through a and b, then clamps the position t to the segment, so
// points beyond an end measure to that end. A segment of zero length takes t = 0 and gives the
// distance to a, which lets a capsule with equal ends come out as a disc.
float segmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float len2 = dx * dx + dy * dy;
    const float t = len2 > 0 ? clamp01(((px - ax) * dx + (py - ay) * dy) / len2) : 0.f;
    const float ex = px - (ax + t * dx), ey = py - (ay + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

// The font stack is not thread-safe; pictures are drawn on several threads.
std::mutex& fontLock() {
    // One mutex for the whole process. It is not recursive, so a method that holds it must not
    // call textWidth, textInk or text, or the thread would block on itself.
    static std::mutex m;
    return m;
}

}  // namespace

// Reads the number as 0xRRGGBB: 0xf6c840 gives 246, 200 and 64, so about 0.96, 0.78 and 0.25. Bits
// above the lowest 24 are ignored; alpha comes from its own argument.
Colour rgb(uint32_t hex, float alpha) {
    return {((hex >> 16) & 0xff) / 255.f, ((hex >> 8) & 0xff) / 255.f, (hex & 0xff) / 255.f, alpha};
}

Colour mix(const Colour& a, const Colour& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// From 1 upwards the colour moves towards white, and 2 or more is pure white; below 1 it is scaled
// towards black. A channel of 0.4 becomes 0.55 at factor 1.25 and 0.2 at factor 0.5. Alpha is
// kept.
Colour shade(const Colour& c, float f) {
    if (f >= 1) {
        const float t = std::min(1.f, f - 1);
        return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
    }
    return {c.r * f, c.g * f, c.b * f, c.a};
}

Shape ellipse(float cx, float cy, float rx, float ry) {
    // Scaled distance of the unit circle: exact on the axes, close enough elsewhere for
    // the soft edges here.
    const float k = std::min(rx, ry);
    // Dividing by the radii makes the rim the unit circle, and k turns the result back into
    // pixels, so the centre reads minus the shorter radius. Both radii must be above zero.
    return {[=](float x, float y) {
                const float u = (x - cx) / rx, v = (y - cy) / ry;
                return (std::sqrt(u * u + v * v) - 1.f) * k;
            },
            cx - rx - 1, cy - ry - 1, cx + rx + 1, cy + ry + 1};
}

Shape roundRect(float x0, float y0, float x1, float y1, float r) {
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // Half sizes of the inner box whose edges lie r inside the outer ones; the corners are circles
    // of radius r around its corners. The radius should not exceed half the shorter side, or these
    // turn negative.
    const float hx = (x1 - x0) / 2 - r, hy = (y1 - y0) / 2 - r;
    return {[=](float x, float y) {
                const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
                const float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
                // The first term measures outside the inner box, the second inside it, and r moves
                // the edge outwards. For a 100 by 40 box with r = 10 the centre has q = (-40,
                // -10), giving 0 - 10 - 10 = -20, the distance to the nearest long side.
                return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
            },
            x0 - 1, y0 - 1, x1 + 1, y1 + 1};
}

Shape capsule(float ax, float ay, float bx, float by, float r) {
    return {[=](float x, float y) { return segmentDistance(x, y, ax, ay, bx, by) - r; },
            std::min(ax, bx) - r - 1, std::min(ay, by) - r - 1, std::max(ax, bx) + r + 1, std::max(ay, by) + r + 1};
}

Shape polygon(std::vector<float> p) {
    Shape s;
    // The box grows from the first point, so the list must hold at least one x, y pair.
    s.x0 = s.x1 = p[0];
    s.y0 = s.y1 = p[1];
    for (size_t i = 0; i + 1 < p.size(); i += 2) {
        s.x0 = std::min(s.x0, p[i]);
        s.x1 = std::max(s.x1, p[i]);
        s.y0 = std::min(s.y0, p[i + 1]);
        s.y1 = std::max(s.y1, p[i + 1]);
    }
    s.x0 -= 1;
    s.y0 -= 1;
    s.x1 += 1;
    s.y1 += 1;
    // The points are copied into the function, so the shape can outlive the caller's list. The
    // size of the distance comes from the nearest edge and its sign from the crossing test; j
    // trails i and starts at the last point, which closes the outline without repeating the first.
    s.distance = [p](float x, float y) {
        const size_t n = p.size() / 2;
        float d = 1e9f;
        bool inside = false;
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const float xi = p[2 * i], yi = p[2 * i + 1], xj = p[2 * j], yj = p[2 * j + 1];
            d = std::min(d, segmentDistance(x, y, xi, yi, xj, yj));
            // Counts the edges that a ray to the right crosses; an odd count means inside,
            // whichever way the points wind. The first test also drops horizontal edges, so the
            // division by yj - yi does not meet zero.
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
        }
        return inside ? -d : d;
    };
    return s;
}

Shape unite(const Shape& a, const Shape& b) {
    return {[a, b](float x, float y) { return std::min(a.distance(x, y), b.distance(x, y)); },
            std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

Shape subtract(const Shape& a, const Shape& b) {
    // The larger of a's distance and b's negated one is inside just where a is inside and b is
    // not. Cutting can't extend a, so its box still holds.
    return {[a, b](float x, float y) { return std::max(a.distance(x, y), -b.distance(x, y)); }, a.x0, a.y0, a.x1, a.y1};
}

Shape intersect(const Shape& a, const Shape& b) {
    // Inside only where both are inside. When the boxes lie well apart, the overlap box comes out
    // with its start past its end, and the drawing loops simply don't run.
    return {[a, b](float x, float y) { return std::max(a.distance(x, y), b.distance(x, y)); },
            std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

Shape moved(const Shape& s, float dx, float dy) {
    // Moving the shape by dx means asking the old function about the point moved back by dx, while
    // the box moves forward.
    return {[s, dx, dy](float x, float y) { return s.distance(x - dx, y - dy); }, s.x0 + dx, s.y0 + dy, s.x1 + dx,
            s.y1 + dy};
}

Paint painted(const Colour& fill, float outlineWidth) {
    Paint p;
    p.fill = fill;
    p.outline = shade(fill, 0.45f);
    p.outline.a = fill.a;
    p.outlineWidth = outlineWidth;
    return p;
}

// Zero bytes are fully transparent pixels. The cast comes first so that the product is computed in
// size_t and not in int.
Canvas::Canvas(int width, int height) : width_(width), height_(height), pixels_(size_t(width) * height * 4, 0) {}

// Source-over blending on straight alpha: colours are weighted by their alpha, added, then divided
// by the resulting alpha. Half-transparent white over opaque black gives alpha 1 and a channel of
// 0.5, stored as 128. The pixel must lie on the canvas.
void Canvas::blend(int x, int y, const Colour& c, float coverage) {
    const float a = clamp01(c.a * coverage);
    // Besides saving work, this keeps oa above zero for the division below.
    if (a <= 0) return;
    uint8_t* p = &pixels_[(size_t(y) * width_ + x) * 4];
    const float da = p[3] / 255.f;
    const float oa = a + da * (1 - a);
    auto channel = [&](float src, uint8_t dst) {
        const float v = (src * a + dst / 255.f * da * (1 - a)) / oa;
        return uint8_t(std::lround(clamp01(v) * 255));
    };
    p[0] = channel(c.r, p[0]);
    p[1] = channel(c.g, p[1]);
    p[2] = channel(c.b, p[2]);
    p[3] = uint8_t(std::lround(clamp01(oa) * 255));
}

// The gradient, the rim and the outline depend on the shape's own box and distance, not on the
// canvas, so a shape partly off the canvas is shaded as if it were whole.
void Canvas::fill(const Shape& s, const Paint& p) {
    const int x0 = std::max(0, int(std::floor(s.x0))), y0 = std::max(0, int(std::floor(s.y0)));
    const int x1 = std::min(width_ - 1, int(std::ceil(s.x1))), y1 = std::min(height_ - 1, int(std::ceil(s.y1)));
    const float w = std::max(1.f, s.x1 - s.x0), h = std::max(1.f, s.y1 - s.y0);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const float d = s.distance(px, py);
            // A one pixel wide ramp across the edge: half a pixel inside (d = -0.5) is full
            // coverage, on the edge it is 0.5, half a pixel outside it is 0.
            const float coverage = clamp01(0.5f - d);
            if (coverage <= 0) continue;
            // Lit from the upper left, darker towards the lower right and inside the rim.
            const float g = ((px - s.x0) / w + (py - s.y0) / h) / 2;
            // g runs from about 0 at the upper left of the box to about 1 at the lower right. With
            // the default paint the middle gets 1.18 - 0.36 * 0.5 = 1.0, the plain fill colour.
            float f = p.light + (p.dark - p.light) * g;
            // The factor is the full rim value at the edge and fades to 1 at rimWidth pixels
            // inside, so rimWidth must not be zero.
            f *= p.rim + (1 - p.rim) * clamp01(-d / p.rimWidth);
            Colour c = shade(p.fill, f);
            c.a = p.fill.a;
            // The outline lies inside the shape's edge and doesn't widen it. With width 2, a pixel
            // 1 deep is pure outline, one 2 deep is half and half, and from 2.5 deep on it is pure
            // fill.
            if (p.outlineWidth > 0) c = mix(p.outline, c, clamp01(-d - p.outlineWidth + 0.5f));
            blend(x, y, c, coverage);
        }
    }
}

void Canvas::flat(const Shape& s, const Colour& c) {
    const int x0 = std::max(0, int(std::floor(s.x0))), y0 = std::max(0, int(std::floor(s.y0)));
    const int x1 = std::min(width_ - 1, int(std::ceil(s.x1))), y1 = std::min(height_ - 1, int(std::ceil(s.y1)));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) blend(x, y, c, clamp01(0.5f - s.distance(x + 0.5f, y + 0.5f)));
}

void Canvas::erase(const Shape& s) {
    const int x0 = std::max(0, int(std::floor(s.x0))), y0 = std::max(0, int(std::floor(s.y0)));
    const int x1 = std::min(width_ - 1, int(std::ceil(s.x1))), y1 = std::min(height_ - 1, int(std::ceil(s.y1)));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float keep = 1 - clamp01(0.5f - s.distance(x + 0.5f, y + 0.5f));
            uint8_t* p = &pixels_[(size_t(y) * width_ + x) * 4];
            // Only alpha shrinks; the colour bytes stay behind. Later blending weighs the old
            // colour by that alpha, so it has no effect where the alpha is zero.
            p[3] = uint8_t(std::lround(p[3] * keep));
        }
}

float Canvas::textWidth(const std::string& utf8, float size) {
    std::lock_guard<std::mutex> hold(fontLock());
    std::shared_ptr<vantor::FontFace> face = vantor::Fonts::instance().face("");
    // Without a face the width is 0, which also ends the callers' loops that shrink text until it
    // fits.
    if (!face) return 0;
    float w = 0;
    for (char32_t c : vantor::decodeUtf8(utf8)) w += face->advance(c, size);
    return w;
}

void Canvas::textInk(const std::string& utf8, float size, float& top, float& bottom) {
    top = bottom = 0;
    std::lock_guard<std::mutex> hold(fontLock());
    std::shared_ptr<vantor::FontFace> face = vantor::Fonts::instance().face("");
    if (!face) return;
    // The same baseline that text() uses for y = 0, so the rows found here can be added to the y
    // given there.
    const float baseline = face->ascender(size);
    bool any = false;
    for (char32_t cp : vantor::decodeUtf8(utf8)) {
        const vantor::GlyphBitmap g = face->render(cp, size);
        // A glyph without rows, such as a space, must not stretch the ink range.
        if (g.height <= 0) continue;
        const float gy = std::round(baseline - g.bearingY);
        top = any ? std::min(top, gy) : gy;
        // bottom is one past the last row of the glyph bitmap: a glyph starting at row 3 with 12
        // rows gives top 3 and bottom 15.
        bottom = any ? std::max(bottom, gy + g.height) : gy + g.height;
        any = true;
    }
}

bool Canvas::text(const std::string& utf8, float x, float y, float size, const Colour& c) {
    std::lock_guard<std::mutex> hold(fontLock());
    std::shared_ptr<vantor::FontFace> face = vantor::Fonts::instance().face("");
    if (!face) return false;
    float pen = x;
    const float baseline = y + face->ascender(size);
    for (char32_t cp : vantor::decodeUtf8(utf8)) {
        vantor::GlyphBitmap g = face->render(cp, size);
        // Only the glyph's place is rounded. The pen itself stays fractional, so rounding errors
        // don't add up along a line.
        const int gx = int(std::lround(pen + g.bearingX)), gy = int(std::lround(baseline - g.bearingY));
        for (int row = 0; row < g.height; ++row)
            for (int col = 0; col < g.width; ++col) {
                const int px = gx + col, py = gy + row;
                // Letters may hang over any side of the canvas, and blend needs a valid pixel.
                if (px < 0 || py < 0 || px >= width_ || py >= height_) continue;
                blend(px, py, c, g.coverage[size_t(row) * g.width + col] / 255.f);
            }
        pen += g.advance;
    }
    return true;
}

// Does no bounds check: x and y must be inside the canvas.
Colour Canvas::at(int x, int y) const {
    const uint8_t* p = &pixels_[(size_t(y) * width_ + x) * 4];
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

void Canvas::draw(const Canvas& o, float ox, float oy, float s) {
    const int x0 = std::max(0, int(std::floor(ox))), y0 = std::max(0, int(std::floor(oy)));
    // These ends are exclusive, unlike the inclusive ones in fill, since the scaled canvas has an
    // exact size. The scale must be above zero.
    const int x1 = std::min(width_, int(std::ceil(ox + o.width_ * s)));
    const int y1 = std::min(height_, int(std::ceil(oy + o.height_ * s)));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // The source pixels under this one (a box filter; one sample when enlarging).
            const float sx0 = (x - ox) / s, sy0 = (y - oy) / s;
            const float sx1 = (x + 1 - ox) / s, sy1 = (y + 1 - oy) / s;
            int ix0 = std::max(0, int(std::floor(sx0))), iy0 = std::max(0, int(std::floor(sy0)));
            // At least one source column is taken. At scale 0.5, target column 3 averages source
            // columns 6 and 7; at scale 2, target column 1 covers 0.5 to 1 and reads column 0.
            int ix1 = std::min(o.width_, std::max(ix0 + 1, int(std::ceil(sx1))));
            int iy1 = std::min(o.height_, std::max(iy0 + 1, int(std::ceil(sy1))));
            if (ix0 >= o.width_ || iy0 >= o.height_) continue;
            float r = 0, g = 0, b = 0, a = 0;
            int n = 0;
            for (int sy = iy0; sy < iy1; ++sy)
                for (int sx = ix0; sx < ix1; ++sx) {
                    const uint8_t* p = &o.pixels_[(size_t(sy) * o.width_ + sx) * 4];
                    const float pa = p[3] / 255.f;
                    // Colours are summed weighted by alpha, so the hidden colour of a clear pixel
                    // can't bleed into the edges.
                    r += p[0] / 255.f * pa;
                    g += p[1] / 255.f * pa;
                    b += p[2] / 255.f * pa;
                    a += pa;
                    ++n;
                }
            if (n == 0 || a <= 0) continue;
            // Dividing by a undoes the weights, while the alpha is averaged over all n pixels: one
            // opaque red and three clear ones give pure red at alpha 0.25.
            blend(x, y, {r / a, g / a, b / a, a / n}, 1.f);
        }
}

void Canvas::applyMask(const Canvas& mask) {
    // Pixels are paired by their place in the buffer, so both canvases need the same width for the
    // mask to line up; the smaller size keeps the loop inside both buffers.
    const size_t n = std::min(pixels_.size(), mask.pixels_.size());
    for (size_t i = 0; i < n; i += 4) {
        const float ma = mask.pixels_[i + 3] / 255.f;
        // The mask as the texture draws it: its colour (straight) and alpha.
        for (int k = 0; k < 4; ++k) {
            const float m = k < 3 ? mask.pixels_[i + k] / 255.f * ma : ma;
            // Colour and alpha are reduced separately. Opaque white clears all four bytes, white
            // at half alpha halves them, and opaque black clears alpha alone.
            pixels_[i + k] = uint8_t(std::lround(pixels_[i + k] * (1 - m)));
        }
        // Drops the colour left in a pixel that has become fully clear.
        if (pixels_[i + 3] == 0) pixels_[i] = pixels_[i + 1] = pixels_[i + 2] = 0;
    }
}

std::vector<uint8_t> Canvas::png() const {
    // Every row with the "sub" filter: flat areas and empty space pack well.
    std::vector<uint8_t> raw;
    raw.reserve((size_t(width_) * 4 + 1) * height_);
    for (int y = 0; y < height_; ++y) {
        // The filter byte that starts each row; 1 stands for "sub".
        raw.push_back(1);
        const uint8_t* row = &pixels_[size_t(y) * width_ * 4];
        // Stores the difference to the same channel one pixel to the left, and the first pixel as
        // it is. The byte wraps, so 10 after 250 is stored as 16 and a reader adds it back modulo
        // 256.
        for (int i = 0; i < width_ * 4; ++i) raw.push_back(uint8_t(row[i] - (i >= 4 ? row[i - 4] : 0)));
    }
    // The worst-case size is reserved first; compress2 then sets packedSize to the real one, and
    // the buffer is cut to it.
    uLongf packedSize = compressBound(raw.size());
    std::vector<uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, raw.data(), raw.size(), 6);
    packed.resize(packedSize);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    auto be32 = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
    };
    auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        be32(uint32_t(data.size()));
        // The checksum covers the type and the data but not the length, so the start is taken
        // after the length is written.
        const size_t start = out.size();
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), data.begin(), data.end());
        be32(uint32_t(crc32(0, &out[start], uInt(out.size() - start))));
    };
    std::vector<uint8_t> ihdr;
    for (uint32_t v : {uint32_t(width_), uint32_t(height_)})
        for (int s = 24; s >= 0; s -= 8) ihdr.push_back(uint8_t(v >> s));
    // Eight bits a channel, colour type 6 (RGB with alpha), then the standard compression and
    // filter methods and no interlacing.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    chunk("IHDR", ihdr);
    chunk("IDAT", packed);
    chunk("IEND", {});
    return out;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // An error here isn't checked at once: if the folder is missing, opening the temporary file
    // fails and the function returns false below.
    fs::create_directories(fs::path(path).parent_path(), ec);
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::vector<uint8_t> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // An unchanged file isn't touched, so its time stamp stays. The block around the
            // reader closes it before the rename.
            if (old == bytes) return true;
        }
    }
    // The bytes go to a neighbouring file that then takes the real name, so a failed write doesn't
    // leave the target half written.
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // This also catches a failed open, since the stream is then already in its error state.
        if (!out.flush()) return false;
    }
    fs::rename(tmp, path, ec);
    return !ec;
}

bool writeFile(const std::string& path, const std::string& text) {
    return writeFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace artset
