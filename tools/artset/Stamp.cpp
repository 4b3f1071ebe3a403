/*
 * Reads stamp packages from JSON and draws their pictures: the stamps, the tab picture and the
 * shop preview. All three build on character, whose measures are fractions of the radius so that
 * one figure works at every size, and the stamp and the preview add text through word. Later
 * shapes cover earlier ones, so the order of the drawing calls is part of the picture.
 */
#include "Stamp.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace artset {

namespace {

const Colour kInk = rgb(0x3a2a2a);

// The character's face at (cx, cy) of radius r.
void character(Canvas& c, const StampPackage& p, const std::string& face, float cx, float cy, float r, bool grey) {
    Colour body = rgb(p.colour);
    if (grey) {
        // Weighted brightness, with green counting most, so that different body colours keep
        // different greys.
        const float l = 0.3f * body.r + 0.59f * body.g + 0.11f * body.b;
        body = {l, l, l, 1};
    }
    // The outline grows with the figure: about 3.5 pixels at radius 76 and 1.5 at radius 32.
    Paint skin = painted(body, r / 22);
    skin.rimWidth = r / 3;
    skin.light = 1.25f;
    if (p.character == "cat") {
        // s mirrors the ear to both sides. The ears come before the head, which then covers their
        // lower corners.
        for (float s : {-1.f, 1.f})
            c.fill(polygon({cx + s * r * 0.85f, cy - r * 0.2f, cx + s * r * 0.75f, cy - r * 1.15f, cx + s * r * 0.2f, cy - r * 0.8f}),
                   skin);
    }
    c.fill(ellipse(cx, cy, r, r * 0.92f), skin);
    if (p.character == "pal") {
        // Hair over the crown.
        Paint hair = painted(grey ? rgb(0x505050) : rgb(0x5a3a24), r / 22);
        // An ellipse slightly wider than the head, minus a lower one, leaves a cap over the top
        // and sides and keeps the face free.
        c.fill(subtract(ellipse(cx, cy - r * 0.1f, r * 1.04f, r * 0.98f), ellipse(cx, cy + r * 0.3f, r * 0.95f, r * 0.8f)),
               hair);
    }
    const float ex = r * 0.36f, ey = cy - r * 0.08f, er = r * 0.12f;
    // Line width for eyes, brows and mouth; the lower limit takes effect for radii below 21.
    const float w = std::max(1.5f, r / 14);
    for (float s : {-1.f, 1.f}) {
        const float x = cx + s * ex;
        if (face == "happy" || face == "joy") {
            c.flat(capsule(x - er, ey + er * 0.4f, x, ey - er * 0.5f, w), kInk);
            c.flat(capsule(x, ey - er * 0.5f, x + er, ey + er * 0.4f, w), kInk);
        } else if (face == "sleepy" || (face == "wink" && s > 0)) {
            // A wink closes just the eye on the right (s = 1); the left one falls through to the
            // open eye below.
            c.flat(capsule(x - er, ey, x + er, ey, w), kInk);
        } else if (face == "love") {
            // A heart made of two discs and a triangle. They are united before painting so that
            // one outline runs around the whole and none shows inside.
            c.fill(unite(ellipse(x - er * 0.45f, ey - er * 0.2f, er * 0.6f, er * 0.6f),
                         unite(ellipse(x + er * 0.45f, ey - er * 0.2f, er * 0.6f, er * 0.6f),
                               polygon({x - er * 1.02f, ey, x + er * 1.02f, ey, x, ey + er * 1.1f}))),
                   painted(grey ? rgb(0x707070) : rgb(0xe04060), 1));
        } else {
            // Face names without a case of their own, such as "smile", end here with open eyes.
            const float big = face == "surprised" ? 1.35f : 1.f;
            c.fill(ellipse(x, ey, er * big * 0.8f, er * big), painted(kInk, 0));
            c.flat(ellipse(x - er * 0.3f, ey - er * 0.35f, er * 0.3f, er * 0.3f), rgb(0xffffff));
        }
        if (face == "angry") c.flat(capsule(x - s * er * 1.2f, ey - er * 2.2f, x + s * er * 0.8f, ey - er * 1.4f, w), kInk);
        if (face == "sad") c.flat(capsule(x - s * er * 1.1f, ey - er * 2.0f, x + s * er * 0.9f, ey - er * 1.4f, w), kInk);
    }
    // Cheeks and mouth.
    if (!grey) {
        c.flat(ellipse(cx - r * 0.62f, cy + r * 0.2f, r * 0.14f, r * 0.08f), rgb(0xf06a7a, 0.45f));
        c.flat(ellipse(cx + r * 0.62f, cy + r * 0.2f, r * 0.14f, r * 0.08f), rgb(0xf06a7a, 0.45f));
    }
    const float my = cy + r * 0.32f, mw = r * 0.2f;
    if (face == "surprised") {
        c.fill(ellipse(cx, my + mw * 0.3f, mw * 0.55f, mw * 0.7f), painted(rgb(0x8a3a3a), 1));
    } else if (face == "sad" || face == "angry") {
        c.flat(capsule(cx - mw, my + mw * 0.4f, cx, my, w), kInk);
        c.flat(capsule(cx, my, cx + mw, my + mw * 0.4f, w), kInk);
    } else if (face == "flat" || face == "sleepy") {
        c.flat(capsule(cx - mw * 0.7f, my, cx + mw * 0.7f, my, w), kInk);
    } else if (face == "joy" || face == "happy") {
        // An open mouth: the box cuts the ellipse at its middle and keeps the lower half, giving a
        // flat top edge.
        c.fill(intersect(ellipse(cx, my - mw * 0.2f, mw * 1.1f, mw), roundRect(cx - mw * 1.2f, my - mw * 0.2f, cx + mw * 1.2f, my + mw, 1)),
               painted(rgb(0x8a3a3a), 1));
    } else {
        // The fallback smile, two strokes meeting at a lower middle point. It also serves "love"
        // and "wink".
        c.flat(capsule(cx - mw, my - mw * 0.2f, cx, my + mw * 0.3f, w), kInk);
        c.flat(capsule(cx, my + mw * 0.3f, cx + mw, my - mw * 0.2f, w), kInk);
    }
}

// The size drops in steps of 2 until the text leaves 12 pixels free on both sides, or until it
// reaches 10 or less, where a long text may still run over. On a 280 pixel stamp the limit is 256.
void word(Canvas& c, const std::string& text, float cx, float y, float size, const Colour& colour) {
    while (size > 10 && c.textWidth(text, size) > c.width() - 24) size -= 2;
    const float w = c.textWidth(text, size);
    // A white outline behind the letters keeps them readable on any background.
    for (float dx : {-2.f, 0.f, 2.f})
        for (float dy : {-2.f, 0.f, 2.f}) c.text(text, cx - w / 2 + dx, y + dy, size, rgb(0xffffff));
    // Drawn last, over the shifted white copies, which remain visible as a rim two pixels wide.
    c.text(text, cx - w / 2, y, size, colour);
}

}  // namespace

