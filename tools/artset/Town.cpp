/*
 * Reads town descriptions from JSON and paints the town map, the building pictures and the notice
 * boards; it also writes the small JSON text that describes an animation. The map is built from
 * the ground up: grass, shore, roads, squares, then plants and festival lanterns. MapView turns
 * map coordinates into picture coordinates and tells where plants may stand. Random choices come
 * from one Dice, so an added or removed draw changes whatever is placed after it.
 */
#include "Town.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace artset {

namespace {

// A small fixed pseudo-random sequence: the same town gives the same picture.
class Dice {
public:
    // The multiplication spreads neighbouring seeds far apart; unsigned overflow simply wraps.
    explicit Dice(uint32_t seed) : s_(seed * 2654435761u + 1) {}
    float next() {
        s_ = s_ * 1664525u + 1013904223u;
        // The upper 24 bits divided by 2^24 give a value from 0 up to but not including 1, and 24
        // bits fit a float exactly, so rounding can't lift it to 1.
        return float(s_ >> 8) / float(1 << 24);
    }
    float range(float a, float b) { return a + (b - a) * next(); }

private:
    uint32_t s_;
};

// The nearest point is found by clamping the projection to the segment; when both ends coincide,
// the distance is to that point.
float segmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float len2 = dx * dx + dy * dy;
    float t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
    t = std::max(0.f, std::min(1.f, t));
    const float ex = px - (ax + t * dx), ey = py - (ay + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

struct MapView {
    // A reference, so the town must outlive the view.
    const Town& t;
    // Picture coordinates of a map point (the map's y grows upwards).
    float px(float x) const { return x; }
    // Flips the axis: on a map 1000 high, y = 200 lands on picture row 800.
    float py(float y) const { return float(t.height) - y; }
    float roadDistance(float x, float y) const {
        // Stays this large when no connection is usable, so a town without roads counts as far
        // from any road.
        float d = 1e9f;
        for (const auto& [a, b] : t.connections) {
            // A connection that names a point outside the list is skipped; the drawing loops below
            // use the same test, so planting and painting agree on which roads exist.
            if (a < 0 || b < 0 || a >= int(t.points.size()) || b >= int(t.points.size())) continue;
            // Measured to the middle of the road, not to its edge.
            d = std::min(d, segmentDistance(x, y, px(t.points[a].first), py(t.points[a].second), px(t.points[b].first),
                                            py(t.points[b].second)));
        }
        return d;
    }
    bool nearBuilding(float x, float y, float margin) const {
        // Half the 220 by 210 picture that drawBuilding makes, plus the margin; the boards below
        // use half of 200 by 140. A change to those canvas sizes has to be repeated here.
        for (const TownBuilding& b : t.buildings)
            if (std::fabs(x - px(b.x)) < 110 + margin && std::fabs(y - py(b.y)) < 105 + margin) return true;
        for (const TownThread& b : t.threads)
            if (std::fabs(x - px(b.x)) < 100 + margin && std::fabs(y - py(b.y)) < 70 + margin) return true;
        // The map animations stand on open ground (the fountain's basin).
        for (const TownAnimation& a : t.animations)
            if (std::fabs(x - px(a.x)) < 150 + margin && std::fabs(y - py(a.y)) < 120 + margin) return true;
        return false;
    }
};

void tree(Canvas& c, float x, float y, float s, Dice& d) {
    c.flat(ellipse(x + 6 * s, y + 34 * s, 26 * s, 9 * s), rgb(0x2a4a20, 0.25f));
    c.fill(roundRect(x - 6 * s, y + 4 * s, x + 6 * s, y + 34 * s, 3 * s), painted(rgb(0x8a5a34), 1.5f));
    const uint32_t greens[] = {0x4a9a4a, 0x3a8a50, 0x5aa040};
    // next() stays below 1, so the index is 0, 1 or 2.
    const Colour g = rgb(greens[int(d.next() * 3) % 3]);
    Paint leaves = painted(g, 2);
    leaves.light = 1.3f;
    leaves.rimWidth = 14 * s;
    // The three blobs are joined first, so a single outline and one gradient run over the whole
    // crown.
    c.fill(unite(unite(ellipse(x, y - 8 * s, 26 * s, 22 * s), ellipse(x - 16 * s, y + 6 * s, 18 * s, 15 * s)),
                 ellipse(x + 16 * s, y + 6 * s, 18 * s, 15 * s)),
           leaves);
}

void flowers(Canvas& c, float x, float y, Dice& d) {
    const uint32_t colours[] = {0xf06a8a, 0xf0d040, 0xffffff, 0xa070e0};
    for (int i = 0; i < 6; ++i) {
        // The offsets are drawn from the shared sequence, twice as wide as high, which makes the
        // patch look flat on the ground.
        const float fx = x + d.range(-22, 22), fy = y + d.range(-12, 12);
        c.fill(ellipse(fx, fy, 4.5f, 4.5f), painted(rgb(colours[int(d.next() * 4) % 4]), 1));
    }
}

}  // namespace

bool readTowns(const std::string& text, std::vector<Town>& out, std::string& error) {
    try {
        const nlohmann::json j = nlohmann::json::parse(text);
        // The town ids are the object's keys. The library keeps keys sorted as text, so "10" comes
        // before "2" in out.
        for (const auto& [key, tj] : j.at("towns").items()) {
            Town t;
            t.id = std::stoi(key);
            t.name = tj.value("name", "");
            t.theme = tj.value("theme", "square");
            t.event = tj.value("event", "");
            t.width = tj.at("size").at(0);
            t.height = tj.at("size").at(1);
            for (const auto& p : tj.at("points")) t.points.push_back({p.at(0), p.at(1)});
            for (const auto& c : tj.at("connections")) t.connections.push_back({c.at(0), c.at(1)});
            // Buildings, threads, animations and npcs may be absent and then count as empty, while
            // size, points and connections are required.
            for (const auto& b : tj.value("buildings", nlohmann::json::array())) {
                TownBuilding tb;
                tb.filename = b.at("filename");
                tb.kind = b.value("kind", "house");
                tb.label = b.value("label", "");
                tb.x = b.at("x");
                tb.y = b.at("y");
                tb.colour = uint32_t(std::stoul(b.value("colour", "e0c070"), nullptr, 16));
                t.buildings.push_back(tb);
            }
            for (const auto& b : tj.value("threads", nlohmann::json::array()))
                t.threads.push_back({b.at("category_sub_id"), b.at("x"), b.at("y"), b.value("name", "")});
            for (const auto& a : tj.value("animations", nlohmann::json::array()))
                t.animations.push_back({a.at("filename"), a.at("x"), a.at("y"), a.value("frames", 30)});
            for (const auto& n : tj.value("npcs", nlohmann::json::array())) {
                // The reply carries every value as decimal text.
                TownNpc npc;
                // A plain JSON number here would throw and make the whole read fail, as would text
                // that doesn't start with a number.
                npc.id = std::stoi(n.at("npc_chara_id").get<std::string>());
                npc.sex = std::stoi(n.at("sex").get<std::string>());
                const char* keys[] = {"avatar_no_hair", "avatar_no_eye", "avatar_no_mouth", "avatar_no_head",
                                      "avatar_no_upper_body", "avatar_no_lower_body"};
                // The order of the keys decides which part lands at which index of npc.parts.
                for (int i = 0; i < 6; ++i) npc.parts[i] = std::stoi(n.at(keys[i]).get<std::string>());
                t.npcs.push_back(npc);
            }
            // Towns finished before an error stay in out even though the result is false.
            out.push_back(t);
        }
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

Canvas drawTownMap(const Town& t, const std::string& event) {
    Canvas c(t.width, t.height);
    const MapView v{t};
    const float W = float(t.width), H = float(t.height);
    Paint grass = painted(rgb(t.theme == "seaside" ? 0x9ccc70 : 0x8cc474), 0);
    grass.light = 1.1f;
    grass.dark = 0.88f;
    grass.rim = 0.8f;
    // The shape is the whole map, so this darkens a band 120 pixels wide along the picture's
    // border.
    grass.rimWidth = 120;
    c.fill(roundRect(0, 0, W, H, 1), grass);
    // A different seed for events gives them their own planting: town 2 uses 194 without an event
    // and 207 with one. The event's name doesn't matter here.
    Dice d(uint32_t(t.id) * 97 + (event.empty() ? 0 : 13));
    if (t.theme == "seaside") {
        // The shore along the bottom: sand, then the sea with its waves.
        c.fill(roundRect(-20, H - 440, W + 20, H + 20, 60), painted(rgb(0xf0dca0), 0));
        Paint sea = painted(rgb(0x4a90d0), 0);
        sea.light = 1.2f;
        // Starts 110 pixels below the sand's edge, which leaves the beach strip. Both areas run 20
        // pixels past the canvas so that their rounded lower corners fall outside the picture.
        c.fill(roundRect(-20, H - 330, W + 20, H + 20, 40), sea);
        for (int i = 0; i < 40; ++i) {
            const float x = d.range(20, W - 20), y = d.range(H - 300, H - 20);
            c.flat(capsule(x - 14, y, x + 14, y, 2), rgb(0xffffff, 0.5f));
        }
    }
    // Patches of darker grass.
    for (int i = 0; i < 40; ++i) {
        // On the seaside map the patches have their centres above the shore.
        const float x = d.range(0, W), y = d.range(0, t.theme == "seaside" ? H - 450 : H);
        c.flat(ellipse(x, y, d.range(40, 120), d.range(25, 60)), rgb(0x5a9a4a, 0.12f));
    }
    // Roads along the connections, then a small square at every point.
    Paint road = painted(rgb(0xe8d4a0), 3);
    road.outline = rgb(0xa88a58);
    road.rimWidth = 10;
    for (const auto& [a, b] : t.connections) {
        if (a < 0 || b < 0 || a >= int(t.points.size()) || b >= int(t.points.size())) continue;
        c.fill(capsule(v.px(t.points[a].first), v.py(t.points[a].second), v.px(t.points[b].first), v.py(t.points[b].second),
                       30),
               road);
    }
    // A second pass once every road has its outline: the narrower flat strip covers outlines that
    // cross another road, so junctions look joined.
    for (const auto& [a, b] : t.connections) {
        if (a < 0 || b < 0 || a >= int(t.points.size()) || b >= int(t.points.size())) continue;
        c.flat(capsule(v.px(t.points[a].first), v.py(t.points[a].second), v.px(t.points[b].first), v.py(t.points[b].second),
                       26),
               rgb(0xecdcac));
    }
    for (const auto& [x, y] : t.points) c.fill(ellipse(v.px(x), v.py(y), 42, 34), painted(rgb(0xf0e2b8), 2));
    for (const TownAnimation& a : t.animations) {
        // Other animations and themes get no basin, though nearBuilding keeps plants away from all
        // of them.
        if (t.theme != "square" || a.name != "fountain") continue;
        // The basin under the fountain's animation, in the square between the roads, away
        // from the points where avatars stand.
        const float x = v.px(a.x), y = v.py(a.y);
        c.fill(ellipse(x, y, 150, 120), painted(rgb(0xd8d0c0), 3));
        c.fill(ellipse(x, y, 70, 50), painted(rgb(0xb0b0b8), 3));
        Paint water = painted(rgb(0x60b0e8), 0);
        water.light = 1.4f;
        c.fill(ellipse(x, y, 60, 42), water);
        c.fill(roundRect(x - 10, y - 50, x + 10, y, 4), painted(rgb(0xc0c0c8), 2));
        c.fill(ellipse(x, y - 52, 22, 9), painted(rgb(0x80c8f0), 2));
    }
    // The pier starts at point index 14, so the list needs at least 15 points.
    if (t.theme == "seaside" && t.points.size() > 14) {
        // A pier from the beach point out into the sea.
        const float x = v.px(t.points[14].first), y = v.py(t.points[14].second);
        c.fill(roundRect(x - 30, y, x + 30, H - 60, 4), painted(rgb(0xa87a4a), 2));
        // A dark line every 18 pixels marks the planks.
        for (float py = y + 10; py < H - 60; py += 18) c.flat(roundRect(x - 28, py, x + 28, py + 2, 0.5f), rgb(0x6a4a2a));
    }
    // Trees and flowers away from the roads, buildings and boards.
    for (int i = 0; i < 260; ++i) {
        // 260 tries, not 260 plants: a rejected spot is dropped without a replacement, so crowded
        // maps get fewer.
        const float x = d.range(30, W - 30), y = d.range(30, H - 60);
        // Ends 30 pixels above the sand, which begins at H - 440.
        if (t.theme == "seaside" && y > H - 470) continue;
        // 70 from the middle of the road is 40 beyond its edge, because roads are 30 pixels to
        // either side.
        if (v.roadDistance(x, y) < 70 || v.nearBuilding(x, y, 20)) continue;
        if (d.next() < 0.6f) tree(c, x, y, d.range(0.8f, 1.3f), d);
        else flowers(c, x, y, d);
    }
    if (event == "festival") {
        // Lanterns along every road.
        const uint32_t colours[] = {0xe04040, 0xf0c030, 0xf08030};
        for (const auto& [a, b] : t.connections) {
            if (a < 0 || b < 0 || a >= int(t.points.size()) || b >= int(t.points.size())) continue;
            const float ax = v.px(t.points[a].first), ay = v.py(t.points[a].second);
            const float bx = v.px(t.points[b].first), by = v.py(t.points[b].second);
            const float len = std::hypot(bx - ax, by - ay);
            // A unit vector at right angles to the road. Two points in the same place make len
            // zero, but then the loop below doesn't run and the values go unused.
            const float nx = -(by - ay) / len, ny = (bx - ax) / len;
            // Keeps the lanterns off the squares at both ends: a road of length 200 gets them at
            // 50 and 110, and one of 90 or less gets none.
            for (float s = 50; s < len - 40; s += 60) {
                // 40 pixels to the side puts the lantern just beyond the road's edge.
                const float x = ax + (bx - ax) * s / len + nx * 40, y = ay + (by - ay) * s / len + ny * 40;
                c.flat(capsule(x, y - 22, x, y - 8, 1.5f), rgb(0x5a3a2a));
                // s = 50, 110 and 170 give indexes 0, 1 and 2, so the colours take turns along the
                // road.
                c.fill(ellipse(x, y, 9, 11), painted(rgb(colours[int(s / 60) % 3]), 1.5f));
                c.flat(ellipse(x, y, 4, 5), rgb(0xfff0a0, 0.6f));
            }
        }
    }
    return c;
}

// Each kind draws its own walls and roof on the same 220 by 210 canvas; door, sign and garland
// then go on top at shared places. A kind without its own case gets the gabled house with a
// chimney.
Canvas drawBuilding(const TownBuilding& b, const std::string& event) {
    Canvas c(220, 210);
    const Colour wall = rgb(b.colour);
    const Colour roof = shade(wall, 0.55f);
    c.flat(ellipse(112, 196, 96, 12), rgb(0x203010, 0.25f));
    if (b.kind == "tower") {
        c.fill(roundRect(66, 40, 154, 198, 6), painted(wall, 2.5f));
        c.fill(polygon({56, 48, 110, 4, 164, 48}), painted(roof, 2.5f));
        c.fill(ellipse(110, 80, 24, 24), painted(rgb(0xfaf6e8), 2));
        c.flat(capsule(110, 80, 110, 64, 2), rgb(0x2a2a2a));
        c.flat(capsule(110, 80, 122, 84, 2), rgb(0x2a2a2a));
    } else if (b.kind == "library") {
        c.fill(roundRect(24, 86, 196, 198, 4), painted(wall, 2.5f));
        c.fill(polygon({16, 90, 110, 34, 204, 90}), painted(roof, 2.5f));
        for (int i = 0; i < 4; ++i) c.fill(roundRect(40 + i * 40.f, 104, 52 + i * 40.f, 196, 3), painted(rgb(0xf0ece0), 1.5f));
    } else {
        c.fill(roundRect(26, 84, 194, 198, 6), painted(wall, 2.5f));
        if (b.kind == "shop" || b.kind == "cafe") {
            c.fill(roundRect(18, 70, 202, 92, 4), painted(roof, 2.5f));
            // A striped awning over the window.
            for (int i = 0; i < 8; ++i)
                c.fill(polygon({30 + i * 20.f, 118, 50 + i * 20.f, 118, 50 + i * 20.f, 136, 30 + i * 20.f, 136}),
                       painted(i % 2 ? rgb(0xffffff) : (b.kind == "cafe" ? rgb(0xd04a3a) : rgb(0x3a7ad0)), 1.2f));
        } else {
            c.fill(polygon({14, 92, 110, 18, 206, 92}), painted(roof, 2.5f));
            c.fill(roundRect(150, 30, 170, 66, 2), painted(shade(roof, 0.9f), 2));
        }
    }
    // Door and windows.
    c.fill(roundRect(94, 148, 126, 198, 10), painted(rgb(0x8a5a34), 2));
    c.flat(ellipse(120, 174, 2.5f, 2.5f), rgb(0xf0d060));
    // The tower's wall spans x 66 to 154, too narrow for windows at 46 and 146.
    if (b.kind != "tower") {
        for (float x : {46.f, 146.f}) {
            c.fill(roundRect(x, 142, x + 30, 176, 3), painted(rgb(0xa8d8f0), 2));
            c.flat(roundRect(x + 14, 142, x + 16, 176, 0.5f), rgb(0x5a6a7a));
        }
    }
    // The sign with the building's name, readable on a screenshot.
    if (!b.label.empty()) {
        const float size = 18;
        // The sign grows with the text plus 10 pixels on both sides and is at least 60 wide.
        // Nothing shrinks a long label, so one wider than the canvas is cut off.
        const float w = std::max(60.f, c.textWidth(b.label, size) + 20);
        // On the tower the sign moves down to clear the clock, whose lower edge is at 104.
        const float y0 = b.kind == "tower" ? 110 : 94;
        c.fill(roundRect(110 - w / 2, y0, 110 + w / 2, y0 + 26, 5), painted(rgb(0xfaf2dc), 2));
        c.text(b.label, 110 - c.textWidth(b.label, size) / 2, y0 + 2, size, rgb(0x4a2a1a));
    }
    if (event == "festival") {
        // A garland across the front.
        const uint32_t colours[] = {0xe04040, 0xf0c030, 0x40a0e0, 0x60c060};
        for (int i = 0; i < 9; ++i) {
            // The sine lets the flags rise and fall by 6 pixels around y = 80, like a hanging
            // string.
            const float x = 28 + i * 20.f, y = 80 + 6 * std::sin(i * 0.7f);
            c.fill(polygon({x, y, x + 16, y, x + 8, y + 14}), painted(rgb(colours[i % 4]), 1));
        }
    }
    return c;
}

Canvas drawBoard(const TownThread& t) {
    Canvas c(200, 140);
    c.flat(ellipse(100, 132, 70, 7), rgb(0x203010, 0.25f));
    for (float x : {40.f, 160.f}) c.fill(roundRect(x - 6, 70, x + 6, 134, 3), painted(rgb(0x7a4a2a), 1.5f));
    Paint wood = painted(rgb(0xc89858), 3);
    wood.rimWidth = 10;
    c.fill(roundRect(8, 8, 192, 96, 10), wood);
    c.fill(roundRect(18, 18, 182, 86, 6), painted(rgb(0xf6eed8), 1.5f));
    const std::string title = t.name.empty() ? "Board" : t.name;
    // The limit of 156 leaves 4 pixels on both sides of the 164 pixel wide paper. The size stops
    // at 10, so a very long name can still run over.
    float size = 20;
    while (size > 10 && c.textWidth(title, size) > 156) size -= 1;
    c.text(title, 100 - c.textWidth(title, size) / 2, 26, size, rgb(0x3a2a1a));
    const std::string number = "No." + std::to_string(t.id);
    c.text(number, 100 - c.textWidth(number, 14) / 2, 58, 14, rgb(0x7a5a3a));
    c.fill(ellipse(30, 26, 4, 4), painted(rgb(0xd04040), 1));
    c.fill(ellipse(170, 26, 4, 4), painted(rgb(0xd04040), 1));
    return c;
}

std::string animationData(const std::string& name, int frames) {
    nlohmann::json doc = {{"format", "quillmoor-ssbp"},
                          {"version", 1},
                          {"fps", 30},
                          {"animations", {{name + "/anime_1", {{"frames", frames}}}}}};
    return doc.dump(2) + "\n";
}

}  // namespace artset
