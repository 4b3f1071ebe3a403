/*
 * Draws the avatar and its hair, face and clothes as vector shapes on a 512 x 512 canvas, with the
 * figure's middle at x = 256 and y growing downwards. Each draw function adds one layer to the
 * canvas it is given, so the caller's order decides what covers what. Paired parts are built for
 * one side and mirrored, and many shapes are clipped to the layout boxes. Place tells drawHair and
 * drawEyes whether to shift parts to their atlas position or leave them on the standing figure.
 * Styles are picked by plain words, and an unknown word falls back to a simple form or draws
 * nothing.
 */
#include "Avatar.h"

#include <algorithm>
#include <cmath>

namespace artset {

using namespace layout;

namespace {

const Colour kSkin = rgb(0xf4d2b6);
const Colour kInk = rgb(0x3a2a2a);
const Colour kWhite = rgb(0xffffff);

Shape boxShape(const Box& b) { return roundRect(b.x0, b.y0, b.x1, b.y1, 0.1f); }
// Cuts a shape to its part's box, so wide sleeves or hair cannot run into the area of another
// part.
Shape clip(const Shape& s, const Box& b) { return intersect(s, boxShape(b)); }
// Reflects about x = 256, so 203 becomes 309.
float mirrorX(float x) { return 512 - x; }

// Draws a shape and its mirror image across the figure's middle.
void both(Canvas& c, const std::function<Shape(bool)>& make, const Paint& p) {
    // The shape maker does the mirroring itself: it is called with false for the side of smaller x
    // and true for the other.
    c.fill(make(false), p);
    c.fill(make(true), p);
}

Paint cloth(uint32_t colour) {
    Paint p = painted(rgb(colour), 2.f);
    p.rimWidth = 6;
    return p;
}

// A capsule down the arm, from and to being distances below the shoulder. Skin and sleeves both
// use it, so a sleeve follows the arm when only its length and radius change.
Shape arm(bool right, float from, float to, float radius) {
    const float sx = right ? mirrorX(kShoulderLX) : kShoulderLX;
    const float ex = right ? mirrorX(kShoulderLX - 2) : kShoulderLX - 2;
    const float ay = kShoulderY + 2 + from, by = kShoulderY + 2 + to;
    // The arm leans outwards by 2 pixels over a length of 58. Taking to / 58 of that keeps a short
    // sleeve on the same line: one of 24 leans 0.8, the bare arm of 56 leans 1.9.
    return clip(capsule(sx, ay, sx + (ex - sx) * (to / 58.f), by, radius), right ? kArmR : kArmL);
}

Shape leg(bool right, float from, float to, float radius) {
    const float x = right ? kHipRX : kHipLX;
    return clip(capsule(x, kHipY + from, x, kHipY + to, radius), right ? kLegR : kLegL);
}

}  // namespace

// Later shapes hide the joints of earlier ones: the torso covers the tops of the legs, and the
// head covers the upper neck and the inner halves of the ears.
void drawBody(Canvas& c, View v) {
    Paint skin = painted(kSkin, 2.f);
    skin.outline = rgb(0xb07a5a);
    both(c, [](bool r) { return leg(r, -2, 42, 8.5f); }, skin);
    both(c, [](bool r) { return clip(ellipse(r ? kHipRX + 2 : kHipLX - 2, kFeetY - 2, 11, 6), r ? kLegR : kLegL); },
         skin);
    c.fill(roundRect(229, 220, 283, 305, 12), skin);
    c.fill(roundRect(248, 196, 264, 226, 5), skin);
    both(c, [](bool r) { return arm(r, 0, 56, 7.5f); }, skin);
    both(c, [](bool r) { return clip(ellipse(r ? mirrorX(212) : 212, 294, 8, 9), r ? kArmR : kArmL); }, skin);
    // The ears span x from 196 to 210 and the head begins at 202, so about 6 pixels stick out.
    // They must be drawn before the head.
    both(c, [](bool r) { return ellipse(r ? mirrorX(203) : 203, 164, 7, 10); }, skin);
    Paint face = skin;
    face.rimWidth = 14;
    c.fill(ellipse(256, 158, 54, 52), face);
    // The nose and the faint cheeks are all that tells the two views of the body apart.
    if (v == View::Forward) {
        c.flat(capsule(255, 176, 257, 178, 1.6f), rgb(0xc89070));
        c.flat(ellipse(226, 184, 8, 4), rgb(0xf09090, 0.25f));
        c.flat(ellipse(286, 184, 8, 4), rgb(0xf09090, 0.25f));
    }
}

namespace {

// The line under the fringe at x: the face shows below it.
float fringeAt(const HairStyle& s, float x) {
    const float d = s.bangDepth;
    // 0 at the middle of the face, -1 at x = 202 and 1 at x = 310, the edges of the head.
    const float u = (x - 256) / 54;  // -1 .. 1 across the face
    float y = 128 + 12 * d;
    // A triangle wave with a period of 16 pixels that moves the line between 3 up and 4 down. The
    // spiky fringe works the same with a period of 20 and 6 pixels either way.
    if (s.bangs == "zigzag") y += 7 * std::fabs(std::fmod(std::fabs(x - 200), 16.f) - 8) / 8 - 3;
    if (s.bangs == "spiky") y += 12 * std::fabs(std::fmod(std::fabs(x - 196), 20.f) - 10) / 10 - 6;
    // Tilts the line: 16 higher at one edge of the face and 12 lower at the other.
    if (s.bangs == "swept") y += 14 * u - 2;
    // Sets y afresh instead of adding to it, so the base line above does not count. With depth 1
    // it is 126 in the middle, rises slightly to either side and falls to 142 at the edges.
    if (s.bangs == "parted") y = 116 + 10 * d + 34 * std::fabs(u) * std::fabs(u) - 18 * std::fabs(u);
    if (s.bangs == "straight") y += 4 * u * u;
    // Down at the temples.
    y += 26 * std::pow(std::fabs(u), 6);
    // The sixth power leaves the middle alone and drops the edges: it adds 0.4 halfway out and 26
    // at the edge. A straight fringe of depth 1 thus runs from 140 in the middle to 170 at the
    // temples.
    return y;
}

// The opening that drawHair cuts out of the crown. It is bounded above by the fringe line, sampled
// every 3 pixels, and around by an ellipse 2 pixels smaller than the head, which leaves a thin
// edge of hair at the sides.
Shape faceWindow(const HairStyle& s) {
    std::vector<float> p;
    for (float x = 196; x <= 316; x += 3) {
        p.push_back(x);
        p.push_back(fringeAt(s, x));
    }
    // Closes the outline well below the chin; the ellipse then sets the real lower limit.
    p.insert(p.end(), {316, 240, 196, 240});
    return intersect(polygon(p), ellipse(256, 166, 52, 50));
}

// Shapes are in figure coordinates; drawHair clips and moves them. backLength matters only to the
// long, twintails and ponytail styles, where 60 puts the lower end at 274. An unknown word gives
// an empty shape.
Shape backHairShape(const HairStyle& s) {
    const float bottom = 214 + s.backLength;
    if (s.back == "long") return roundRect(194, 120, 318, bottom, 34);
    if (s.back == "bob") return ellipse(256, 176, 66, 50);
    if (s.back == "twintails")
        return unite(capsule(200, 150, 190, bottom, 15), capsule(mirrorX(200), 150, mirrorX(190), bottom, 15));
    if (s.back == "ponytail") return unite(ellipse(308, 132, 16, 14), capsule(312, 136, 318, bottom, 13));
    if (s.back == "bun") return ellipse(256, 112, 26, 22);
    return {};
}

}  // namespace

// Paints the back hair first and the crown over it. figure() depends on the crown being the same
// with or without back hair, as it draws both forms and subtracts one from the other.
void drawHair(Canvas& c, View v, Place place, const HairStyle& s, uint32_t colour) {
    Paint hair = painted(rgb(colour), 2.f);
    hair.light = 1.3f;
    hair.dark = 0.75f;
    hair.rimWidth = 10;
    const Colour line = shade(rgb(colour), 0.62f);
    // The back hair: behind the head from the front, over the back from behind.
    if (s.back != "none" && !s.back.empty()) {
        Shape back = backHairShape(s);
        // The clip comes before the move, because the box is given in unshifted coordinates.
        back = clip(back, kBackHair);
        // In the atlas the back hair has its own place beside the head; the crown stays where it
        // is in both cases.
        const float dx = place == Place::Atlas ? kBackHairShift : 0;
        c.fill(moved(back, dx, 0), hair);
        if (s.back == "twintails" || s.back == "ponytail") {
            // The ties sit at the roots of the tails, and twintails get a second one by mirroring.
            const float tx = s.back == "ponytail" ? 309 : 201;
            c.fill(moved(ellipse(tx, 146, 7, 5), dx, 0), cloth(0xe05a7a));
            if (s.back == "twintails") c.fill(moved(ellipse(mirrorX(tx), 146, 7, 5), dx, 0), cloth(0xe05a7a));
        }
        // Five strands, 18 pixels apart. They are cut to the hair's shape before being moved along
        // with it, so short styles lose the part that would hang out.
        for (int i = -2; i <= 2; ++i) {
            const float x = 256 + i * 18.f;
            c.flat(moved(intersect(capsule(x, 200, x + i * 2, 214 + s.backLength - 10, 1.2f), back), dx, 0), line);
        }
    }
    // The crown and fringe.
    const float vol = s.volume;
    // At volume 1 the top is at 148 - 56 = 92, which is 14 above the head's top at 106. More
    // volume widens the crown and lifts it.
    Shape crown = ellipse(256, 152 - 4 * vol, 57 * vol + 2, 54 * vol + 2);
    if (s.spikes > 0) {
        std::vector<float> p;
        // Odd steps lie on the outer radius and even ones on the inner, so spikes = 5 gives 11
        // points with 5 tips. The angle runs from 189 to 351 degrees, over the top of the head,
        // since y grows downwards.
        for (int i = 0; i <= s.spikes * 2; ++i) {
            const float a = float(M_PI) * (1.05f + 0.9f * i / (s.spikes * 2));
            const float r = (i % 2 == 0 ? 52.f : 70.f) * vol;
            p.push_back(256 + std::cos(a) * r * 1.05f);
            p.push_back(150 + std::sin(a) * r);
        }
        // Joins the two ends through the head, where the crown covers the straight edge.
        p.insert(p.end(), {310, 160, 202, 160});
        crown = unite(crown, polygon(p));
    }
    // The locks are added before the face opening is cut, so they frame the face and do not cover
    // it. A length of 20 ends them at 196 plus the radius of 9.
    if (s.sideLength > 0) {
        crown = unite(crown, capsule(204, 150, 206, 176 + s.sideLength, 9));
        crown = unite(crown, capsule(mirrorX(204), 150, mirrorX(206), 176 + s.sideLength, 9));
    }
    // From behind there is no face to leave open, so the crown stays whole.
    Shape front = v == View::Forward ? subtract(crown, faceWindow(s)) : crown;
    front = clip(front, kHead);
    c.fill(front, hair);
    // Strands and a shine.
    for (int i = -3; i <= 3; ++i) {
        const float x = 256 + i * 14.f;
        // The strands fan out from 4 to 14 pixels apart and stop 4 above the fringe line, or at
        // 196 from behind. Cutting them to front keeps them off the face.
        c.flat(intersect(capsule(256 + i * 4.f, 106, x, v == View::Forward ? fringeAt(s, x) - 4 : 196, 1.1f), front),
               line);
    }
    c.flat(intersect(capsule(228, 118, 246, 110, 3.5f), front), rgb(0xffffff, 0.35f));
}

// For the atlas this draws two pairs of eyes, open and closed, at different heights; the figure
// gets the open pair at its natural height.
void drawEyes(Canvas& c, Place place, const EyeStyle& s) {
    const Colour iris = rgb(s.iris);
    for (int closed = 0; closed < 2; ++closed) {
        if (closed && place == Place::Figure) break;
        const float dy = place == Place::Figure ? 0 : (closed ? kEyeClosedShift : kEyeOpenShift);
        for (int side = 0; side < 2; ++side) {
            const float cx = side ? 276 : 236, cy = 164 + dy;
            const float out = side ? 1.f : -1.f;  // towards the outer corner
            // Brow.
            const float browY = cy - (s.shape == "narrow" ? 12 : 17);
            // The tilt is mirrored through out, which puts the outer end of each brow 3 pixels
            // below the inner one.
            c.fill(capsule(cx - 8, browY - out * 1.5f, cx + 8, browY + out * 1.5f, 1.6f), painted(kInk, 0));
            if (closed) {
                // Two strokes that meet 3 pixels lower in the middle make the shut lid. The
                // continue below then skips everything that belongs to an open eye.
                c.flat(capsule(cx - 8, cy, cx, cy + 3, 1.8f), kInk);
                c.flat(capsule(cx, cy + 3, cx + 8, cy, 1.8f), kInk);
                if (s.lashes) c.flat(capsule(cx + out * 8, cy, cx + out * 11, cy - 2, 1.2f), kInk);
                continue;
            }
            // These radii suit round eyes and any unknown shape; the words below only change them.
            float rx = 10, ry = 11.5f;
            if (s.shape == "almond") ry = 8;
            if (s.shape == "narrow") ry = 5;
            if (s.shape == "sparkle") rx = 11, ry = 13;
            if (s.shape == "sleepy") ry = 9.5f;
            Shape white = ellipse(cx, cy, rx, ry);
            // The second ellipse sits 3 pixels inwards and 2 down, so it shaves the upper edge
            // towards the outer corner and leaves the inner one as it is.
            if (s.shape == "almond") white = intersect(white, ellipse(cx - out * 3, cy + 2, rx + 3, ry + 1));
            c.fill(white, painted(kWhite, 1.2f));
            // The smaller radius decides, so the iris fits low and narrow eyes: 8.5 * 0.8 = 6.8
            // for round ones, 5 * 0.8 = 4 for narrow.
            const float ir = std::min(rx - 1.5f, ry) * (s.shape == "sparkle" ? 0.9f : 0.8f);
            // Iris and pupil are cut to the white, so they cannot spill onto the skin.
            c.fill(intersect(ellipse(cx + out * 0.8f, cy + 0.5f, ir * 0.85f, ir), white), painted(iris, 0));
            c.flat(intersect(ellipse(cx + out * 0.8f, cy + 1, ir * 0.4f, ir * 0.48f), white), rgb(0x1a1010));
            // Not mirrored: the glint is on the same side in both eyes, as from one light.
            c.flat(ellipse(cx - 2.5f, cy - ir * 0.4f, 2.2f, 2.2f), kWhite);
            if (s.shape == "sparkle") c.flat(ellipse(cx + 2.5f, cy + ir * 0.45f, 1.4f, 1.4f), kWhite);
            // Upper lid.
            c.flat(intersect(capsule(cx - rx - 1, cy - ry * 0.55f, cx + rx + 1, cy - ry * 0.75f, 2.2f),
                             ellipse(cx, cy - 1, rx + 2, ry + 2)),
                   kInk);
            // A lid in darker skin tone over the upper half of the eye. It has to follow the iris
            // and pupil, which it partly hides.
            if (s.shape == "sleepy")
                c.flat(intersect(roundRect(cx - rx - 2, cy - ry - 2, cx + rx + 2, cy - 1, 1), white), shade(kSkin, 0.9f));
            if (s.lashes) {
                c.flat(capsule(cx + out * rx, cy - ry * 0.5f, cx + out * (rx + 4), cy - ry * 0.9f, 1.3f), kInk);
                c.flat(capsule(cx + out * (rx - 2), cy - ry * 0.8f, cx + out * (rx + 1), cy - ry * 1.2f, 1.2f), kInk);
            }
        }
    }
}

// Has no Place, because the mouth is at the same spot in the atlas and on the figure. The blush is
// stronger than the cheeks of drawBody and goes over them.
void drawMouth(Canvas& c, const MouthStyle& s) {
    const Colour lip = rgb(s.colour);
    const float cx = 256, cy = 192;
    if (s.shape == "smile") {
        // The middle is 4 pixels lower than the ends, which turns the corners up.
        c.flat(capsule(cx - 9, cy - 2, cx, cy + 2, 1.8f), shade(lip, 0.7f));
        c.flat(capsule(cx, cy + 2, cx + 9, cy - 2, 1.8f), shade(lip, 0.7f));
    } else if (s.shape == "open") {
        // The rectangle cuts the ellipse flat at y = 189, leaving a mouth that is straight above
        // and round below, down to 199. The grin is made the same way, with a band of teeth.
        Shape m = intersect(ellipse(cx, cy - 2, 10, 9), roundRect(cx - 12, cy - 3, cx + 12, cy + 10, 1));
        c.fill(m, painted(shade(lip, 0.75f), 1.5f));
        c.flat(intersect(ellipse(cx, cy + 6, 6, 3.5f), m), rgb(0xf07080));
    } else if (s.shape == "small") {
        c.fill(ellipse(cx, cy, 4, 3.5f), painted(lip, 1.2f));
    } else if (s.shape == "cat") {
        c.flat(capsule(cx - 9, cy - 1, cx - 4.5f, cy + 2, 1.6f), shade(lip, 0.7f));
        c.flat(capsule(cx - 4.5f, cy + 2, cx, cy - 1, 1.6f), shade(lip, 0.7f));
        c.flat(capsule(cx, cy - 1, cx + 4.5f, cy + 2, 1.6f), shade(lip, 0.7f));
        c.flat(capsule(cx + 4.5f, cy + 2, cx + 9, cy - 1, 1.6f), shade(lip, 0.7f));
    } else if (s.shape == "grin") {
        Shape m = intersect(ellipse(cx, cy - 3, 13, 10), roundRect(cx - 14, cy - 3, cx + 14, cy + 9, 1));
        c.fill(m, painted(shade(lip, 0.7f), 1.5f));
        c.flat(intersect(roundRect(cx - 12, cy - 3, cx + 12, cy + 1, 1), m), kWhite);
    } else {
        // An unknown shape becomes a plain straight line.
        c.flat(capsule(cx - 7, cy, cx + 7, cy, 1.7f), shade(lip, 0.7f));
    }
    if (s.blush) {
        c.flat(ellipse(224, 183, 9, 5), rgb(0xf06a7a, 0.35f));
        c.flat(ellipse(288, 183, 9, 5), rgb(0xf06a7a, 0.35f));
    }
}

// A head word without a branch here, such as "none", draws nothing. Where an item is off to one
// side, its x for the back view mirrors the front one.
void drawHead(Canvas& c, View v, const Costume& k) {
    const Paint p = cloth(k.headColour);
    const std::string& h = k.head;
    const bool front = v == View::Forward;
    Shape s;
    if (h == "cap") {
        // The rectangle ends at 134 and keeps only the upper part of the ellipse, which makes a
        // dome with a flat lower edge. The beanie and bandana use the same trick.
        c.fill(clip(intersect(ellipse(256, 132, 60, 42), roundRect(180, 60, 332, 134, 1)), kHead), p);
        // The trim is a wide peak in front and a small strap behind.
        if (front) c.fill(capsule(222, 134, 300, 134, 6), cloth(k.trimColour));
        else c.fill(roundRect(246, 124, 266, 134, 3), cloth(k.trimColour));
        c.fill(ellipse(256, 91, 5, 4), cloth(k.trimColour));
    } else if (h == "beanie") {
        c.fill(clip(intersect(ellipse(256, 130, 60, 46), roundRect(180, 60, 332, 140, 1)), kHead), p);
        c.fill(roundRect(198, 126, 314, 146, 8), cloth(k.trimColour));
        c.fill(clip(ellipse(256, 94, 10, 8), kHead), cloth(k.trimColour));
    } else if (h == "hat") {
        c.fill(roundRect(214, 90, 298, 134, 16), p);
        c.fill(roundRect(214, 118, 298, 130, 2), cloth(k.trimColour));
        c.fill(clip(ellipse(256, 134, 72, 11), kHead), p);
    } else if (h == "ribbon") {
        // 294 and 218 add up to 512, so the bow stays on the same side of the head when seen from
        // behind.
        const float x = front ? 294 : 218, y = 112;
        c.fill(polygon({x, y, x - 18, y - 12, x - 18, y + 12}), p);
        c.fill(polygon({x, y, x + 18, y - 12, x + 18, y + 12}), p);
        c.fill(ellipse(x, y, 5, 5), cloth(k.trimColour));
    } else if (h == "headband") {
        // Two equal ellipses 4 pixels apart leave a crescent that is 4 thick on top, from 92 to
        // 96, and thins out at the sides.
        Shape band = subtract(ellipse(256, 150, 60, 58), ellipse(256, 154, 60, 58));
        c.fill(clip(intersect(band, roundRect(180, 60, 332, 150, 1)), kHead), p);
    } else if (h == "crown") {
        c.fill(polygon({226, 118, 226, 92, 238, 106, 250, 86, 262, 106, 274, 86, 286, 106, 286, 118}),
               painted(rgb(k.headColour), 1.8f));
        c.fill(ellipse(256, 110, 4, 4), cloth(k.trimColour));
    } else if (h == "flower") {
        const float x = front ? 296 : 216, y = 118;
        // Five petals, 72 degrees apart, around a centre drawn last to cover where they meet.
        for (int i = 0; i < 5; ++i) {
            const float a = float(M_PI) * 2 * i / 5;
            c.fill(ellipse(x + std::cos(a) * 8, y + std::sin(a) * 8, 7, 7), p);
        }
        c.fill(ellipse(x, y, 5, 5), cloth(k.trimColour));
    } else if (h == "bandana") {
        c.fill(clip(intersect(ellipse(256, 140, 61, 52), roundRect(180, 60, 332, 138, 1)), kHead), p);
        for (int i = 0; i < 4; ++i) c.flat(ellipse(226 + i * 20.f, 116 + (i % 2) * 8.f, 3, 3), rgb(k.trimColour));
        c.fill(polygon({300, 134, 318, 150, 306, 154}), p);
    }
}

// Returns false and draws nothing for items that leave the hair as it is, so callers can use the
// result to decide whether a mask is needed at all.
bool drawHeadMask(Canvas& c, View, const Costume& k) {
    if (k.head != "hat" && k.head != "beanie") return false;
    // Opaque white erases what lies under it: the hair that would stick out of the item.
    const float brim = k.head == "hat" ? 126 : 136;
    // The edge at 126 falls within the hat's band (118 to 130) and the one at 136 within the
    // beanie's cuff (126 to 146), so those cover the cut. Move them together.
    c.flat(clip(roundRect(180, 60, 332, brim, 1), kHead), kWhite);
    return true;
}

// Meant to go over drawLower: tops reach down to about 298 while skirts and trousers begin at 280.
void drawUpper(Canvas& c, View v, const Costume& k) {
    const bool front = v == View::Forward;
    const Paint p = cloth(k.upperColour);
    const Paint trim = cloth(k.trimColour);
    const std::string& u = k.upper;
    const bool longSleeves = u == "hoodie" || u == "shirt" || u == "jacket" || u == "sweater";
    const float sleeveEnd = longSleeves ? 56 : 24;
    // The body is wider than the torso's skin, 227..285 against 229..283, so no skin shows at the
    // sides.
    Shape body = clip(roundRect(227, 218, 285, u == "dress" ? 300 : 298, 11), kTorso);
    // A neckline down to y = 225 that lets the skin show. It is cut before the fill, as nothing
    // can be erased afterwards.
    if (front && (u == "tee" || u == "sweater" || u == "dress" || u == "overalls")) body = subtract(body, ellipse(256, 216, 11, 9));
    if (u == "overalls") {
        // A tee in the trim colour under a bib in the main colour.
        c.fill(body, trim);
        both(c, [&](bool r) { return arm(r, -2, 24, 9.5f); }, trim);
        // The bib is higher behind than in front, and the straps appear in both views, but the
        // buttons only in front. The return keeps the other tops' steps from painting over this.
        c.fill(roundRect(236, front ? 250 : 246, 276, 300, 5), p);
        both(c, [](bool r) { return capsule(r ? 270 : 242, 222, r ? 268 : 244, 252, 3); }, p);
        if (front) both(c, [](bool r) { return ellipse(r ? 268 : 244, 254, 2.5f, 2.5f); }, cloth(0xf0d060));
        return;
    }
    c.fill(body, p);
    // Sleeves are thicker than the bare arm's 7.5 so that they hide it. Long ones end at 56, just
    // where the arm does, and leave the hand free.
    both(c, [&](bool r) { return arm(r, -2, sleeveEnd, longSleeves ? 8.8f : 9.8f); }, p);
    // Puffed shoulders: a short, thicker piece over the top of the sleeve.
    if (u == "blouse" || u == "dress") both(c, [](bool r) { return arm(r, -3, 12, 11); }, p);
    // From behind only the hoodie has something to add, its hood; the prints, collars and buttons
    // below are for the front.
    if (!front) {
        if (u == "hoodie") c.fill(clip(ellipse(256, 228, 24, 14), kTorso), p);
        return;
    }
    if (u == "tee") c.fill(ellipse(256, 252, 10, 10), trim);
    if (u == "hoodie") {
        c.fill(clip(ellipse(256, 222, 22, 10), kTorso), p);
        c.fill(roundRect(238, 268, 274, 290, 6), p);
        both(c, [](bool r) { return capsule(r ? 262 : 250, 226, r ? 263 : 249, 246, 1.3f); }, trim);
    }
    if (u == "shirt") {
        both(c, [](bool r) {
            return r ? polygon({256, 222, 276, 216, 270, 236}) : polygon({256, 222, 236, 216, 242, 236});
        }, trim);
        for (int i = 0; i < 4; ++i) c.flat(ellipse(256, 238 + i * 14.f, 2.2f, 2.2f), shade(rgb(k.upperColour), 0.5f));
    }
    if (u == "jacket") {
        // The open front in the trim colour goes first, and the lapels in the jacket's own colour
        // are laid over its edges.
        c.fill(polygon({246, 218, 266, 218, 260, 298, 252, 298}), trim);
        both(c, [](bool r) { return r ? polygon({266, 218, 276, 222, 262, 256}) : polygon({246, 218, 236, 222, 250, 256}); },
             p);
    }
    // Three stripes, 18 apart, drawn wider than the sweater and cut to its body, so they follow
    // its outline and neckline.
    if (u == "sweater")
        for (int i = 0; i < 3; ++i) c.flat(intersect(roundRect(220, 240 + i * 18.f, 292, 246 + i * 18.f, 1), body), rgb(k.trimColour));
    if (u == "blouse" || u == "dress") {
        c.fill(polygon({256, 226, 244, 218, 244, 234}), trim);
        c.fill(polygon({256, 226, 268, 218, 268, 234}), trim);
        c.fill(ellipse(256, 226, 3.5f, 3.5f), trim);
    }
}

void drawLower(Canvas& c, View v, const Costume& k) {
    (void)v;
    const Paint p = cloth(k.lowerColour);
    const std::string& l = k.lower;
    const Paint shoes = cloth(k.shoeColour);
    // Shoes are slightly larger than the feet of drawBody and cover them. They come first so that
    // long legs fall over them.
    both(c, [](bool r) { return clip(ellipse(r ? kHipRX + 2 : kHipLX - 2, kFeetY - 2, 12, 6.5f), r ? kLegR : kLegL); }, shoes);
    if (l == "skirt" || l == "dress" || l == "longskirt") {
        const float hem = l == "skirt" ? 316 : 322;
        // Widens from 48 pixels at the waist to 62 at the hem. The torso box limits it, which is
        // why the long skirt needs the two leg pieces below to reach further down.
        c.fill(clip(polygon({232, 280, 280, 280, 287, hem, 225, hem}), kTorso), p);
        c.flat(clip(roundRect(225, hem - 4, 287, hem, 1), kTorso), shade(rgb(k.lowerColour), 0.75f));
        if (l == "longskirt") both(c, [](bool r) { return leg(r, 18, 34, 11.5f); }, p);
        return;
    }
    c.fill(clip(roundRect(229, 280, 283, 306, 6), kTorso), p);
    // Only shorts are cut off at 16; trousers, overalls and unknown words all get full legs.
    const float end = l == "shorts" ? 16 : 40;
    // Starts 6 above the hip, so the legs join the waist piece without a gap.
    both(c, [&](bool r) { return leg(r, -6, end, 10.2f); }, p);
    if (l == "overalls" || l == "trousers") c.flat(roundRect(255, 286, 257, 306, 0.5f), shade(rgb(k.lowerColour), 0.6f));
}

}  // namespace artset
