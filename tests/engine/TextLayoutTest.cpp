/*
 * Lays out short texts and checks the lines, letter rects, baselines and hit tests that come back,
 * first with fake metrics whose results can be worked out by hand, then with a real Japanese font.
 * Rects have y pointing up, so the first line of a text has the highest y and the last one ends at
 * the bottom. The atlas test takes a finished layout further, to glyph quads and page pixels. The
 * Fonts singleton is shared by the tests, so those that use it reset it first.
 */
#include <gtest/gtest.h>

#include "base/Log.h"
#include "image/Texture2D.h"
#include "text/Fonts.h"
#include "text/GlyphAtlas.h"
#include "text/TextLayout.h"
#include "text/Utf8.h"

using namespace vantor;

// Fake metrics at size 10: ASCII advance 5, other letters 10, line height 12.
namespace {

// One row of the layout table. lines and lineRects run in parallel: the loop counts by lines and
// reads lineRects at the same index, so both need the same length.
struct LayoutCase {
    const char* name;
    std::string text;
    TextLayoutOptions options;
    Size content;
    std::vector<std::string> lines;  // the letters of each line, "\n" included
    std::vector<Rect> lineRects;
};

std::string lineText(const std::string& text, const TextLayout& layout, size_t n) {
    std::vector<char32_t> cps = decodeUtf8(text);
    std::string out;
    for (size_t k = 0; k < layout.lines[n].letterCount; ++k) out += encodeUtf8(cps[layout.lines[n].firstLetter + k]);
    return out;
}

// A zero leaves that direction open: with width 0 nothing wraps and the content is as wide as its
// widest line, with height 0 it is as high as its lines. A width above zero is both the wrapping
// limit and the content width.
TextLayoutOptions box(float w, float h, TextHAlignment ha = TextHAlignment::Left,
                      TextVAlignment va = TextVAlignment::Top) {
    TextLayoutOptions o;
    o.width = w;
    o.height = h;
    o.hAlign = ha;
    o.vAlign = va;
    return o;
}

// Wraps like a box of this width, but the content then shrinks to the widest line: at 25, two
// letters of 10 fit, so the content is 20 wide and not 25.
TextLayoutOptions maxWidth(float w) {
    TextLayoutOptions o;
    o.maxLineWidth = w;
    return o;
}

} // namespace

