/*
 * Measures and rasterises glyphs of one scalable FreeType face. open() yields a shared FontFace;
 * metrics() wraps it in an object that caches advances, while render() builds a coverage bitmap,
 * optionally stroked and then blurred. All users of a face share its FreeType size and its single
 * glyph slot, so advance() and render() set the size before loading a glyph, and each load
 * overwrites the previous one.
 */
#include "text/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace vantor {

namespace {

FT_Library library() {
    // Initialised once, on first use. A failure is kept as null, and open() then returns null
    // every time.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

FT_Face asFace(void* f) { return static_cast<FT_Face>(f); }

// Metrics of one face at one size; advances cached per code point.
class FaceMetrics : public FontMetrics {
public:
    // face_ is declared first and therefore initialised first. The other initialisers read the
    // member because the parameter has already been moved from.
    FaceMetrics(std::shared_ptr<FontFace> face, float size)
        : face_(std::move(face)), size_(size), lineHeight_(face_->lineHeight(size)), ascender_(face_->ascender(size)) {}
    float fontSize() const override { return size_; }
    float advance(char32_t cp) const override {
        if (cp == U'\n') return 0.f;
        auto it = advances_.find(cp);
        if (it != advances_.end()) return it->second;
        float a = face_->advance(cp, size_);
        advances_.emplace(cp, a);
        return a;
    }
    float lineHeight() const override { return lineHeight_; }
    float ascender() const override { return ascender_; }

private:
    std::shared_ptr<FontFace> face_;
    float size_;
    float lineHeight_;
    float ascender_;
    // Mutable so that the const advance() can fill it.
    mutable std::unordered_map<char32_t, float> advances_;
};

bool isBlank(char32_t cp) { return cp == U' ' || cp == U'\t' || cp == U'\n' || cp == 0x3000 || cp == U'\r'; }

// Box blur, horizontal then vertical, over a bitmap already padded by the radius.
void boxBlur(std::vector<unsigned char>& px, int w, int h, int r) {
    if (r <= 0 || w <= 0 || h <= 0) return;
    // The horizontal pass needs its own output, since later pixels in a row still read the
    // unblurred neighbours.
    std::vector<unsigned char> tmp(px.size());
    // The divisor stays the full span even at the borders, so pixels outside count as 0. With r =
    // 1, a lone 255 becomes 85 across three columns, then 28 over a 3x3 block.
    const int span = 2 * r + 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sum = 0;
            for (int k = -r; k <= r; ++k) {
                int xx = x + k;
                if (xx >= 0 && xx < w) sum += px[size_t(y * w + xx)];
            }
            tmp[size_t(y * w + x)] = (unsigned char)(sum / span);
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sum = 0;
            for (int k = -r; k <= r; ++k) {
                int yy = y + k;
                if (yy >= 0 && yy < h) sum += tmp[size_t(yy * w + x)];
            }
            px[size_t(y * w + x)] = (unsigned char)(sum / span);
        }
}

} // namespace

std::shared_ptr<FontFace> FontFace::open(const std::string& file, int faceIndex) {
    FT_Library lib = library();
    if (!lib || file.empty()) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, file.c_str(), faceIndex, &face) != 0 || !face) return nullptr;
    // Bitmap-only faces are refused: lineHeight() and ascender() divide by units_per_EM, which
    // only scalable faces define.
    if (!FT_IS_SCALABLE(face)) {
        FT_Done_Face(face);
        return nullptr;
    }
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    // The constructor is private, which rules out make_shared; shared ownership is required by
    // shared_from_this() in metrics().
    std::shared_ptr<FontFace> f(new FontFace());
    f->face_ = face;
    f->file_ = file;
    f->faceIndex_ = faceIndex;
    f->family_ = face->family_name ? face->family_name : "";
    return f;
}

FontFace::~FontFace() {
    if (face_) FT_Done_Face(asFace(face_));
}

// Index 0 is FreeType's answer for a code point the face does not map.
bool FontFace::hasGlyph(char32_t cp) const { return FT_Get_Char_Index(asFace(face_), FT_ULong(cp)) != 0; }

