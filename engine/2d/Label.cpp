/*
 * Turns a string into drawn glyphs in three stages. relayout places the letters, sets the content
 * size and calls buildPasses, which collects glyph quads for shadow, outline and fill from shared
 * atlases, or plain boxes when there is no font face. draw then makes one quad command per pass
 * and atlas page in use. Text, font and size changes go through relayout, effect changes only
 * through buildPasses, and colours are read at draw time. Letter sprites handed out by getLetter
 * override single letters and are matched by index.
 */
#include "2d/Label.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "2d/Sprite.h"
#include "image/Texture2D.h"
#include "renderer/TrianglesCommand.h"
#include "text/Fonts.h"
#include "text/GlyphAtlas.h"

namespace vantor {
namespace {

// One atlas per face, size and style, shared by every label; never freed (the glyphs
// of the game's few sizes are reused all the time).
GlyphAtlas* atlasFor(const std::shared_ptr<FontFace>& face, float size, const GlyphStyle& style) {
    using Key = std::tuple<const FontFace*, float, float, float>;
    // Colour is not part of the key because draw applies it per quad, so labels differing only in
    // colour share an atlas. Entries are never erased, which keeps the plain atlas pointers held
    // by passes valid.
    static auto* atlases = new std::map<Key, std::unique_ptr<GlyphAtlas>>();
    Key key(face.get(), size, style.outlineWidth, style.blurRadius);
    auto it = atlases->find(key);
    if (it == atlases->end())
        it = atlases->emplace(key, std::make_unique<GlyphAtlas>(face, size, style, GlyphAtlas::Format::Alpha)).first;
    return it->second.get();
}

// Includes the control characters below the space, so tabs and line breaks get no box either.
bool isBlank(char32_t c) { return c <= 0x20 || c == 0x3000; }

// The product is computed as int and cannot overflow; the division rounds down. 200 scaled by 128
// gives 100, and scaling by 255 changes nothing.
uint8_t scaled(uint8_t value, uint8_t by) { return static_cast<uint8_t>(value * by / 255); }

} // namespace

// One layer of the label: quads from a single atlas, or boxes, moved by a common offset. Each quad
// carries its letter index, which leads draw back to the matching sprite in letters_.
struct Label::Pass {
    enum class Kind { Shadow, Outline, Fill, Boxes } kind = Kind::Fill;
    GlyphAtlas* atlas = nullptr;  // null for boxes
    Vec2 offset;
    std::vector<GlyphQuad> glyphs;
};

Label::Label() = default;

// A letter sprite may be retained elsewhere and outlive the label, so its link to the parent is
// cut here.
Label::~Label() {
    for (auto& letter : letters_)
        if (letter) letter->setParent(nullptr);
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    auto* label = new Label();
    return autoreleaseIfInit(label, label->initWithSystemFont(text, fontName, fontSize, dimensions, hAlignment, vAlignment));
}

Label* Label::create() {
    auto* label = new Label();
    return autoreleaseIfInit(label, label->init());
}

bool Label::init() {
    return initWithSystemFont("", "", 12.f, Size::ZERO, TextHAlignment::Left, TextVAlignment::Top);
}

bool Label::initWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                               const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    // Calls Node::init rather than init(), since Label::init forwards to this method and would
    // recurse. All fields are set before relayout, which reads them.
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setIgnoreAnchorPointForPosition(false);
    text_ = text;
    fontName_ = fontName;
    fontSize_ = fontSize;
    width_ = dimensions.width;
    height_ = dimensions.height;
    hAlign_ = hAlignment;
    vAlign_ = vAlignment;
    relayout(true);
    return true;
}

// --- Layout ---

