/*
 * Splits text into lines and gives each line and letter a rect in content space. layoutText()
 * works in passes: decode and measure, break greedily into index ranges, settle the content size,
 * then place the lines from the top down. The ranges follow each other without gaps, so each code
 * point lands in exactly one line and letter indexes match the decoded text. The result is plain
 * data that widestLine() and letterAt() only read.
 */
#include "text/TextLayout.h"

#include <algorithm>
#include <limits>

#include "text/Utf8.h"

namespace vantor {

namespace {

// Absorbs rounding in summed advances, so text that exactly fits is neither wrapped nor clipped.
constexpr float kEpsilon = 1e-3f;

bool isSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

// May a line break between a and b (b goes to the next line)?
bool canBreakBetween(char32_t a, char32_t b) {
    if (isSpace(a) && !isSpace(b)) return true;
    // Has to come before the test below: U+3000 is a space but not ASCII, and would otherwise be
    // allowed to start a line.
    if (isSpace(b)) return false;  // spaces stay with the text before them
    return a >= 0x80 || b >= 0x80;
}

struct Line {
    size_t first = 0;
    size_t end = 0;  // one past the last letter, "\n" included
    float width = 0.f;  // without trailing spaces
};

} // namespace

float TextLayout::widestLine() const {
    float w = 0.f;
    for (const auto& l : lines) w = std::max(w, l.rect.size.width);
    return w;
}

// Clipped letters and letters without width cannot be hit.
int TextLayout::letterAt(const Vec2& p) const {
    for (size_t i = 0; i < letters.size(); ++i)
        if (!letters[i].clipped && letters[i].rect.size.width > 0.f && letters[i].rect.containsPoint(p))
            return int(i);
    return -1;
}

TextLayout layoutText(const std::string& utf8, const FontMetrics& metrics, const TextLayoutOptions& options) {
    TextLayout out;
    const std::vector<char32_t> cps = decodeUtf8(utf8);
    const float lineHeight = options.lineHeight > 0.f ? options.lineHeight : metrics.lineHeight();
    // Splits the change in line height evenly above and below the glyphs: ascender 20 and font
    // height 24 with lines of 20 put the baseline 20 - (24 - 20) / 2 = 18 below the line's top.
    const float baselineDrop = metrics.ascender() - (metrics.lineHeight() - lineHeight) / 2.f;
    out.lineHeight = lineHeight;
    // The box width wins over maxLineWidth; with neither, infinity keeps the overflow test from
    // ever holding.
    const float wrapWidth = options.width > 0.f          ? options.width
                            : options.maxLineWidth > 0.f ? options.maxLineWidth
                                                         : std::numeric_limits<float>::infinity();

    std::vector<float> advance(cps.size());
    for (size_t i = 0; i < cps.size(); ++i) advance[i] = metrics.advance(cps[i]);

    // Break into lines.
    std::vector<Line> lines;
    if (!cps.empty()) {
        Line line;
        float pen = 0.f;  // width including trailing spaces
        // Returns the width up to the last non-space letter, then the width with trailing spaces.
        // With advances of 10, "ab" and two spaces give 20 and 40.
        auto widthOf = [&](size_t first, size_t end) {
            float w = 0.f, full = 0.f;
            for (size_t k = first; k < end; ++k) {
                if (cps[k] == U'\n') continue;
                full += advance[k];
                if (!isSpace(cps[k])) w = full;
            }
            return std::make_pair(w, full);
        };
        for (size_t i = 0; i < cps.size(); ++i) {
            const char32_t c = cps[i];
            if (c == U'\n') {
                line.end = i + 1;
                line.width = widthOf(line.first, line.end).first;
                lines.push_back(line);
                line = Line{i + 1, i + 1, 0.f};
                pen = 0.f;
                continue;
            }
            // Break at the last opportunity in the line, else right before c; the rest
            // carried over may still be too wide with c, and then breaks again before c.
            bool first = true;
            // With advances of 10 and a wrap width of 50, "ab cdef" overflows at "e": the line
            // ends after the space with width 20, and "cd" carries over with pen 20. Spaces never
            // start a wrap. Requiring i > line.first leaves at least one letter on each line, so a
            // letter wider than the line cannot loop forever.
            while (!isSpace(c) && i > line.first && pen + advance[i] > wrapWidth + kEpsilon) {
                size_t breakAt = i;
                // Searched on the first pass only: the break taken was the last one possible, so
                // the carried rest has none and a second pass cuts right before c.
                for (size_t k = i; first && k > line.first; --k) {
                    if (canBreakBetween(cps[k - 1], cps[k])) {
                        breakAt = k;
                        break;
                    }
                }
                first = false;
                line.end = breakAt;
                line.width = widthOf(line.first, breakAt).first;
                lines.push_back(line);
                line = Line{breakAt, breakAt, 0.f};
                pen = widthOf(breakAt, i).second;
            }
            pen += advance[i];
        }
        line.end = cps.size();
        line.width = widthOf(line.first, line.end).first;
        // A text ending in "\n" ends with an empty line, as the break promises.
        lines.push_back(line);
    }

    float widest = 0.f;
    for (const auto& l : lines) widest = std::max(widest, l.width);
    const float blockHeight = float(lines.size()) * lineHeight;
    out.contentSize.width = options.width > 0.f ? options.width : widest;
    out.contentSize.height = options.height > 0.f ? options.height : blockHeight;
    if (cps.empty() && options.width <= 0.f) out.contentSize.width = 0.f;

    // Top edge of the first line, y up. A block of 40 centred in a box of 100 starts at 70 and
    // ends at 30; a block taller than the box sticks out equally at both ends.
    float blockTop = out.contentSize.height;
    if (options.height > 0.f) {
        if (options.vAlign == TextVAlignment::Center) blockTop = (options.height + blockHeight) / 2.f;
        else if (options.vAlign == TextVAlignment::Bottom) blockTop = blockHeight;
    }

    out.letters.resize(cps.size());
    for (size_t n = 0; n < lines.size(); ++n) {
        const Line& l = lines[n];
        LineLayout ll;
        float x = 0.f;
        if (options.hAlign == TextHAlignment::Center) x = (out.contentSize.width - l.width) / 2.f;
        else if (options.hAlign == TextHAlignment::Right) x = out.contentSize.width - l.width;
        const float top = blockTop - float(n) * lineHeight;
        ll.rect = Rect(x, top - lineHeight, l.width, lineHeight);
        ll.baseline = top - baselineDrop;
        ll.firstLetter = l.first;
        ll.letterCount = l.end - l.first;
        // Whole lines are cut, never parts: in a box 50 high with lines of 20 from the top, the
        // third spans 10 to -10 and is clipped.
        ll.clipped = options.height > 0.f &&
                     (top > options.height + kEpsilon || top - lineHeight < -kEpsilon);
        float pen = x;
        for (size_t k = l.first; k < l.end; ++k) {
            LetterLayout& letter = out.letters[k];
            letter.codepoint = cps[k];
            letter.line = n;
            letter.clipped = ll.clipped;
            letter.rect = Rect(pen, top - lineHeight, advance[k], lineHeight);
            pen += advance[k];
        }
        out.lines.push_back(ll);
    }
    return out;
}

} // namespace vantor
