// quillmoor-label --assets DIR --list FILE [--sheet PNG] [--towns FILE --categories FILE]
//
// Dresses each placeholder picture with the engine's font stack so that a screenshot says
// what is where and a player can read what the game asks them to read. The list (written
// by generate.py --labels) has one picture region a line: path, x, y, width, height, the
// name, the style and the style's word, separated by tabs, the region's top left at
// (x, y). The styles (generate.py tells which picture gets which):
//   name    the name small at the upper left (too small a region keeps no letters);
//   panel   a face and a frame in the picture's colour, the name small inside the frame
//           (and the word, unless "-", large in the middle);
//   button  a rounded face on a darker edge, the caption (the word) large in the middle
//           and the name small in a corner; "-" as the word shows the name in the middle,
//           "_" leaves the face empty for what the game draws on it;
//   digit   the glyph (the word's first part) large in the colour of its second part, on
//           nothing, so numbers built from these pictures read as numbers;
//   shade   left as the generator made it (a dark see-through fill);
//   frame   see-through inside a thin frame, the name small;
//   nine    the flat fill kept (it is stretched), the name small in the lower left slice;
//   chip    a round chip in the picture's own colour (a hair colour), no letters;
//   seal    a round red seal of the word, see-through round it;
//   pointer see-through, a ring round the point the word starts with ("x,y|caption" or
//           "x,y,rx,ry|caption", in the picture's pixels from its top left, the ring's
//           radii 58 unless given), an arrow at it and the caption in a
//           bubble clear of it: an explanation that never hides what it explains;
//   townmap the town category map: each town of --categories (design space, y up) drawn
//           from the towns of --towns (our town art, shrunk) at its button's place, its
//           name on a plate under it.
// --sheet writes one contact sheet of every dressed picture with its name.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Canvas.h"
#include "ContactSheet.h"
#include "Town.h"
#include <nlohmann/json.hpp>
#include "image/Image.h"