bool readStamps(const std::string& text, std::vector<StampPackage>& out, std::string& error) {
    try {
        // Parse errors, missing required keys, wrong types and bad colour numbers all arrive as
        // exceptions and become the error text.
        const nlohmann::json j = nlohmann::json::parse(text);
        for (const auto& pj : j.at("packages")) {
            StampPackage p;
            p.id = pj.at("id");
            p.name = pj.value("name", "");
            p.character = pj.value("character", "blob");
            // Hexadecimal digits without a prefix: "f6c840" becomes 0xf6c840.
            p.colour = uint32_t(std::stoul(pj.value("colour", "f6c840"), nullptr, 16));
            for (const auto& s : pj.at("stamps")) p.stamps.push_back({s.at(0), s.at(1)});
            // A package is added once it is complete, so after a failure out still holds those
            // read before the bad one.
            out.push_back(p);
        }
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

Canvas drawStamp(const StampPackage& p, size_t index) {
    Canvas c(280, 280);
    // at() throws for an index past the last stamp; the caller keeps index below stamps.size().
    const auto& [text, face] = p.stamps.at(index);
    // The figure sits low with clear space above it: the shop's stamp grid lays its rows
    // close under the top of its view, which cuts into the top of each picture.
    c.flat(ellipse(140, 248, 70, 10), rgb(0x000000, 0.12f));
    character(c, p, face, 140, 158, 76, false);
    // The word comes after the figure because it overlaps the chin, which reaches down to about y
    // = 228.
    word(c, text, 140, 226, 34, shade(rgb(p.colour), 0.45f));
    return c;
}

Canvas drawStampThumbnail(const StampPackage& p, bool grey) {
    Canvas c(120, 120);
    Paint card = painted(grey ? rgb(0xe8e8e8) : rgb(0xfff4d8), 2.5f);
    c.fill(roundRect(3, 3, 117, 117, 16), card);
    // A package without stamps still gets a picture, with the default face.
    character(c, p, p.stamps.empty() ? "smile" : p.stamps[0].second, 60, 62, 40, grey);
    return c;
}

Canvas drawStampPreview(const StampPackage& p) {
    // Square and small: the shop row shows it at 0.48 left of the name (x 158), the detail at
    // 0.9 centred at x 120, left of the name and the purchase buttons.
    Canvas c(240, 240);
    c.fill(roundRect(2, 2, 238, 238, 20), painted(rgb(0xfffaf0), 3));
    // At most four faces, two to a row: index 3 lands at x = 70 + 100 = 170 and y = 58 + 76 = 134.
    const size_t n = std::min<size_t>(4, p.stamps.size());
    for (size_t i = 0; i < n; ++i)
        character(c, p, p.stamps[i].second, 70 + 100 * float(i % 2), 58 + 76 * float(i / 2), 32, false);
    word(c, p.name, 120, 200, 28, shade(rgb(p.colour), 0.45f));
    return c;
}

}  // namespace artset
