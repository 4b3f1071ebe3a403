#include "text/Fonts.h"

#include <fontconfig/fontconfig.h>

#include "base/Log.h"

namespace vantor {

namespace {

// A font file that covers Japanese text: hiragana "あ" and the kanji "字".
bool coversJapanese(FcPattern* font) {
    FcCharSet* charset = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch || !charset) return false;
    return FcCharSetHasChar(charset, 0x3042) && FcCharSetHasChar(charset, 0x5B57);
}

bool fileOf(FcPattern* font, std::string& file, int& index) {
    FcChar8* path = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &path) != FcResultMatch || !path) return false;
    int i = 0;
    if (FcPatternGetInteger(font, FC_INDEX, 0, &i) != FcResultMatch) i = 0;
    file = reinterpret_cast<const char*>(path);
    index = i;
    return true;
}

std::shared_ptr<FontFace> findJapaneseFace() {
    // A configuration of our own, dropped after the search: only the file is kept, and
    // the process-wide configuration would stay allocated for the process's life.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return nullptr;
    std::shared_ptr<FontFace> found;
    // First choice: the named family; fontconfig substitutes when it is missing, so the
    // match is checked for Japanese coverage.
    const char* requests[] = {"Noto Sans CJK JP:lang=ja", "sans-serif:lang=ja"};
    for (const char* request : requests) {
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(request));
        if (!pattern) continue;
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcFontSet* set = FcFontSort(config, pattern, FcTrue, nullptr, &result);
        if (set) {
            for (int i = 0; i < set->nfont && !found; ++i) {
                FcPattern* font = FcFontRenderPrepare(config, pattern, set->fonts[i]);
                if (!font) continue;
                std::string file;
                int index = 0;
                if (coversJapanese(font) && fileOf(font, file, index)) found = FontFace::open(file, index);
                FcPatternDestroy(font);
            }
            FcFontSetDestroy(set);
        }
        FcPatternDestroy(pattern);
        if (found) break;
    }
    FcConfigDestroy(config);
    return found;
}

} // namespace

Fonts& Fonts::instance() {
    static Fonts fonts;
    return fonts;
}

std::shared_ptr<FontFace> Fonts::face(const std::string& /*fontName*/) {
    if (!resolved_) {
        resolved_ = true;
        face_ = findJapaneseFace();
        if (!face_) log("Fonts: no Japanese-capable font is installed; text uses fake metrics");
    }
    return face_;
}

std::shared_ptr<const FontMetrics> Fonts::metrics(const std::string& fontName, float size) {
    if (!fake_) {
        if (auto f = face(fontName)) {
            auto it = metrics_.find(size);
            if (it != metrics_.end()) return it->second;
            auto m = f->metrics(size);
            metrics_.emplace(size, m);
            return m;
        }
    }
    return std::make_shared<FakeFontMetrics>(size);
}

void Fonts::reset() {
    fake_ = false;
    resolved_ = false;
    face_.reset();
    metrics_.clear();
}

} // namespace vantor
