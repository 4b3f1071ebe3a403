// Glyph bitmaps of one face at one size and style, packed into atlas pages that the
// renderer draws letters from.
//
// Styles: plain (the fill), outline (the glyph grown by the outline width; drawn in
// the outline colour under the fill) and blurred (for soft shadows; drawn in the
// shadow colour at the shadow offset, under everything). A label with outline and
// shadow uses three atlases: shadow, outline, fill, drawn in that order.
//
// Pages are pageSize x pageSize, in the atlas format: Alpha (1 byte of coverage per
// pixel) or RGBA (white, premultiplied: every channel = coverage). Glyphs are packed
// in rows with one empty pixel around each; a full page starts the next one. A page's
// texture is made on demand; glyphs added later are uploaded into the same texture, whose
// name never changes (glyphs never move, so a label queued with it stays right).
//
// Placement: a glyph's quad in content space is x = pen + bearingX, top = baseline +
// bearingY, size = the bitmap's width and height; pixel source rect is `source` in its
// page (origin top-left, y down).
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "math/Math.h"
#include "text/FontFace.h"
#include "text/TextLayout.h"

namespace vantor {

class Texture2D;

struct GlyphStyle {
    float outlineWidth = 0.f;
    float blurRadius = 0.f;
};

struct AtlasGlyph {
    int page = -1;         // -1: nothing to draw (whitespace, missing glyph)
    Rect source;           // pixels in the page, origin top-left
    float bearingX = 0.f;
    float bearingY = 0.f;
    float advance = 0.f;
};

/// One letter's quad for drawing.
struct GlyphQuad {
    size_t letter = 0;   // index into TextLayout::letters
    int page = 0;
    Rect dest;           // content space, origin bottom-left, y up
    Rect source;         // pixels in the page, origin top-left
};

class GlyphAtlas {
public:
    enum class Format { Alpha, RGBA };

    GlyphAtlas(std::shared_ptr<FontFace> face, float fontSize, GlyphStyle style = {}, Format format = Format::Alpha,
               int pageSize = 512);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    /// The glyph of a code point, rendered and packed on first use. Null without a face.
    const AtlasGlyph* glyph(char32_t codepoint);
    /// Renders every letter of a text ahead of drawing.
    void prepare(const std::string& utf8);

    /// The quads that draw a laid-out text (clipped letters and blanks left out).
    std::vector<GlyphQuad> quads(const TextLayout& layout);

    float fontSize() const { return size_; }
    const GlyphStyle& style() const { return style_; }
    Format format() const { return format_; }
    int pageSize() const { return pageSize_; }
    size_t pageCount() const { return pages_.size(); }
    const std::vector<unsigned char>& pagePixels(size_t page) const { return pages_[page].pixels; }
    /// The page as a texture (updated in place after new glyphs); the atlas holds it.
    Texture2D* pageTexture(size_t page);

private:
    struct Page {
        std::vector<unsigned char> pixels;
        int penX = 1, penY = 1, rowHeight = 0;
        bool dirty = true;
        Texture2D* texture = nullptr;
    };
    bool place(int w, int h, int& page, int& x, int& y);

    std::shared_ptr<FontFace> face_;
    float size_;
    GlyphStyle style_;
    Format format_;
    int pageSize_;
    std::vector<Page> pages_;
    std::unordered_map<char32_t, AtlasGlyph> glyphs_;
};

} // namespace vantor