void Label::relayout(bool newLetters) {
    auto metrics = Fonts::instance().metrics(fontName_, fontSize_);
    TextLayoutOptions options;
    options.width = width_;
    options.height = height_;
    options.maxLineWidth = maxLineWidth_;
    options.lineHeight = lineHeight_;
    options.hAlign = hAlign_;
    options.vAlign = vAlign_;
    layout_ = layoutText(text_, *metrics, options);
    setContentSize(layout_.contentSize);

    const size_t count = layout_.letters.size();
    // Set when the text or font changed: the old sprites, with any colour or opacity given to
    // them, are dropped. Otherwise they are kept and only moved to their new places.
    if (newLetters) {
        for (auto& letter : letters_)
            if (letter) letter->setParent(nullptr);
        letters_.clear();
    }
    for (size_t i = count; i < letters_.size(); ++i)
        if (letters_[i]) letters_[i]->setParent(nullptr);
    // After this trim each index in letters_ is below count, which the next loop relies on when it
    // reads layout_.letters.
    if (letters_.size() > count) letters_.resize(count);
    for (size_t i = 0; i < letters_.size(); ++i) {
        if (!letters_[i]) continue;
        const Rect& r = layout_.letters[i].rect;
        letters_[i]->setContentSize(r.size);
        letters_[i]->setPosition(r.getMidX(), r.getMidY());
    }
    // Glyphs are rendered into the atlases now, outside the draw pass, so that a page
    // texture never changes while a frame's commands wait to be drawn.
    buildPasses();
}

void Label::buildPasses() {
    passes_.clear();
    passesDirty_ = false;
    Fonts& fonts = Fonts::instance();
    // A null face, whether from fake metrics or from the font lookup, leads to the single pass of
    // boxes.
    std::shared_ptr<FontFace> face = fonts.fakeMetrics() ? nullptr : fonts.face(fontName_);
    if (!face) {
        auto pass = std::make_unique<Pass>();
        pass->kind = Pass::Kind::Boxes;
        for (size_t i = 0; i < layout_.letters.size(); ++i) {
            const LetterLayout& l = layout_.letters[i];
            if (l.clipped || isBlank(l.codepoint)) continue;
            GlyphQuad q;
            // This is the index in the layout, not among the boxes, so skipped blanks do not shift
            // the link to the letter sprites.
            q.letter = i;
            q.dest = l.rect;
            pass->glyphs.push_back(q);
        }
        passes_.push_back(std::move(pass));
        return;
    }
    auto add = [&](Pass::Kind kind, const GlyphStyle& style, const Vec2& offset) {
        auto pass = std::make_unique<Pass>();
        pass->kind = kind;
        pass->atlas = atlasFor(face, fontSize_, style);
        pass->atlas->prepare(text_);
        pass->glyphs = pass->atlas->quads(layout_);
        // Requests each page's texture here, ahead of drawing, instead of leaving the first
        // request to draw.
        for (size_t page = 0; page < pass->atlas->pageCount(); ++page) pass->atlas->pageTexture(page);
        pass->offset = offset;
        passes_.push_back(std::move(pass));
    };
    // Passes are drawn in the order they are added, so the shadow lies lowest and the fill on top.
    // The shadow uses the outline size as well, to match the outlined shape; with blur 0 its style
    // equals the outline's and both use the same atlas.
    if (shadowEnabled_)
        add(Pass::Kind::Shadow, GlyphStyle{outlineSize_, shadowBlur_}, Vec2(shadowOffset_.width, shadowOffset_.height));
    if (outlineSize_ > 0.f) add(Pass::Kind::Outline, GlyphStyle{outlineSize_, 0.f}, Vec2::ZERO);
    add(Pass::Kind::Fill, GlyphStyle{}, Vec2::ZERO);
}

// --- Text and font ---

void Label::setString(const std::string& text) {
    // Setting the same text again must not reach relayout(true), which would discard the letter
    // sprites.
    if (text == text_) return;
    text_ = text;
    relayout(true);
}

void Label::setSystemFontName(const std::string& fontName) {
    if (fontName == fontName_) return;
    fontName_ = fontName;
    relayout(true);
}

