// quillmoor-label --assets DIR --list FILE
//
// Writes each placeholder picture's own name onto it in small dark letters, with the
// engine's font stack, so that a screenshot says which picture is where. The list (written
// by generate.py --labels) has one picture region a line: path, x, y, width, height and the
// text, separated by tabs, the region's top left at (x, y). A region too small for letters
// of kMinSize pixels keeps no label.
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Canvas.h"
#include "image/Image.h"

namespace {

constexpr float kMaxSize = 16, kMinSize = 7, kMargin = 3;

struct Region {
    int x, y, w, h;
    std::string text;
};

// The label's size: the largest from kMaxSize down that fits the region, 0 when none does.
float fit(artset::Canvas& c, const Region& r) {
    for (float size = std::min(kMaxSize, float(r.h) - 2 * kMargin); size >= kMinSize; size -= 1)
        if (c.textWidth(r.text, size) <= r.w - 2 * kMargin) return size;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string assets, list;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--assets") assets = argv[i + 1];
        else if (a == "--list") list = argv[i + 1];
    }
    if (assets.empty() || list.empty()) {
        std::fprintf(stderr, "usage: %s --assets DIR --list FILE\n", argc > 0 ? argv[0] : "quillmoor-label");
        return 2;
    }
    std::ifstream in(list);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], list.c_str());
        return 1;
    }
    std::map<std::string, std::vector<Region>> pictures;
    for (std::string line; std::getline(in, line);) {
        std::stringstream cells(line);
        std::string path, x, y, w, h, text;
        if (!std::getline(cells, path, '\t') || !std::getline(cells, x, '\t') || !std::getline(cells, y, '\t') ||
            !std::getline(cells, w, '\t') || !std::getline(cells, h, '\t') || !std::getline(cells, text)) {
            if (!line.empty()) std::fprintf(stderr, "%s: %s: bad line: %s\n", argv[0], list.c_str(), line.c_str());
            continue;
        }
        pictures[path].push_back({std::stoi(x), std::stoi(y), std::stoi(w), std::stoi(h), text});
    }
    int labelled = 0, failed = 0;
    for (const auto& [path, regions] : pictures) {
        const std::string file = assets + "/" + path;
        vantor::Image image;
        if (!image.initWithImageFile(file) || image.getDataLen() != size_t(image.getWidth()) * image.getHeight() * 4) {
            std::fprintf(stderr, "%s: cannot read %s as RGBA\n", argv[0], file.c_str());
            ++failed;
            continue;
        }
        artset::Canvas canvas(image.getWidth(), image.getHeight());
        std::copy(image.getData(), image.getData() + image.getDataLen(), canvas.rgba().begin());
        bool any = false;
        for (const Region& r : regions) {
            const float size = fit(canvas, r);
            if (size <= 0) continue;
            // Dark letters in the region's own colour family, as opaque as the picture.
            const artset::Colour under = canvas.at(r.x + r.w / 2, r.y + r.h / 2);
            artset::Colour ink = artset::shade(under, 0.3f);
            ink.a = under.a;
            if (!canvas.text(r.text, r.x + kMargin, r.y + kMargin - 1, size, ink)) {
                std::fprintf(stderr, "%s: no font is installed; labels are left out\n", argv[0]);
                return 1;
            }
            any = true;
        }
        if (!any) continue;
        if (!artset::writeFile(file, canvas.png())) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], file.c_str());
            ++failed;
            continue;
        }
        ++labelled;
    }
    std::printf("placeholders: %d pictures labelled\n", labelled);
    return failed ? 1 : 0;
}
