// Font metrics at one size, as text layout needs them, in design units (= pixels).
//
// Two kinds exist: the real metrics of the system face (FreeType), and a fake,
// deterministic kind for tests that must not depend on the installed font:
//   advance      = size x 0.5 for ASCII code points (below U+0080), size x 1.0 for all
//                  others; 0 for "\n"
//   line height  = size x 1.2
//   ascender     = size x 1.0 (the baseline lies one size below the line's top)
#pragma once

namespace vantor {

class FontMetrics {
public:
    virtual ~FontMetrics() = default;
    /// The size these metrics are for.
    virtual float fontSize() const = 0;
    /// Horizontal advance of one code point.
    virtual float advance(char32_t codepoint) const = 0;
    /// Distance between the tops of two lines.
    virtual float lineHeight() const = 0;
    /// Distance from a line's top to its baseline.
    virtual float ascender() const = 0;
};

class FakeFontMetrics : public FontMetrics {
public:
    explicit FakeFontMetrics(float size) : size_(size) {}
    float fontSize() const override { return size_; }
    float advance(char32_t cp) const override {
        if (cp == U'\n') return 0.f;
        return cp < 0x80 ? size_ * 0.5f : size_ * 1.0f;
    }
    float lineHeight() const override { return size_ * 1.2f; }
    float ascender() const override { return size_; }

private:
    float size_;
};

} // namespace vantor