void Label::setSystemFontSize(float size) {
    if (size == fontSize_) return;
    fontSize_ = size;
    relayout(true);
}

void Label::setDimensions(float width, float height) {
    // Negative sizes count as 0. The letters themselves stay the same, so their sprites survive
    // the new layout.
    width_ = std::max(width, 0.f);
    height_ = std::max(height, 0.f);
    relayout(false);
}

void Label::setMaxLineWidth(float width) {
    maxLineWidth_ = std::max(width, 0.f);
    relayout(false);
}

void Label::setLineHeight(float height) {
    lineHeight_ = std::max(height, 0.f);
    relayout(false);
}

void Label::setHorizontalAlignment(TextHAlignment alignment) {
    hAlign_ = alignment;
    relayout(false);
}

void Label::setVerticalAlignment(TextVAlignment alignment) {
    vAlign_ = alignment;
    relayout(false);
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    hAlign_ = h;
    vAlign_ = v;
    relayout(false);
}

// --- Colour and effects ---

void Label::setTextColor(const Color4B& color) {
    // No rebuild is needed, as draw reads the colour. Sprites receive only the RGB part, replacing
    // colours set on single letters; alpha stays here and letterColor combines it with each
    // sprite's opacity.
    textColor_ = color;
    for (auto& letter : letters_)
        if (letter) letter->setColor(Color3B(color.r, color.g, color.b));
}

void Label::enableOutline(const Color4B& color, int outlineSize) {
    outlineColor_ = color;
    // Outlines do not affect the layout, so rebuilding the passes is enough. A size of 0 or less
    // results in no outline pass.
    outlineSize_ = static_cast<float>(std::max(outlineSize, 0));
    passesDirty_ = true;
    buildPasses();
}

void Label::enableShadow(const Color4B& color, const Size& offset, int blurRadius) {
    shadowEnabled_ = true;
    shadowColor_ = color;
    shadowOffset_ = offset;
    shadowBlur_ = static_cast<float>(std::max(blurRadius, 0));
    buildPasses();
}

void Label::disableEffect() {
    // The effect colours and the shadow's offset and blur stay stored, but nothing draws with them
    // until an effect is enabled again.
    outlineSize_ = 0.f;
    shadowEnabled_ = false;
    buildPasses();
}

// --- Letters ---

Sprite* Label::getLetter(int index) {
    if (index < 0 || static_cast<size_t>(index) >= layout_.letters.size()) return nullptr;
    // Slots start out null and a sprite is made on the first request, so a label whose letters are
    // never asked for creates none.
    if (letters_.size() < layout_.letters.size()) letters_.resize(layout_.letters.size());
    RefPtr<Sprite>& slot = letters_[static_cast<size_t>(index)];
    if (!slot) {
        Sprite* letter = Sprite::create();
        const Rect& r = layout_.letters[static_cast<size_t>(index)].rect;
        letter->setContentSize(r.size);
        letter->setPosition(r.getMidX(), r.getMidY());
        letter->setColor(Color3B(textColor_.r, textColor_.g, textColor_.b));
        // The sprite is tied to the label by this link and its slot in letters_, so relayout and
        // the destructor must undo the link. draw takes the sprite's visibility, colour and
        // opacity and applies them to the glyph's quads.
        letter->setParent(this);
        slot.reset(letter);
    }
    return slot.get();
}

Color4B Label::letterColor(size_t index) const {
    // A sprite's colour replaces the text colour, while its opacity scales the text alpha: alpha
    // 200 at opacity 128 gives 100.
    if (index < letters_.size() && letters_[index]) {
        const Sprite* letter = letters_[index].get();
        const Color3B& c = letter->getColor();
        return Color4B(c.r, c.g, c.b, scaled(textColor_.a, letter->getOpacity()));
    }
    return textColor_;
}

// --- Drawing ---

