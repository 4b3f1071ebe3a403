// Layout of a label's text, without any node: lines, letters and the content size.
//
// Input: a UTF-8 text, the font metrics at the label's size, and options:
//   width, height   the box (0 = unbounded). With a width, lines wrap at it and the
//                   content is that wide; with a height, the content is that high and
//                   lines that do not lie wholly inside the box are cut (clipped).
//                   Height 0 takes the height from the lines.
//   maxLineWidth    without a width: lines wrap at it, and the content is as wide as
//                   the widest line.
//   alignments      horizontal left/centre/right of each line in the content width;
//                   vertical top/centre/bottom of the block of lines in the box height.
//   lineHeight      the distance from one line to the next (0 = the font's own). A
//                   screen that sets its lines closer than the font would keeps each
//                   line's glyphs in the middle of its shorter line: the baseline moves
//                   down by half of what the line gives up.
// Lines break at "\n" and, when a wrap width is set, before the first letter that
// would overflow it. Between two letters of which one is not ASCII (Japanese) a line
// may break anywhere; in ASCII text it breaks after a run of spaces, and a word longer
// than the line breaks inside. Spaces at the end of a wrapped line stay on it but do
// not count for its width or alignment. "¥n" and other escapes are plain letters.
//
// Output coordinates are the label's content space: origin bottom-left, y up. Letter
// i is code point i of the text ("\n" included, as a zero-width letter at the end of
// its line); its rect spans its advance and the line's height. An empty text has no
// lines and, without a box, content size (0, 0).
#pragma once

#include <string>
#include <vector>

#include "math/Math.h"
#include "text/FontMetrics.h"

namespace vantor {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

struct TextLayoutOptions {
    float width = 0.f;
    float height = 0.f;
    float maxLineWidth = 0.f;
    TextHAlignment hAlign = TextHAlignment::Left;
    TextVAlignment vAlign = TextVAlignment::Top;
    float lineHeight = 0.f;
};

struct LetterLayout {
    char32_t codepoint = 0;
    Rect rect;         // advance x line height, content space
    size_t line = 0;   // index into TextLayout::lines
    bool clipped = false;  // its line lies outside the box
};

struct LineLayout {
    Rect rect;            // x from the alignment, width = the line's width, line height
    float baseline = 0.f; // y of the baseline, content space
    size_t firstLetter = 0;
    size_t letterCount = 0;  // including a closing "\n"
    bool clipped = false;
};

struct TextLayout {
    Size contentSize;
    float lineHeight = 0.f;
    std::vector<LineLayout> lines;
    std::vector<LetterLayout> letters;

    /// The widest line's width (trailing spaces not counted).
    float widestLine() const;
    /// The index of the letter whose rect contains p (content space), or -1.
    int letterAt(const Vec2& p) const;
};

TextLayout layoutText(const std::string& utf8, const FontMetrics& metrics, const TextLayoutOptions& options = {});

} // namespace vantor