namespace {

constexpr float kMaxSize = 16, kMinSize = 7, kMargin = 3;

struct Region {
    int x, y, w, h;
    std::string text, style, word;
};

using artset::Canvas;
using artset::Colour;

// The largest size from `most` down to kMinSize at which the text fits w x h, 0 when none.
float fit(Canvas& c, const std::string& text, float w, float h, float most) {
    for (float size = std::min(most, h); size >= kMinSize; size -= 1)
        if (c.textWidth(text, size) <= w) return size;
    return 0;
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A line of text centred on (cx, cy) by its ink.
void centred(Canvas& c, const std::string& text, float cx, float cy, float size, const Colour& ink) {
    float top = 0, bottom = 0;
    c.textInk(text, size, top, bottom);
    c.text(text, cx - c.textWidth(text, size) / 2, cy - (top + bottom) / 2, size, ink);
}

// The same text with a darker ring around it, legible on any ground.
void outlined(Canvas& c, const std::string& text, float cx, float cy, float size, const Colour& ink, const Colour& ring,
              float width) {
    for (int k = 0; k < 8; ++k) {
        const float a = float(k) * 3.14159265f / 4.f;
        centred(c, text, cx + width * std::cos(a), cy + width * std::sin(a), size, ring);
    }
    centred(c, text, cx, cy, size, ink);
}

void clear(Canvas& c, const Region& r) {
    c.erase(artset::roundRect(float(r.x), float(r.y), float(r.x + r.w), float(r.y + r.h), 0));
}

Colour ink(const Colour& under) {
    Colour i = artset::shade(under, 0.25f);
    i.a = under.a;
    return i;
}

void smallName(Canvas& c, const Region& r, float x, float y, float w, float h, const Colour& under) {
    const float size = fit(c, r.text, w, h, kMaxSize);
    if (size > 0) c.text(r.text, x, y, size, ink(under));
}

void dressPanel(Canvas& c, const Region& r, Colour under) {
    clear(c, r);
    const float radius = r.w >= 700 ? 0.f : std::min(16.f, std::min(r.w, r.h) / 6.f);
    artset::Paint p = artset::painted(under, 3);
    p.outline = artset::shade(under, 0.5f);
    p.outline.a = under.a;
    p.rimWidth = std::min(8.f, std::min(r.w, r.h) / 6.f);
    c.fill(artset::roundRect(r.x + 0.5f, r.y + 0.5f, r.x + r.w - 0.5f, r.y + r.h - 0.5f, radius), p);
    smallName(c, r, r.x + 6, r.y + 4, r.w - 12, std::min(float(kMaxSize), r.h - 8.f), under);
    if (r.word != "-") {
        const float size = fit(c, r.word, r.w - 24.f, std::min(r.h * 0.5f, 44.f), 44.f);
        if (size > 0) centred(c, r.word, r.x + r.w / 2.f, r.y + r.h / 2.f, size, ink(under));
    }
}

void dressButton(Canvas& c, const Region& r, Colour face) {
    clear(c, r);
    if (endsWith(r.text, "_gray") || endsWith(r.text, "_disable")) {
        const float grey = (face.r + face.g + face.b) / 3;
        face = artset::mix(face, Colour{grey, grey, grey, face.a}, 0.75f);
    }
    const float x0 = r.x + 1.f, y0 = r.y + 1.f, x1 = r.x + r.w - 1.f, y1 = r.y + r.h - 1.f;
    const float drop = std::max(2.f, std::min(6.f, r.h / 14.f));
    const float radius = std::min(24.f, std::min(r.w, r.h) / 3.f);
    Colour edge = artset::shade(face, 0.55f);
    c.flat(artset::roundRect(x0, y0 + drop, x1, y1, radius), edge);
    artset::Paint p = artset::painted(face, 2);
    p.outline = artset::shade(face, 0.5f);
    p.outline.a = face.a;
    p.light = 1.3f;
    p.rimWidth = std::min(6.f, r.h / 8.f);
    c.fill(artset::roundRect(x0, y0, x1, y1 - drop, radius), p);
    const float faceW = x1 - x0 - 2 * radius / 3 - 4, faceH = y1 - drop - y0;
    const float cx = (x0 + x1) / 2, cy = y0 + faceH / 2;
    const Colour words = ink(face);
    if (r.word == "-") {
        // No caption: the name is all a developer has to go by.
        const float size = fit(c, r.text, faceW, faceH * 0.4f, kMaxSize);
        if (size > 0) centred(c, r.text, cx, cy, size, words);
        return;
    }
    // The name small in the lower right corner, the caption large above the middle of
    // what is left.
    float nameSize = r.h >= 50 && r.w >= 90 ? fit(c, r.text, r.w * 0.6f, 10, 10) : 0;
    float room = faceH - (nameSize > 0 ? 2 * (nameSize + 2) : 0);
    if (r.word != "_") {
        const float size = fit(c, r.word, faceW, std::min(room * 0.62f, 44.f), 44.f);
        if (size > 0) centred(c, r.word, cx, cy, size, words);
        else centred(c, r.word, cx, cy, std::min(room * 0.62f, kMinSize), words);
    }
    if (nameSize > 0) {
        Colour faint = words;
        faint.a *= 0.7f;
        c.text(r.text, x1 - radius / 3 - 4 - c.textWidth(r.text, nameSize), y1 - drop - nameSize - 5, nameSize, faint);
    }
}

void dressDigit(Canvas& c, const Region& r) {
    clear(c, r);
    std::stringstream words(r.word);
    std::string glyph, hex;
    words >> glyph >> hex;
    const Colour colour = artset::rgb(uint32_t(std::stoul(hex.empty() ? "000000" : hex, nullptr, 16)));
    const Colour ring = artset::shade(colour, 0.4f);
    const float ringWidth = std::max(1.f, r.h / 20.f);
    float size = r.h * 1.1f;
    for (; size > kMinSize; size -= 1) {
        float top = 0, bottom = 0;
        c.textInk(glyph, size, top, bottom);
        if (c.textWidth(glyph, size) <= r.w - 2 * ringWidth && bottom - top <= r.h - 2 * ringWidth - 2) break;
    }
    outlined(c, glyph, r.x + r.w / 2.f, r.y + r.h / 2.f, size, colour, ring, ringWidth);
}

void dressFrame(Canvas& c, const Region& r, Colour under) {
    clear(c, r);
    under.a = 1;
    const float width = std::max(2.f, std::min(6.f, std::min(r.w, r.h) / 20.f));
    const artset::Shape outer = artset::roundRect(float(r.x), float(r.y), float(r.x + r.w), float(r.y + r.h), 8);
    const artset::Shape inner =
        artset::roundRect(r.x + width, r.y + width, r.x + r.w - width, r.y + r.h - width, std::max(1.f, 8 - width));
    c.flat(artset::subtract(outer, inner), artset::shade(under, 0.6f));
    smallName(c, r, r.x + width + 3, r.y + width + 2, r.w - 2 * width - 6, kMaxSize - 4, artset::shade(under, 0.6f));
}

void dressChip(Canvas& c, const Region& r, Colour under) {
    clear(c, r);
    artset::Paint p = artset::painted(under, 2);
    p.outline = artset::rgb(0xffffff);
    p.light = 1.35f;
    c.fill(artset::roundRect(r.x + 2.f, r.y + 2.f, r.x + r.w - 2.f, r.y + r.h - 2.f, std::min(r.w, r.h) / 2.5f), p);
}

void dressNine(Canvas& c, const Region& r, const Colour& under) {
    // The corner slices keep their size when the picture is stretched: the name goes in
    // the lower left one (a third of each side), clear of the stretched middle.
    const float w = r.w / 3.f - kMargin, h = r.h / 3.f;
    const float size = fit(c, r.text, w - 1, h - 1, kMaxSize);
    if (size > 0) c.text(r.text, r.x + kMargin, r.y + r.h - h, size, ink(under));
}

void dressPointer(Canvas& c, const Region& r) {
    clear(c, r);
    const size_t bar = r.word.find('|');
    float px = r.w / 2.f, py = r.h / 2.f, rx = 58, ry = 58;
    if (std::sscanf(r.word.c_str(), "%f,%f,%f,%f", &px, &py, &rx, &ry) < 2) return;
    const std::string caption = bar == std::string::npos ? std::string() : r.word.substr(bar + 1);
    px += r.x;
    py += r.y;
    const Colour warm = artset::rgb(0xf08a20), dark = artset::rgb(0x4a2a10);
    // The ring leaves the control inside it as it is.
    c.flat(artset::subtract(artset::ellipse(px, py, rx + 9, ry + 9), artset::ellipse(px, py, rx - 1, ry - 1)), dark);
    c.flat(artset::subtract(artset::ellipse(px, py, rx + 7, ry + 7), artset::ellipse(px, py, rx + 1, ry + 1)), warm);
    const float ring = ry;
    // The bubble on the roomier side of the point, the arrow from it to the ring.
    const float bubbleH = 84, size0 = 30;
    float size = fit(c, caption, r.w - 60.f, size0, size0);
    if (size <= 0) size = kMinSize;
    const float bubbleW = std::min(r.w - 20.f, c.textWidth(caption, size) + 48.f);
    // Above the point where there is room (what lies under a control, its name, stays in
    // sight), else below it.
    const float gap = ring + 120;
    const bool above = py - r.y - gap - bubbleH >= 10;
    float by = above ? py - gap - bubbleH : py + gap;
    by = std::max(r.y + 10.f, std::min(by, r.y + r.h - 10.f - bubbleH));
    float bx = std::max(r.x + 10.f, std::min(px - bubbleW / 2, r.x + r.w - 10.f - bubbleW));
    const float ax = std::max(bx + 20, std::min(px, bx + bubbleW - 20)), ay = above ? by + bubbleH : by;
    const float dx = px - ax, dy = py - ay, len = std::sqrt(dx * dx + dy * dy);
    if (len > ring + 30) {
        const float ux = dx / len, uy = dy / len;
        const float tipX = px - ux * (ring + 12), tipY = py - uy * (ring + 12);
        const float baseX = tipX - ux * 34, baseY = tipY - uy * 34;
        c.flat(artset::capsule(ax, ay, baseX, baseY, 9), dark);
        c.flat(artset::capsule(ax, ay, baseX, baseY, 7), warm);
        const std::vector<float> head = {tipX, tipY, baseX - uy * 24, baseY + ux * 24, baseX + uy * 24, baseY - ux * 24};
        artset::Paint p = artset::painted(warm, 2);
        p.outline = dark;
        c.fill(artset::polygon(head), p);
    }
    artset::Paint plate = artset::painted(artset::rgb(0xfff8e8, 0.94f), 3);
    plate.outline = warm;
    c.fill(artset::roundRect(bx, by, bx + bubbleW, by + bubbleH, 20), plate);
    centred(c, caption, bx + bubbleW / 2, by + bubbleH / 2, size, dark);
}

// A round seal in red, as see-through as the picture, with the word in the middle.
void dressSeal(Canvas& c, const Region& r, Colour under) {
    clear(c, r);
    under = artset::rgb(0xd03030, under.a);
    const float cx = r.x + r.w / 2.f, cy = r.y + r.h / 2.f, rad = std::min(r.w, r.h) / 2.f - 2;
    const float width = std::max(3.f, rad / 8);
    c.flat(artset::subtract(artset::ellipse(cx, cy, rad, rad), artset::ellipse(cx, cy, rad - width, rad - width)), under);
    const float size = fit(c, r.word, rad * 1.3f, rad, rad);
    if (size > 0) centred(c, r.word, cx, cy, size, under);
}

// What the town category map needs: our towns and where the map puts each one's button.
struct TownMap {
    std::vector<artset::Town> towns;
    struct Place {
        int id;
        float x, y;
    };
    std::vector<Place> places;
};

TownMap& townMap() {
    static TownMap map;
    return map;
}

// A town as its own art shows it: the map around its middle with its buildings, shrunk.
Canvas townPicture(const artset::Town& t, int w, int h) {
    Canvas map = artset::drawTownMap(t, "");
    for (const artset::TownBuilding& b : t.buildings) {
        const Canvas building = artset::drawBuilding(b, "");
        map.draw(building, b.x - building.width() / 2.f, float(t.height) - b.y - building.height() / 2.f);
    }
    // The middle of the map, filling the picture (its long side shows 70 % of the map).
    const float s = std::max(float(w) / (t.width * 0.7f), float(h) / (t.height * 0.7f));
    Canvas out(w, h);
    out.draw(map, w / 2.f - t.width / 2.f * s, h / 2.f - t.height / 2.f * s, s);
    return out;
}

void dressTownMap(Canvas& c, const Region& r) {
    clear(c, r);
    // Land and water, and a path from town to town.
    artset::Paint land = artset::painted(artset::rgb(0xa8d890), 0);
    land.light = 1.15f;
    land.dark = 0.9f;
    c.flat(artset::roundRect(float(r.x), float(r.y), float(r.x + r.w), float(r.y + r.h), 0), artset::rgb(0x78b8e0));
    c.fill(artset::roundRect(r.x + 30.f, r.y + 150.f, r.x + r.w - 30.f, r.y + r.h - 150.f, 120), land);
    const TownMap& m = townMap();
    for (size_t i = 1; i < m.places.size(); ++i) {
        const float ax = r.x + m.places[i - 1].x, ay = r.y + r.h - m.places[i - 1].y;
        const float bx = r.x + m.places[i].x, by = r.y + r.h - m.places[i].y;
        for (int k = 0; k < 24; k += 2) {
            const float t0 = k / 24.f, t1 = (k + 1) / 24.f;
            c.flat(artset::capsule(ax + (bx - ax) * t0, ay + (by - ay) * t0, ax + (bx - ax) * t1, ay + (by - ay) * t1, 5),
                   artset::rgb(0xf4ecd0));
        }
    }
    // Each town at its button's place (the button is 220 x 120 and only a frame).
    constexpr float kW = 212, kH = 112;
    for (const TownMap::Place& p : m.places) {
        const artset::Town* town = nullptr;
        for (const artset::Town& t : m.towns)
            if (t.id == p.id) town = &t;
        if (town == nullptr) continue;
        const float cx = r.x + p.x, cy = r.y + r.h - p.y;
        const float x0 = cx - kW / 2, y0 = cy - kH / 2;
        c.flat(artset::roundRect(x0 - 4, y0 - 4, x0 + kW + 4, y0 + kH + 4, 12), artset::rgb(0x5a4020));
        Canvas picture = townPicture(*town, int(kW), int(kH));
        picture.erase(artset::subtract(artset::roundRect(-2, -2, kW + 2, kH + 2, 0), artset::roundRect(0, 0, kW, kH, 10)));
        c.draw(picture, x0, y0);
        const float size = fit(c, town->name, 240, 30, 30);
        const float plateW = c.textWidth(town->name, size) + 32;
        artset::Paint plate = artset::painted(artset::rgb(0xfff4d8), 3);
        plate.outline = artset::rgb(0x5a4020);
        c.fill(artset::roundRect(cx - plateW / 2, y0 + kH + 10, cx + plateW / 2, y0 + kH + 56, 14), plate);
        centred(c, town->name, cx, y0 + kH + 33, size, artset::rgb(0x3a2a10));
    }
}

bool dress(Canvas& c, const Region& r) {
    const Colour under = c.at(r.x + r.w / 2, r.y + r.h / 2);
    if (under.a <= 0 || r.style == "shade") return false;
    if (r.style == "panel") dressPanel(c, r, under);
    else if (r.style == "button") dressButton(c, r, under);
    else if (r.style == "digit") dressDigit(c, r);
    else if (r.style == "frame") dressFrame(c, r, under);
    else if (r.style == "chip") dressChip(c, r, under);
    else if (r.style == "nine") dressNine(c, r, under);
    else if (r.style == "pointer") dressPointer(c, r);
    else if (r.style == "seal") dressSeal(c, r, under);
    else if (r.style == "townmap") dressTownMap(c, r);
    else {
        const float size = fit(c, r.text, r.w - 2 * kMargin, r.h - 2 * kMargin, kMaxSize);
        if (size <= 0) return false;
        c.text(r.text, r.x + kMargin, r.y + kMargin - 1, size, ink(under));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string assets, list, sheet, towns, categories;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--assets") assets = argv[i + 1];
        else if (a == "--list") list = argv[i + 1];
        else if (a == "--sheet") sheet = argv[i + 1];
        else if (a == "--towns") towns = argv[i + 1];
        else if (a == "--categories") categories = argv[i + 1];
    }
    if (assets.empty() || list.empty()) {
        std::fprintf(stderr, "usage: %s --assets DIR --list FILE [--sheet PNG] [--towns FILE --categories FILE]\n",
                     argc > 0 ? argv[0] : "quillmoor-label");
        return 2;
    }
    if (!towns.empty() || !categories.empty()) {
        std::string error;
        std::ifstream tf(towns), cf(categories);
        std::stringstream tt, ct;
        tt << tf.rdbuf();
        ct << cf.rdbuf();
        const nlohmann::json doc = nlohmann::json::parse(ct.str(), nullptr, false);
        if (!tf || !cf || !artset::readTowns(tt.str(), townMap().towns, error) || !doc.is_object() ||
            !doc.contains("categories") || !doc["categories"].is_array()) {
            std::fprintf(stderr, "%s: cannot read the towns (%s) or their places (%s) %s\n", argv[0], towns.c_str(),
                         categories.c_str(), error.c_str());
            return 1;
        }
        for (const auto& e : doc["categories"])
            townMap().places.push_back(
                {e.value("category_main_id", 0), e.value("x", 0.f), e.value("y", 0.f)});
    }
    std::ifstream in(list);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], list.c_str());
        return 1;
    }
    std::map<std::string, std::vector<Region>> pictures;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::stringstream row(line);
        for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
        if (cells.size() != 8 || cells[5].empty()) {
            if (!line.empty()) std::fprintf(stderr, "%s: %s: bad line: %s\n", argv[0], list.c_str(), line.c_str());
            continue;
        }
        try {
            pictures[cells[0]].push_back(
                {std::stoi(cells[1]), std::stoi(cells[2]), std::stoi(cells[3]), std::stoi(cells[4]), cells[5], cells[6],
                 cells[7]});
        } catch (const std::exception&) {
            std::fprintf(stderr, "%s: %s: bad number in: %s\n", argv[0], list.c_str(), line.c_str());
        }
    }
    if (!artset::Canvas(1, 1).textWidth("a", 10)) {
        std::fprintf(stderr, "%s: no font is installed; labels are left out\n", argv[0]);
        return 1;
    }
    int labelled = 0, failed = 0;
    artset::ContactSheet contact;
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
            if (r.x < 0 || r.y < 0 || r.w < 1 || r.h < 1 || r.x + r.w > canvas.width() || r.y + r.h > canvas.height())
                continue;
            any = dress(canvas, r) || any;
        }
        if (!sheet.empty()) contact.add(path, canvas);
        if (!any) continue;
        if (!artset::writeFile(file, canvas.png())) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], file.c_str());
            ++failed;
            continue;
        }
        ++labelled;
    }
    if (!sheet.empty() && !artset::writeFile(sheet, contact.draw().png())) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], sheet.c_str());
        ++failed;
    }
    std::printf("placeholders: %d pictures dressed\n", labelled);
    return failed ? 1 : 0;
}