TEST(TextLayout, FakeMetricsAlignmentWrappingAndLineBreaks) {
    const FakeFontMetrics m(10.f);
    using H = TextHAlignment;
    using V = TextVAlignment;
    // Centring splits the free width: "ab" is 10 wide in 20, so x is 5. A space that ends a
    // wrapped line is left out of its width: "abc " counts as 15, and in a box of 25 it starts at
    // (25 - 15) / 2 = 5. Vertical alignment works the same way: a line of 12 in a box of 36 has y
    // 24 at the top, 12 in the centre and 0 at the bottom. The yen sign is not ASCII, so "a¥nb"
    // measures 5 + 10 + 5 + 5 = 25.
    const LayoutCase cases[] = {
        {"one line, as wide as its text", "abc", {}, {15, 12}, {"abc"}, {{0, 0, 15, 12}}},
        {"newline, left", "ab\ncdef", {}, {20, 24}, {"ab\n", "cdef"}, {{0, 12, 10, 12}, {0, 0, 20, 12}}},
        {"newline, centred", "ab\ncdef", box(0, 0, H::Center), {20, 24}, {"ab\n", "cdef"},
         {{5, 12, 10, 12}, {0, 0, 20, 12}}},
        {"newline, right", "ab\ncdef", box(0, 0, H::Right), {20, 24}, {"ab\n", "cdef"},
         {{10, 12, 10, 12}, {0, 0, 20, 12}}},
        {"trailing newline ends with an empty line", "a\n", {}, {5, 24}, {"a\n", ""}, {{0, 12, 5, 12}, {0, 0, 0, 12}}},
        {"Japanese wraps between any letters", "あいうえお", box(25, 0), {25, 36}, {"あい", "うえ", "お"},
         {{0, 24, 20, 12}, {0, 12, 20, 12}, {0, 0, 10, 12}}},
        {"ASCII wraps after spaces; the space does not count", "abc def", box(25, 0, H::Center), {25, 24},
         {"abc ", "def"}, {{5, 12, 15, 12}, {5, 0, 15, 12}}},
        {"a word longer than the line breaks inside", "abcdefghij", box(20, 0), {20, 36},
         {"abcd", "efgh", "ij"}, {{0, 24, 20, 12}, {0, 12, 20, 12}, {0, 0, 10, 12}}},
        {"the rest of a long word breaks again", "a bcdefghi", box(20, 0), {20, 36},
         {"a ", "bcde", "fghi"}, {{0, 24, 5, 12}, {0, 12, 20, 12}, {0, 0, 20, 12}}},
        {"ASCII next to Japanese may break", "abあい", box(25, 0), {25, 24}, {"abあ", "い"},
         {{0, 12, 20, 12}, {0, 0, 10, 12}}},
        {"max line width: as wide as the widest line", "あいうえお", maxWidth(25), {20, 36},
         {"あい", "うえ", "お"}, {{0, 24, 20, 12}, {0, 12, 20, 12}, {0, 0, 10, 12}}},
        {"wrapping and newline together", "あいう\nえ", box(20, 0, H::Right), {20, 36}, {"あい", "う\n", "え"},
         {{0, 24, 20, 12}, {10, 12, 10, 12}, {10, 0, 10, 12}}},
        {"box height, top", "ab", box(40, 36), {40, 36}, {"ab"}, {{0, 24, 10, 12}}},
        {"box height, centred", "ab", box(40, 36, H::Center, V::Center), {40, 36}, {"ab"}, {{15, 12, 10, 12}}},
        {"box height, bottom", "ab\nc", box(40, 36, H::Left, V::Bottom), {40, 36}, {"ab\n", "c"},
         {{0, 12, 10, 12}, {0, 0, 5, 12}}},
        {"server line marks stay letters", "a¥nb", {}, {25, 12}, {"a¥nb"}, {{0, 0, 25, 12}}},
        {"empty text", "", {}, {0, 0}, {}, {}},
        {"empty text in a box", "", box(30, 0), {30, 0}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextLayout layout = layoutText(c.text, m, c.options);
        EXPECT_EQ(layout.contentSize, c.content) << layout.contentSize.width << "x" << layout.contentSize.height;
        // A wrong number of lines must stop the test here, because the loop below indexes
        // layout.lines by the expected count.
        ASSERT_EQ(layout.lines.size(), c.lines.size());
        for (size_t n = 0; n < c.lines.size(); ++n) {
            EXPECT_EQ(lineText(c.text, layout, n), c.lines[n]) << "line " << n;
            EXPECT_EQ(layout.lines[n].rect, c.lineRects[n]) << "line " << n << " at " << layout.lines[n].rect.origin.x
                                                            << "," << layout.lines[n].rect.origin.y << " width "
                                                            << layout.lines[n].rect.size.width;
            // The baseline lies one ascender, 10 at this size, below the top of the line. A line
            // at y 12 with height 12 has its top at 24 and its baseline at 14.
            EXPECT_FLOAT_EQ(layout.lines[n].baseline, c.lineRects[n].getMaxY() - 10.f);
        }
        // Spaces and newlines get a letter entry too, even where they add no width, so an index
        // into letters is also an index into the decoded text.
        EXPECT_EQ(layout.letters.size(), decodeUtf8(c.text).size());
    }
}

// The same two lines are laid out with different line heights. The height changes the distance
// between the lines and the height of their rects, while the widths stay as they were.
TEST(TextLayout, AGivenLineHeightSpacesTheLinesAndKeepsTheirGlyphsCentred) {
    // Fake size 10: the font's own line height 12, ascender 10.
    const FakeFontMetrics m(10.f);
    // Half of the difference to the font's height goes above the glyphs: for 8 the baseline is 10
    // - (12 - 8) / 2 = 8 below the top, for 16 it is 10 + (16 - 12) / 2 = 12. In the box of 36 the
    // two lines of 8 make a block of 16, which starts at (36 - 16) / 2 = 10, so the lines lie at
    // 18 and 10.
    const struct {
        const char* name;
        float lineHeight;
        TextLayoutOptions options;
        Size content;
        std::vector<Rect> lineRects;
        float baselineBelowTop;  // the font's ascender, less half of what the line gives up
    } cases[] = {
        {"0 keeps the font's", 0, {}, {20, 24}, {{0, 12, 10, 12}, {0, 0, 20, 12}}, 10},
        {"closer lines", 8, {}, {20, 16}, {{0, 8, 10, 8}, {0, 0, 20, 8}}, 8},
        {"wider lines", 16, {}, {20, 32}, {{0, 16, 10, 16}, {0, 0, 20, 16}}, 12},
        {"a box centres the shorter block", 8, box(20, 36, TextHAlignment::Left, TextVAlignment::Center), {20, 36},
         {{0, 18, 10, 8}, {0, 10, 20, 8}}, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextLayoutOptions options = c.options;
        // The line height has its own column, so it is set on a copy of the options and the box
        // cases need not repeat it.
        options.lineHeight = c.lineHeight;
        TextLayout layout = layoutText("ab\ncdef", m, options);
        EXPECT_EQ(layout.contentSize, c.content) << layout.contentSize.width << "x" << layout.contentSize.height;
        ASSERT_EQ(layout.lines.size(), 2u);
        for (size_t n = 0; n < 2; ++n) {
            EXPECT_EQ(layout.lines[n].rect, c.lineRects[n]) << "line " << n;
            EXPECT_FLOAT_EQ(layout.lines[n].baseline, c.lineRects[n].getMaxY() - c.baselineBelowTop) << "line " << n;
        }
        // "ab" and the newline take indexes 0 to 2, so letter 3 is the "c" that opens the second
        // line. Its rect has the height of the line as given, not the font's 12.
        EXPECT_EQ(layout.letters[3].rect, Rect(0, c.lineRects[1].origin.y, 5, c.lineRects[1].size.height));
    }
}

// Follows single letters through a centred layout, then through one that is cut by its box, and
// ends with scaling and the decoder's handling of bad bytes.
TEST(TextLayout, PerLetterRectsClippingAndHitTests) {
    const FakeFontMetrics m(10.f);
    // "aあ\nb" centred in 30 wide: line 0 "aあ\n" (15) at x 7.5, line 1 "b" (5) at x 12.5.
    TextLayout layout = layoutText("aあ\nb", m, box(30, 0, TextHAlignment::Center));
    ASSERT_EQ(layout.letters.size(), 4u);
    // The newline keeps a rect of width 0 at the end of its line, x 7.5 + 15 = 22.5, so it has a
    // position without taking room. The "b" is centred on its own: (30 - 5) / 2 = 12.5.
    const Rect expected[] = {{7.5f, 12, 5, 12}, {12.5f, 12, 10, 12}, {22.5f, 12, 0, 12}, {12.5f, 0, 5, 12}};
    const size_t lines[] = {0, 0, 0, 1};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(layout.letters[i].rect, expected[i]);
        EXPECT_EQ(layout.letters[i].line, lines[i]);
        EXPECT_FALSE(layout.letters[i].clipped);
    }
    EXPECT_EQ(layout.letters[1].codepoint, U'あ');
    // The point lies in x 12.5 to 22.5 and y 12 to 24, which is letter 1. The next one is in the
    // lower line, and the last is left of the centred text, where no letter answers and the result
    // is -1.
    EXPECT_EQ(layout.letterAt(Vec2(15, 18)), 1);
    EXPECT_EQ(layout.letterAt(Vec2(13, 5)), 3);
    EXPECT_EQ(layout.letterAt(Vec2(1, 1)), -1);

    // A box too low for the text cuts the lines that do not fit.
    TextLayout cut = layoutText("あいうえお", m, box(20, 24));
    // Three lines need 36 but the box has 24, so the last line hangs below it at y -12 to 0. It
    // stays in the layout and is only marked as clipped, as are its letters, while the content
    // size stays that of the box.
    ASSERT_EQ(cut.lines.size(), 3u);
    EXPECT_EQ(cut.contentSize, Size(20, 24));
    EXPECT_FALSE(cut.lines[1].clipped);
    EXPECT_TRUE(cut.lines[2].clipped);
    EXPECT_TRUE(cut.letters[4].clipped);
    EXPECT_FALSE(cut.letters[3].clipped);
    // This point is inside the third line's rect, but clipped letters cannot be hit.
    EXPECT_EQ(cut.letterAt(Vec2(5, -6)), -1);

    // Sizes the game uses, fractional ones included, scale the fake metrics linearly.
    for (float size : {15.f, 27.3f, 29.9f, 76.f}) {
        SCOPED_TRACE(size);
        TextLayout l = layoutText("Aあ", FakeFontMetrics(size));
        // Half an em for the "A" and a whole one for "あ" make 1.5 em; the line height is 1.2 em.
        EXPECT_FLOAT_EQ(l.contentSize.width, size * 1.5f);
        EXPECT_FLOAT_EQ(l.contentSize.height, size * 1.2f);
    }

    // Malformed UTF-8 becomes replacement letters, one per bad byte.
    std::vector<char32_t> bad = decodeUtf8(std::string("a\xE3\x81") + "b\xFF");
    // E3 81 begins a three-byte letter that the "b" interrupts. Both bytes are replaced one by one
    // and the "b" survives, and FF can never start a letter. The literal above is split in two
    // because \x81b would be read as a single hex escape.
    EXPECT_EQ(bad, (std::vector<char32_t>{U'a', 0xFFFD, 0xFFFD, U'b', 0xFFFD}));
}

// The switch sits in the Fonts singleton, so code that asks it for metrics gets the fake ones
// without being told.
TEST(TextLayout, FakeModeSwitchGivesDeterministicMetrics) {
    Fonts::instance().reset();
    Fonts::instance().setFakeMetrics(true);
    // The font name plays no part in the expected numbers; they follow from size 20 alone: 0.5, 1,
    // 1.2 and 1 times the size.
    auto m = Fonts::instance().metrics("Helvetica", 20.f);
    EXPECT_FLOAT_EQ(m->advance(U'x'), 10.f);
    EXPECT_FLOAT_EQ(m->advance(U'字'), 20.f);
    EXPECT_FLOAT_EQ(m->lineHeight(), 24.f);
    EXPECT_FLOAT_EQ(m->ascender(), 20.f);
    // Without this reset the fake mode would stay on for later tests that expect a real font.
    Fonts::instance().reset();
    EXPECT_FALSE(Fonts::instance().fakeMetrics());
}

// Needs a CJK font on the machine. Sizes and shapes depend on the installed font, so most checks
// here are ranges and comparisons, not exact values.
TEST(SystemFont, JapaneseFaceServesEveryNameWithRealGlyphs) {
    Fonts::instance().reset();
    auto face = Fonts::instance().face("Helvetica");
    ASSERT_NE(face, nullptr) << "no Japanese-capable font installed (scripts/setup installs fonts-noto-cjk)";
    // The empty name and the font's real one give the very same object, so these compare pointers,
    // not names.
    EXPECT_EQ(Fonts::instance().face(""), face);
    EXPECT_EQ(Fonts::instance().face("Noto Sans CJK JP"), face);
    EXPECT_NE(face->familyName().find("CJK"), std::string::npos) << face->familyName();
    EXPECT_TRUE(face->hasGlyph(U'あ'));
    EXPECT_TRUE(face->hasGlyph(U'漢'));

    auto m = Fonts::instance().metrics("Helvetica", 27.3f);
    EXPECT_EQ(Fonts::instance().metrics("", 27.3f), m);  // shared per size
    for (char32_t cp : {U'あ', U'ア', U'漢', U'。'}) {
        SCOPED_TRACE(unsigned(cp));
        EXPECT_NEAR(m->advance(cp), 27.3f, 0.5f);  // full-width letters advance one em
    }
    EXPECT_GT(m->advance(U'A'), 5.f);
    EXPECT_LT(m->advance(U'i'), m->advance(U'W'));
    EXPECT_GT(m->lineHeight(), 27.3f);
    EXPECT_GT(m->ascender(), 0.f);
    EXPECT_LT(m->ascender(), m->lineHeight());

    // Real metrics wrap Japanese text too: four full-width letters in a 2.5 em box.
    TextLayout l = layoutText("あいうえ", *m, box(27.3f * 2.5f, 0));
    // The box is 68.25 wide. Two letters take about 54.6 and a third would reach 81.9, so the four
    // letters split two and two.
    EXPECT_EQ(l.lines.size(), 2u);

    // The third argument widens the glyph by an outline, the fourth by a shadow. The shadow of 2
    // adds exactly 2 pixels on each side, while the outline is only required to add at least 3 in
    // all.
    GlyphBitmap fill = face->render(U'あ', 30.f);
    GlyphBitmap outline = face->render(U'あ', 30.f, 2.f);
    GlyphBitmap shadow = face->render(U'あ', 30.f, 0.f, 2.f);
    // These must hold before max_element is dereferenced below, which needs a coverage buffer that
    // is not empty.
    ASSERT_GT(fill.width, 10);
    ASSERT_GT(fill.height, 10);
    EXPECT_GT(*std::max_element(fill.coverage.begin(), fill.coverage.end()), 200);
    EXPECT_GE(outline.width, fill.width + 3);
    EXPECT_GE(outline.height, fill.height + 3);
    EXPECT_EQ(shadow.width, fill.width + 4);
    EXPECT_GT(fill.bearingY, 10.f);
    // A space has nothing to draw but still moves the pen, so callers must accept a bitmap of
    // width 0.
    EXPECT_EQ(face->render(U' ', 30.f).width, 0);
    EXPECT_GT(face->render(U' ', 30.f).advance, 0.f);
}

TEST(SystemFont, GlyphAtlasPacksLettersAndGivesTheirQuads) {
    Fonts::instance().reset();
    auto face = Fonts::instance().face("Helvetica");
    ASSERT_NE(face, nullptr);
    auto m = Fonts::instance().metrics("Helvetica", 24.f);
    const std::string text = "こんにちは World\n漢字";
    TextLayout layout = layoutText(text, *m);

    // Both formats take the same letters from the same layout, so only the bytes per pixel and the
    // texture format may differ.
    for (auto format : {GlyphAtlas::Format::Alpha, GlyphAtlas::Format::RGBA}) {
        SCOPED_TRACE(format == GlyphAtlas::Format::Alpha ? "alpha" : "rgba");
        // A small page forces a second one.
        GlyphAtlas atlas(face, 24.f, {}, format, 64);
        std::vector<GlyphQuad> quads = atlas.quads(layout);
        EXPECT_EQ(quads.size(), 12u);  // every letter but the space and the "\n"
        EXPECT_GE(atlas.pageCount(), 2u);
        // The coverage is read from the last byte of a pixel: the alpha of four bytes in RGBA, the
        // only byte in Alpha.
        const size_t bpp = format == GlyphAtlas::Format::RGBA ? 4 : 1;
        for (const GlyphQuad& q : quads) {
            SCOPED_TRACE(q.letter);
            const LetterLayout& letter = layout.letters[q.letter];
            // The glyph sits on its letter: inside its line, starting near its pen position.
            EXPECT_NEAR(q.dest.origin.x, letter.rect.origin.x, 4.f);
            // The glyph may stick out of its line by one pixel, which leaves room for soft edges
            // and rounding.
            EXPECT_GE(q.dest.getMinY(), letter.rect.getMinY() - 1.f);
            EXPECT_LE(q.dest.getMaxY(), letter.rect.getMaxY() + 1.f);
            EXPECT_EQ(q.dest.size, q.source.size);
            // Its pixels in the page hold coverage.
            const auto& px = atlas.pagePixels(size_t(q.page));
            int covered = 0;
            // Sums over the quad's source rect. Rows are 64 pixels apart, the page size given
            // above, so the two numbers must change together.
            for (int y = int(q.source.getMinY()); y < int(q.source.getMaxY()); ++y)
                for (int x = int(q.source.getMinX()); x < int(q.source.getMaxX()); ++x)
                    covered += px[(size_t(y) * 64 + size_t(x)) * bpp + bpp - 1] > 0;
            EXPECT_GT(covered, 4);
        }
        Texture2D* page = atlas.pageTexture(0);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->getPixelsWide(), 64);
        EXPECT_EQ(page->getPixelFormat(),
                  format == GlyphAtlas::Format::RGBA ? Texture2D::PixelFormat::RGBA8888 : Texture2D::PixelFormat::A8);
        EXPECT_EQ(page->getPixels(), atlas.pagePixels(0));
        // A page index past the end gives null instead of a texture.
        EXPECT_EQ(atlas.pageTexture(99), nullptr);
    }

    // The outline atlas draws each glyph bigger than the fill.
    GlyphAtlas fill(face, 24.f), outline(face, 24.f, GlyphStyle{2.f, 0.f});
    EXPECT_GT(outline.glyph(U'字')->source.size.width, fill.glyph(U'字')->source.size.width);
    // Page -1 marks a glyph without pixels, which is why the space has no quad among the 12 above.
    EXPECT_EQ(fill.glyph(U' ')->page, -1);
}
