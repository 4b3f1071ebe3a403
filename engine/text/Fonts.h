// The fonts labels use, and the switch between real and fake metrics.
//
// The game names system fonts ("Helvetica", or "" for the system default); every name
// maps to one installed Japanese-capable face, found through fontconfig: Noto Sans CJK
// JP when present, else the best face fontconfig offers for Japanese text that covers
// hiragana. No font file path is written into the program.
//
// Fake metrics (see FontMetrics.h) make layout independent of the installed font; tests
// switch them on, the host leaves them off. When no usable face is installed, the fake
// metrics are used and one line is logged.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "text/FontFace.h"
#include "text/FontMetrics.h"

namespace vantor {

class Fonts {
public:
    static Fonts& instance();

    /// The face for a font name (every name gives the same face). Null when none is
    /// installed.
    std::shared_ptr<FontFace> face(const std::string& fontName);
    /// Metrics for a font name at a size: fake ones in fake mode or without a face.
    std::shared_ptr<const FontMetrics> metrics(const std::string& fontName, float size);

    void setFakeMetrics(bool fake) { fake_ = fake; }
    bool fakeMetrics() const { return fake_; }

    /// Fake mode off, faces forgotten (tests).
    void reset();

private:
    Fonts() = default;
    bool fake_ = false;
    bool resolved_ = false;
    std::shared_ptr<FontFace> face_;
    std::map<float, std::shared_ptr<const FontMetrics>> metrics_;  // real metrics by size
};

} // namespace vantor