bool FontFace::setSize(float size) {
    if (size == currentSize_) return true;
    // FreeType takes sizes in 1/64 point, and at 72 dpi a point is a pixel: 24.5 becomes 1568. The
    // width of 0 means the same as the height.
    if (FT_Set_Char_Size(asFace(face_), 0, FT_F26Dot6(std::lround(size * 64.f)), 72, 72) != 0) return false;
    currentSize_ = size;
    return true;
}

std::shared_ptr<const FontMetrics> FontFace::metrics(float size) {
    return std::make_shared<FaceMetrics>(shared_from_this(), size);
}

float FontFace::advance(char32_t cp, float size) {
    FT_Face face = asFace(face_);
    if (cp == U'\n' || size <= 0.f || !setSize(size)) return 0.f;
    FT_UInt index = FT_Get_Char_Index(face, FT_ULong(cp));
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return 0.f;
    // linearHoriAdvance is 16.16 fixed point, so 819200 is 12.5 pixels.
    return float(face->glyph->linearHoriAdvance) / 65536.f;
}

float FontFace::lineHeight(float size) const {
    FT_Face face = asFace(face_);
    // Scaled straight from font units, leaving the face's current size alone: a height of 1448 at
    // 1000 units per em gives 28.96 for size 20.
    return float(face->height) * size / float(face->units_per_EM);
}

float FontFace::ascender(float size) const {
    FT_Face face = asFace(face_);
    return float(face->ascender) * size / float(face->units_per_EM);
}

GlyphBitmap FontFace::render(char32_t cp, float size, float outlineWidth, float blurRadius) {
    GlyphBitmap out;
    FT_Face face = asFace(face_);
    if (size <= 0.f || !setSize(size)) return out;
    // Must come before the load below, because advance() loads the glyph unhinted into the same
    // slot.
    out.advance = advance(cp, size);
    if (isBlank(cp)) return out;
    FT_UInt index = FT_Get_Char_Index(face, FT_ULong(cp));
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) return out;
    FT_Glyph glyph = nullptr;
    // Copies the glyph out of the slot; from here on it is ours and must be released on every
    // path.
    if (FT_Get_Glyph(face->glyph, &glyph) != 0) return out;
    if (outlineWidth > 0.f && glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Stroker stroker = nullptr;
        if (FT_Stroker_New(library(), &stroker) == 0) {
            FT_Stroker_Set(stroker, FT_Fixed(std::lround(outlineWidth * 64.f)), FT_STROKER_LINECAP_ROUND,
                           FT_STROKER_LINEJOIN_ROUND, 0);
            // Keeps only the outer border, which encloses the original shape, and frees the old
            // glyph. If stroking fails, the plain glyph is rendered instead.
            FT_Glyph_StrokeBorder(&glyph, stroker, 0, 1);
            FT_Stroker_Done(stroker);
        }
    }
    // On success this replaces the outline with a bitmap glyph and frees the outline; on failure
    // the outline is still ours to release.
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
        FT_Done_Glyph(glyph);
        return out;
    }
    auto* bg = reinterpret_cast<FT_BitmapGlyph>(glyph);
    const FT_Bitmap& bm = bg->bitmap;
    // The blur spreads this far on each side, so the bitmap grows and its origin shifts to match.
    // A radius of 2.5 pads by 3, turning a 10x12 glyph into 16x18.
    const int pad = blurRadius > 0.f ? int(std::ceil(blurRadius)) : 0;
    out.width = int(bm.width) + 2 * pad;
    out.height = int(bm.rows) + 2 * pad;
    out.bearingX = float(bg->left - pad);
    out.bearingY = float(bg->top + pad);
    out.coverage.assign(size_t(out.width) * size_t(out.height), 0);
    if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
        for (unsigned y = 0; y < bm.rows; ++y) {
            // Rows are pitch bytes apart, which can be more than the width.
            const unsigned char* row = bm.buffer + long(y) * bm.pitch;
            std::copy(row, row + bm.width, out.coverage.begin() + long((int(y) + pad) * out.width + pad));
        }
    }
    // Only after the copy, as bm points into the glyph's memory.
    FT_Done_Glyph(glyph);
    if (pad > 0) boxBlur(out.coverage, out.width, out.height, pad);
    if (out.width == 0 || out.height == 0) {
        out.width = out.height = 0;
        out.coverage.clear();
    }
    return out;
}

} // namespace vantor