void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    if (passesDirty_) buildPasses();
    // Starts again at the front of the command pool, so this draw overwrites the commands of the
    // previous one.
    commandsUsed_ = 0;
    const Color3B& tint = getDisplayedColor();
    const uint8_t opacity = getDisplayedOpacity();
    auto nextCommand = [&]() -> QuadCommand* {
        // Grown only: a command queued this frame must outlive the frame.
        if (commandsUsed_ == commands_.size()) commands_.push_back(std::make_unique<QuadCommand>());
        return commands_[commandsUsed_++].get();
    };

    for (const auto& pass : passes_) {
        const size_t pages = pass->atlas ? pass->atlas->pageCount() : 1;
        for (size_t page = 0; page < pages; ++page) {
            std::vector<Quad> quads;
            for (const GlyphQuad& g : pass->glyphs) {
                // A command binds one texture, so each round gathers just the glyphs on its own
                // page.
                if (pass->atlas && static_cast<size_t>(g.page) != page) continue;
                const Sprite* letter = g.letter < letters_.size() ? letters_[g.letter].get() : nullptr;
                // Skipped in each pass, so a hidden letter loses its shadow and outline too.
                if (letter && !letter->isVisible()) continue;
                Color4B c = pass->kind == Pass::Kind::Shadow    ? shadowColor_
                            : pass->kind == Pass::Kind::Outline ? outlineColor_
                                                                : letterColor(g.letter);
                // For fill and boxes letterColor has already applied the sprite's opacity;
                // applying it again would fade the letter twice.
                if (letter && pass->kind != Pass::Kind::Fill && pass->kind != Pass::Kind::Boxes)
                    c.a = scaled(c.a, letter->getOpacity());
                c = Color4B(scaled(c.r, tint.r), scaled(c.g, tint.g), scaled(c.b, tint.b), scaled(c.a, opacity));
                Rect dest(g.dest.origin + pass->offset, g.dest.size);
                if (!pass->atlas) {
                    // Boxes are premultiplied to suit the premultiplied blend of their command.
                    // Glyph quads keep straight colours, as theirs blends non-premultiplied.
                    quads.push_back(Quad::make(dest, premultiplied(c)));
                    continue;
                }
                // Turns pixel positions into fractions of the page: on a page of 512, an edge at
                // pixel 64 becomes 0.125.
                const float ps = static_cast<float>(pass->atlas->pageSize());
                quads.push_back(Quad::make(dest, c, g.source.getMinX() / ps, g.source.getMinY() / ps,
                                           g.source.getMaxX() / ps, g.source.getMaxY() / ps));
            }
            // Other labels can add pages to a shared atlas; pages without glyphs of this label
            // queue no command.
            if (quads.empty()) continue;
            QuadCommand* command = nextCommand();
            if (pass->atlas) {
                Texture2D* texture = pass->atlas->pageTexture(page);
                command->init(getGlobalZOrder(), texture ? texture->getName() : 0u, BlendFunc::ALPHA_NON_PREMULTIPLIED,
                              quads.data(), quads.size(), transform, ShaderKind::AlphaTexture);
            } else {
                command->init(getGlobalZOrder(), 0u, BlendFunc::ALPHA_PREMULTIPLIED, quads.data(), quads.size(),
                              transform);
            }
            // A render target gets its own copy, because the label may be drawn again in the same
            // frame, and that draw would overwrite the pooled command while it still waits.
            if (renderer->isInRenderTarget())
                renderer->addCommand(std::make_unique<QuadCommand>(*command));
            else
                renderer->addCommand(command);
        }
    }
}

std::vector<const QuadCommand*> Label::getRenderCommands() const {
    // These point into the pool and describe the latest draw; the next draw rewrites the same
    // objects.
    std::vector<const QuadCommand*> out;
    for (size_t i = 0; i < commandsUsed_; ++i) out.push_back(commands_[i].get());
    return out;
}

} // namespace vantor
