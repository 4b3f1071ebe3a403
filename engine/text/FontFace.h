// One font face loaded with FreeType: metrics at any size and glyph bitmaps, plain,
// outlined or blurred. Faces come from Fonts (which resolves names through
// fontconfig); a face is shared by every label that uses it.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "text/FontMetrics.h"

namespace vantor {

/// A rendered glyph: an 8-bit coverage bitmap, top row first, placed relative to the
/// pen on the baseline (bearingY is the distance from the baseline up to the top row).
struct GlyphBitmap {
    int width = 0, height = 0;
    float bearingX = 0.f, bearingY = 0.f, advance = 0.f;
    std::vector<unsigned char> coverage;
};

class FontFace : public std::enable_shared_from_this<FontFace> {
public:
    /// Opens face faceIndex of a font file. Null when FreeType cannot read it.
    static std::shared_ptr<FontFace> open(const std::string& file, int faceIndex = 0);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const std::string& file() const { return file_; }
    int faceIndex() const { return faceIndex_; }
    const std::string& familyName() const { return family_; }
    /// True when the face maps the code point to a glyph of its own.
    bool hasGlyph(char32_t codepoint) const;

    /// Metrics at a size (they keep the face alive; advances cached in them).
    std::shared_ptr<const FontMetrics> metrics(float size);

    /// Renders a glyph at a size. outlineWidth > 0 gives the glyph grown by that many
    /// units on every side (the outline pass, drawn under the fill); blurRadius > 0 box-
    /// blurs the result (shadows). Whitespace gives an empty bitmap with its advance.
    GlyphBitmap render(char32_t codepoint, float size, float outlineWidth = 0.f, float blurRadius = 0.f);

    /// Advance at a size, unhinted (layout works in fractional units).
    float advance(char32_t codepoint, float size);
    float lineHeight(float size) const;
    float ascender(float size) const;

private:
    FontFace() = default;
    bool setSize(float size);

    void* face_ = nullptr;  // FT_Face
    std::string file_;
    int faceIndex_ = 0;
    std::string family_;
    float currentSize_ = -1.f;
};

} // namespace vantor
