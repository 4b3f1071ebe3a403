/*
 * Renders glyphs on first request, packs them into CPU pixel pages and turns laid-out text into
 * textured quads. Each lookup goes through glyph(), which answers from its cache or has the face
 * render a bitmap, reserves a cell with place(), copies the coverage in and marks the page dirty.
 * quads() uses the same path, so it can itself add glyphs and pages. pageTexture() uploads a dirty
 * page when asked, so ask for it after the quads that draw from that page.
 */
#include "text/GlyphAtlas.h"

#include <algorithm>

#include "base/Log.h"
#include "image/Texture2D.h"
#include "text/Utf8.h"

namespace vantor {

GlyphAtlas::GlyphAtlas(std::shared_ptr<FontFace> face, float fontSize, GlyphStyle style, Format format, int pageSize)
    : face_(std::move(face)), size_(fontSize), style_(style), format_(format), pageSize_(std::max(pageSize, 16)) {}

GlyphAtlas::~GlyphAtlas() {
    for (Page& p : pages_)
        if (p.texture) p.texture->release();
}

// Fills rows from left to right on the last page only; earlier pages are not searched again for
// gaps.
bool GlyphAtlas::place(int w, int h, int& page, int& x, int& y) {
    // One empty pixel is kept on each side, so a 16 pixel page takes at most a 14 x 14 glyph.
    if (w + 2 > pageSize_ || h + 2 > pageSize_) return false;
    const size_t bpp = format_ == Format::RGBA ? 4 : 1;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The second attempt opens a new page, where the size check above already ensures a fit.
        if (pages_.empty() || attempt == 1) {
            Page p;
            p.pixels.assign(size_t(pageSize_) * size_t(pageSize_) * bpp, 0);
            pages_.push_back(std::move(p));
        }
        Page& p = pages_.back();
        // On a 16 pixel page a 7 wide glyph goes to x = 1 and moves the pen to 9; a second one
        // would need 9 + 7 + 1 = 17, so it starts a new row below the tallest glyph of this one.
        if (p.penX + w + 1 > pageSize_) {  // next row
            p.penX = 1;
            p.penY += p.rowHeight + 1;
            p.rowHeight = 0;
        }
        if (p.penY + h + 1 <= pageSize_) {
            page = int(pages_.size() - 1);
            x = p.penX;
            y = p.penY;
            p.penX += w + 1;
            p.rowHeight = std::max(p.rowHeight, h);
            return true;
        }
    }
    return false;
}

const AtlasGlyph* GlyphAtlas::glyph(char32_t cp) {
    if (!face_) return nullptr;
    auto it = glyphs_.find(cp);
    if (it != glyphs_.end()) return &it->second;
    GlyphBitmap bm = face_->render(cp, size_, style_.outlineWidth, style_.blurRadius);
    AtlasGlyph g;
    g.advance = bm.advance;
    g.bearingX = bm.bearingX;
    g.bearingY = bm.bearingY;
    int page = -1, x = 0, y = 0;
    if (bm.width > 0 && bm.height > 0) {
        if (place(bm.width, bm.height, page, x, y)) {
            Page& p = pages_[size_t(page)];
            const size_t bpp = format_ == Format::RGBA ? 4 : 1;
            for (int row = 0; row < bm.height; ++row)
                for (int col = 0; col < bm.width; ++col) {
                    unsigned char v = bm.coverage[size_t(row * bm.width + col)];
                    size_t at = (size_t(y + row) * size_t(pageSize_) + size_t(x + col)) * bpp;
                    for (size_t c = 0; c < bpp; ++c) p.pixels[at + c] = v;
                }
            p.dirty = true;
            g.page = page;
            g.source = Rect(float(x), float(y), float(bm.width), float(bm.height));
        } else {
            log("GlyphAtlas: glyph U+%04X does not fit a %d page", unsigned(cp), pageSize_);
        }
    }
    // Blank and oversized glyphs are cached too, with page -1, so they are not rendered or logged
    // again. An unordered_map keeps its elements in place when it grows, so pointers returned
    // earlier stay valid.
    return &glyphs_.emplace(cp, g).first->second;
}

void GlyphAtlas::prepare(const std::string& utf8) {
    for (char32_t cp : decodeUtf8(utf8)) glyph(cp);
}

std::vector<GlyphQuad> GlyphAtlas::quads(const TextLayout& layout) {
    std::vector<GlyphQuad> out;
    for (size_t i = 0; i < layout.letters.size(); ++i) {
        const LetterLayout& letter = layout.letters[i];
        if (letter.clipped) continue;
        const AtlasGlyph* g = glyph(letter.codepoint);
        if (!g || g->page < 0) continue;
        const float baseline = layout.lines[letter.line].baseline;
        const float top = baseline + g->bearingY;
        GlyphQuad q;
        q.letter = i;
        q.page = g->page;
        // Content space has y up, so the rect starts at the bottom edge: baseline 20, bearingY 12
        // and height 15 give top 32 and y = 17.
        q.dest = Rect(letter.rect.origin.x + g->bearingX, top - g->source.size.height, g->source.size.width,
                      g->source.size.height);
        q.source = g->source;
        out.push_back(q);
    }
    return out;
}

Texture2D* GlyphAtlas::pageTexture(size_t page) {
    if (page >= pages_.size()) return nullptr;
    Page& p = pages_[page];
    if (!p.dirty) return p.texture;
    p.dirty = false;
    if (!p.texture) {
        p.texture = new Texture2D();
        p.texture->initWithData(p.pixels.data(), pageSize_, pageSize_,
                                format_ == Format::RGBA ? Texture2D::PixelFormat::RGBA8888 : Texture2D::PixelFormat::A8,
                                true);
        return p.texture;
    }
    // A page that gains glyphs keeps its GL texture: labels drawn earlier in the frame
    // (a label may be given new text while the scene is being drawn) have queued its name,
    // and their glyphs stay where they were, so they draw the updated page correctly. A
    // texture made anew would leave them a deleted name, drawn as solid boxes.
    p.texture->updateData(p.pixels.data());
    return p.texture;
}

} // namespace vantor
