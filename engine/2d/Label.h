// The label: text in the system font, laid out by text/TextLayout.h.
//
// Fonts: every font name ("Helvetica", "" for the system default, any other) maps to
// the installed Japanese-capable face (text/Fonts.h); sizes are floats. In the fake-
// metrics mode of Fonts the layout uses the fake metrics (tests).
//
// Defaults (as the game's label factory makes them): no dimensions (as wide as the
// text, lines break only at "\n"), horizontal alignment left, vertical top, text colour
// white, anchor (0.5, 0.5) with the anchor counting for the position.
//
// Size: the content size is the laid-out text's, updated at once by every change
// (text, font, size, dimensions, maximum line width, line height, alignment); an empty
// text without dimensions is (0, 0). Dimensions (w, h): lines wrap at w and the content is w wide;
// h = 0 takes the height from the wrapped lines, h > 0 fixes it (lines outside are
// cut). A maximum line width wraps without fixing the width. Outline and shadow do not
// change the content size (they are drawn around it).
//
// Colours: the text colour (RGBA) is the label's own; the node colour and opacity tint
// it as for any node (and cascade from the parent when it cascades).
//
// Letters: letter i is code point i of the text ("\n" included). getLetter(i) gives a
// node for it: a sprite without texture over the letter's rectangle, linked to the label
// as its parent (not one of its children), so its world rectangle follows the label's
// transform. A letter's colour (created as the text colour's) replaces the text colour
// for that letter; its opacity multiplies the text colour's alpha; an invisible letter
// is not drawn. setTextColor gives every letter the new colour; a new text (or font or
// size) makes new letters.
//
// Drawing: per frame, in this order, each with the label's global z: the shadow (the
// glyphs blurred by the blur radius, in the shadow colour, at the offset), the outline
// (glyphs grown by the outline width, in the outline colour; width 0 draws none), the
// fill. Each is one render command per glyph-atlas page (renderer/TrianglesCommand.h,
// alpha atlases drawn with straight alpha). In fake-metrics mode each visible letter is
// drawn as a solid box of its rectangle in its colour instead, with no atlas.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "text/TextLayout.h"

namespace vantor {

class QuadCommand;
class Sprite;

class Label : public Node {
public:
    /// A label of text in a system font at a size. Null only when init fails.
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::Left,
                                       TextVAlignment vAlignment = TextVAlignment::Top);
    /// An empty label in the system default font at size 12.
    static Label* create();

    bool init() override;
    virtual bool initWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                    const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment);

    // --- Text and font ---
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setSystemFontName(const std::string& fontName);
    const std::string& getSystemFontName() const { return fontName_; }
    void setSystemFontSize(float size);
    float getSystemFontSize() const { return fontSize_; }

    // --- Box and alignment ---
    void setDimensions(float width, float height);
    Size getDimensions() const { return Size(width_, height_); }
    void setWidth(float width) { setDimensions(width, height_); }
    float getWidth() const { return width_; }
    void setHeight(float height) { setDimensions(width_, height); }
    float getHeight() const { return height_; }
    /// Wraps lines at width without fixing the label's width (0: no limit).
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return maxLineWidth_; }
    /// The distance from one line to the next (0, the default: the font's own).
    void setLineHeight(float height);
    float getLineHeight() const { return lineHeight_; }
    void setHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    void setVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getVerticalAlignment() const { return vAlign_; }
    void setAlignment(TextHAlignment h) { setHorizontalAlignment(h); }
    void setAlignment(TextHAlignment h, TextVAlignment v);

    // --- Colour and effects ---
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor_; }
    /// An outline of outlineSize units around every glyph (0: none visible).
    void enableOutline(const Color4B& color, int outlineSize = 1);
    /// A shadow at offset (units, y up), blurred by blurRadius units.
    void enableShadow(const Color4B& color = Color4B::BLACK, const Size& offset = Size(2, -2), int blurRadius = 0);
    /// Removes outline and shadow.
    void disableEffect();
    bool isOutlineEnabled() const { return outlineSize_ > 0.f; }
    float getOutlineSize() const { return outlineSize_; }
    const Color4B& getOutlineColor() const { return outlineColor_; }
    bool isShadowEnabled() const { return shadowEnabled_; }
    const Color4B& getShadowColor() const { return shadowColor_; }
    const Size& getShadowOffset() const { return shadowOffset_; }
    float getShadowBlurRadius() const { return shadowBlur_; }

    // --- Letters ---
    /// Letters in the text (code points).
    int getStringLength() const { return static_cast<int>(layout_.letters.size()); }
    /// The node of letter index (see the header comment); null outside the text.
    Sprite* getLetter(int index);
    /// Number of lines laid out.
    int getStringNumLines() const { return static_cast<int>(layout_.lines.size()); }
    /// The current layout (content space of the label).
    const TextLayout& getTextLayout() const { return layout_; }

    // --- Drawing ---
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    /// Test hook: the commands the last draw queued, in queue order.
    std::vector<const QuadCommand*> getRenderCommands() const;

    ~Label() override;

protected:
    Label();

private:
    struct Pass;
    void relayout(bool newLetters);
    void buildPasses();
    Color4B letterColor(size_t index) const;

    std::string text_;
    std::string fontName_;
    float fontSize_ = 12.f;
    float width_ = 0.f, height_ = 0.f, maxLineWidth_ = 0.f, lineHeight_ = 0.f;
    TextHAlignment hAlign_ = TextHAlignment::Left;
    TextVAlignment vAlign_ = TextVAlignment::Top;
    Color4B textColor_ = Color4B::WHITE;
    float outlineSize_ = 0.f;
    Color4B outlineColor_ = Color4B::BLACK;
    bool shadowEnabled_ = false;
    Color4B shadowColor_ = Color4B::BLACK;
    Size shadowOffset_{2.f, -2.f};
    float shadowBlur_ = 0.f;

    TextLayout layout_;
    std::vector<RefPtr<Sprite>> letters_;  // created on demand; null entries not made yet
    std::vector<std::unique_ptr<Pass>> passes_;
    std::vector<std::unique_ptr<QuadCommand>> commands_;
    bool passesDirty_ = true;
    size_t commandsUsed_ = 0;
};

} // namespace vantor
