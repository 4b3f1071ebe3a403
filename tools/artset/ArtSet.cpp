/*
 * Turns a JSON catalogue of avatar parts into a map from relative path to a function that makes
 * that file's bytes, then writes the map to a folder on several threads. readCatalogue fills the
 * Catalogue, makeTree or makeViewerSet builds the map from it, and writeFiles runs the makers.
 * Little is drawn while the map is built: makers hold copies of their part data, but the thumbnail
 * and viewer makers refer to the Catalogue, so it must stay unchanged until writeFiles returns.
 * hairNumbers and hairOf share one numbering scheme for hair pictures, and composeTexture relies
 * on it too.
 */
#include "ArtSet.h"

#include <atomic>
#include <filesystem>
#include <thread>

#include <nlohmann/json.hpp>

#include "AvatarModel.h"

namespace artset {

namespace {

using nlohmann::json;

// Reads a colour written as a base 16 string, with or without a leading 0x. A missing key gives
// the fallback, but a value that is no string or does not start as a hex number throws, which
// readCatalogue turns into its error.
uint32_t hex(const json& j, const char* key, uint32_t fallback = 0) {
    if (!j.contains(key)) return fallback;
    return uint32_t(std::stoul(j.at(key).get<std::string>(), nullptr, 16));
}

// No key is required here: an empty object gives straight bangs of depth 1 at volume 1, with no
// back hair, side locks or spikes. A key of the wrong type still throws.
HairStyle hairFrom(const json& j) {
    HairStyle h;
    h.name = j.value("name", "");
    h.volume = j.value("volume", 1.f);
    h.bangs = j.value("bangs", "straight");
    h.bangDepth = j.value("bangDepth", 1.f);
    h.sideLength = j.value("sideLength", 0.f);
    h.back = j.value("back", "none");
    h.backLength = j.value("backLength", 0.f);
    h.spikes = j.value("spikes", 0);
    return h;
}

std::vector<uint8_t> bytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The pointer goes into the catalogue's vector, so it is valid only while that vector is left
// alone. An unknown word gives null, which callers treat as a body without parts of its own.
const SexParts* sexNamed(const Catalogue& c, const std::string& word) {
    for (const SexParts& s : c.sexes)
        if (s.word == word) return &s;
    return nullptr;
}

// Searches by the costume's own number, not its position, so the list may have gaps and any order.
// With a repeated number the first entry wins.
const Costume* costumeOf(const SexParts& s, int number) {
    for (const Costume& k : s.costumes)
        if (k.number == number) return &k;
    return nullptr;
}

// The hat hair owns 270 to 299, one number for each of the 30 colour places of a hair type.
constexpr int kHatHairBase = 270;
// Head item for which composeTexture swaps a woman's hair for the hat hair.
constexpr int kHatHead = 5;

// The default look of a sex: the first of each part, the plain costume 36.
Look defaultLook(const std::string& sex) { return {sex, {1, 1, 1, 36, 36, 36}}; }

// A picture of the figure as it stands (for thumbnails): the back hair behind the body,
// the eyes in place.
Canvas figure(const Catalogue& c, const Look& look, bool withHair, bool withFace, const Costume* head,
              const Costume* upper, const Costume* lower) {
    Canvas canvas(512, 512);
    const SexParts* s = sexNamed(c, look.sex);
    HairStyle hair;
    uint32_t colour = 0;
    // The null test must come before *s is used, and hair and colour hold a real style only when
    // hasHair is true.
    const bool hasHair = withHair && s && hairOf(c, *s, look.parts[0], hair, colour);
    // The crown and fringe alone (drawn over the face later), and the back hair behind
    // the body: the whole hair less the crown.
    Canvas front(512, 512);
    // drawHair paints back hair and crown in one go, but here the body has to lie between them. So
    // the crown is drawn alone into front, and the back hair is won by drawing the whole hair and
    // taking front away from it.
    if (hasHair) {
        HairStyle crownOnly = hair;
        crownOnly.back = "none";
        drawHair(front, View::Forward, Place::Figure, crownOnly, colour);
        if (hair.back != "none" && !hair.back.empty()) {
            Canvas back(512, 512);
            drawHair(back, View::Forward, Place::Figure, hair, colour);
            // Scales the back picture's alpha by what front leaves open: under an opaque crown
            // pixel it becomes 0, under an empty one it stays, and 200 under a crown alpha of 128
            // becomes 200 * 127 / 255 = 99. Otherwise the crown would still show behind the head
            // where a hat's mask later cuts it out of front.
            for (size_t i = 0; i < back.rgba().size(); i += 4)
                back.rgba()[i + 3] = uint8_t(back.rgba()[i + 3] * (255 - front.rgba()[i + 3]) / 255);
            canvas.over(back);
        }
    }
    drawBody(canvas, View::Forward);
    // Lower before upper, so the hem of a top lies over the waistband.
    if (lower) drawLower(canvas, View::Forward, *lower);
    if (upper) drawUpper(canvas, View::Forward, *upper);
    if (withFace && s) {
        // Part numbers count from 1 and the vectors from 0. A number outside the list draws no
        // eyes instead of reading past the end; the mouth below follows the same rule.
        if (look.parts[1] >= 1 && look.parts[1] <= int(s->eyes.size())) drawEyes(canvas, Place::Figure, s->eyes[look.parts[1] - 1]);
        if (look.parts[2] >= 1 && look.parts[2] <= int(s->mouths.size())) drawMouth(canvas, s->mouths[look.parts[2] - 1]);
    }
    if (hasHair) {
        if (head) {
            // The mask is applied to front while it is still a separate picture, so it cuts hair
            // and leaves the face and body whole.
            Canvas mask(512, 512);
            if (drawHeadMask(mask, View::Forward, *head)) front.applyMask(mask);
        }
        canvas.over(front);
    }
    // The head item goes on last, over the hair and the cut edge left by the mask.
    if (head) drawHead(canvas, View::Forward, *head);
    return canvas;
}

// A thumbnail: a rounded card with a region of a figure picture fitted into it.
std::vector<uint8_t> thumbnail(const Canvas& picture, float x0, float y0, float x1, float y1, int w, int h,
                               uint32_t card, bool empty = false) {
    Canvas t(w, h);
    Paint p = painted(rgb(card), 3.f);
    p.light = 1.08f;
    p.dark = 0.92f;
    t.fill(roundRect(2, 2, w - 2.f, h - 2.f, 18), p);
    if (empty) {
        // Nothing worn there: a struck-out ring.
        Paint ring = painted(rgb(0xc0b0a8), 0);
        t.fill(subtract(ellipse(w / 2.f, h / 2.f, 40, 40), ellipse(w / 2.f, h / 2.f, 32, 32)), ring);
        t.fill(capsule(w / 2.f - 26, h / 2.f + 26, w / 2.f + 26, h / 2.f - 26, 4), ring);
        return t.png();
    }
    const float margin = 12;
    // The smaller ratio keeps the region's proportions inside a 12 pixel margin. For the region
    // 186..326 by 208..330 on a 200 x 200 card the ratios are 176 / 140 = 1.26 and 176 / 122 =
    // 1.44, so 1.26 is used. The region must have a width and a height above zero.
    const float s = std::min((w - 2 * margin) / (x1 - x0), (h - 2 * margin) / (y1 - y0));
    Canvas crop(int(x1 - x0), int(y1 - y0));
    // Shifting the picture by minus the region's corner puts that corner at 0,0, and the small
    // canvas cuts off the rest of the figure, which would otherwise spill over the card.
    crop.draw(picture, -x0, -y0, 1);
    // Half of the unused space goes on each side: in the 1.26 case above, 12 pixels left and right
    // and about 23 above and below.
    t.draw(crop, (w - (x1 - x0) * s) / 2, (h - (y1 - y0) * s) / 2, s);
    return t.png();
}

}  // namespace

// Each type has a block of 30 numbers, so type 2 (counted from 0) in colour 5 is 2 * 30 + 5 = 65.
// Colours that are not listed leave gaps in the block. hairOf does the reverse, so the two must
// change together.
std::vector<int> hairNumbers(const Catalogue& c, const SexParts& s) {
    std::vector<int> n;
    for (size_t type = 0; type < s.hair.size(); ++type)
        for (const auto& colour : c.hairColours) n.push_back(int(type) * 30 + colour.first);
    // All 30 numbers are given out even when fewer colours are listed; hairOf then repeats the
    // list.
    if (s.hasHatHair)
        for (int k = 0; k < 30; ++k) n.push_back(kHatHairBase + k);
    return n;
}

// When the result is false, style and colour are left as they were, so test the result before
// using them.
bool hairOf(const Catalogue& c, const SexParts& s, int number, HairStyle& style, uint32_t& colour) {
    // With no colours the lambda below would divide by zero and read the first entry of an empty
    // map.
    if (c.hairColours.empty()) return false;
    auto colourNumbered = [&](int k) {
        // Colours past the list repeat it.
        const int count = int(c.hairColours.size());
        // With 12 colours, number 30 becomes 29 % 12 + 1 = 6. Adding count before the second
        // remainder keeps the result in 1..count for numbers below 1 as well. If the map has no
        // such number, its lowest one is used.
        auto it = c.hairColours.find(((k - 1) % count + count) % count + 1);
        return it == c.hairColours.end() ? c.hairColours.begin()->second : it->second;
    };
    // This range is tested before the block arithmetic, which would read 275 as type 9, colour 5.
    if (s.hasHatHair && number >= kHatHairBase && number < kHatHairBase + 30) {
        style = s.hatHair;
        // 271 is colour 1 and 299 is colour 29, while 270 stands for colour 30. That fits
        // composeTexture, which gets here through a remainder by 30.
        colour = colourNumbered(number == kHatHairBase ? 30 : number - kHatHairBase);
        return true;
    }
    if (number < 1) return false;
    // Taking 1 off first keeps colour 30 in its own block: 60 gives type 59 / 30 = 1 and colour 59
    // % 30 + 1 = 30. Dividing 60 itself would land in type 2.
    const int type = (number - 1) / 30, k = (number - 1) % 30 + 1;
    if (type >= int(s.hair.size()) || !c.hairColours.count(k)) return false;
    style = s.hair[type];
    colour = c.hairColours.at(k);
    return true;
}

// Keys read with at() are required and the others have defaults; a missing or malformed one throws
// and ends here as false with the message in error. The result is added to out without clearing
// it, so pass an empty catalogue, and do not use it after a failure, as it may be half filled.
bool readCatalogue(const std::string& text, Catalogue& out, std::string& error) {
    try {
        const json j = json::parse(text);
        // The JSON keys are the colour numbers as text, so a key that does not start with a number
        // fails the whole read.
        for (const auto& [k, v] : j.at("hair_colours").items())
            out.hairColours[std::stoi(k)] = uint32_t(std::stoul(v.get<std::string>(), nullptr, 16));
        // Both sexes must be present, and they are stored in this order whatever their order in
        // the JSON.
        for (const char* word : {"man", "woman"}) {
            const json& sj = j.at("sexes").at(word);
            SexParts s;
            s.word = word;
            for (const json& h : sj.at("hair")) s.hair.push_back(hairFrom(h));
            // Without this key hasHatHair stays false, and then neither hairNumbers nor hairOf
            // knows the numbers from 270 on.
            if (sj.contains("hat_hair")) {
                s.hatHair = hairFrom(sj.at("hat_hair"));
                s.hasHatHair = true;
            }
            for (const json& e : sj.at("eye")) s.eyes.push_back({e.at("shape"), hex(e, "iris"), e.value("lashes", false)});
            for (const json& m : sj.at("mouth"))
                s.mouths.push_back({m.at("shape"), hex(m, "colour"), m.value("blush", false)});
            for (const json& k : sj.at("costumes")) {
                Costume c;
                c.number = k.at("number");
                c.setBody = k.value("setBody", false);
                c.head = k.value("head", "none");
                c.headColour = hex(k, "headColour");
                c.upper = k.at("upper");
                c.upperColour = hex(k, "upperColour");
                c.trimColour = hex(k, "trimColour", 0xffffff);
                c.lower = k.at("lower");
                c.lowerColour = hex(k, "lowerColour");
                c.shoeColour = hex(k, "shoeColour", 0x5a3a2a);
                s.costumes.push_back(c);
            }
            out.sexes.push_back(s);
        }
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

// Layers from the bottom up: body, lower, upper, eyes and mouth, hair, head item. Part numbers
// that match nothing are left out, and an unknown sex gives the bare body.
Canvas composeTexture(const Catalogue& c, const Look& look, View v) {
    Canvas t(512, 512);
    const SexParts* s = sexNamed(c, look.sex);
    drawBody(t, v);
    if (!s) return t;
    const Costume* head = costumeOf(*s, look.parts[3]);
    const Costume* upper = costumeOf(*s, look.parts[4]);
    const Costume* lower = costumeOf(*s, look.parts[5]);
    if (lower) drawLower(t, v, *lower);
    if (upper) drawUpper(t, v, *upper);
    // Face parts belong to the front only; the back texture has none.
    if (v == View::Forward) {
        if (look.parts[1] >= 1 && look.parts[1] <= int(s->eyes.size())) drawEyes(t, Place::Atlas, s->eyes[look.parts[1] - 1]);
        if (look.parts[2] >= 1 && look.parts[2] <= int(s->mouths.size())) drawMouth(t, s->mouths[look.parts[2] - 1]);
    }
    int hairNumber = look.parts[0];
    // The remainder keeps the chosen colour: hair 65 becomes 5 + 270 = 275, colour 5 again, and
    // hair 60 becomes 270, which hairOf reads as colour 30.
    if (look.sex == "woman" && look.parts[3] == kHatHead) hairNumber = look.parts[0] % 30 + kHatHairBase;
    HairStyle hair;
    uint32_t colour;
    if (hairOf(c, *s, hairNumber, hair, colour)) {
        Canvas h(512, 512);
        drawHair(h, v, Place::Atlas, hair, colour);
        t.over(h);
    }
    if (head) {
        // Unlike in figure, the mask is applied to the whole texture, so it has to come after the
        // hair and before the item, or it would erase the item too.
        Canvas mask(512, 512);
        if (drawHeadMask(mask, v, *head)) t.applyMask(mask);
        drawHead(t, v, *head);
    }
    return t;
}

// Goes through the views, sexes and parts and stores one maker per path. A path made twice keeps
// the later maker, so costume numbers must be unique within a sex.
Files makeTree(const Catalogue& c, const std::vector<Town>& towns, const std::vector<StampPackage>& stamps) {
    Files files;
    for (const auto& [name, bytes] : commonModelSet()) {
        // The maker owns this copy, so it does not depend on the model set after the loop.
        const std::string data = bytes;
        files["Mesh2D/common/" + name] = [data] { return bytesOf(data); };
    }
    const std::string avatar = "download/Avatar/";
    for (View v : {View::Forward, View::Back}) {
        const std::string view = v == View::Forward ? "forward" : "back";
        files[avatar + view + "/body.png"] = [v] {
            Canvas t(512, 512);
            drawBody(t, v);
            return t.png();
        };
        for (const SexParts& s : c.sexes) {
            const std::string sex = s.word;
            // Hair is made for both views under the same number, since drawHair gives the two
            // views different crowns.
            for (int n : hairNumbers(c, s)) {
                HairStyle style;
                uint32_t colour;
                hairOf(c, s, n, style, colour);
                files[avatar + view + "/hair/" + sex + "/" + std::to_string(n) + ".png"] = [v, style, colour] {
                    Canvas t(512, 512);
                    drawHair(t, v, Place::Atlas, style, colour);
                    return t.png();
                };
            }
            // Eye and mouth pictures exist for the forward view only, numbered from 1 as in a
            // look's parts.
            if (v == View::Forward) {
                for (size_t i = 0; i < s.eyes.size(); ++i)
                    files[avatar + "forward/eye/" + sex + "/" + std::to_string(i + 1) + ".png"] = [e = s.eyes[i]] {
                        Canvas t(512, 512);
                        drawEyes(t, Place::Atlas, e);
                        return t.png();
                    };
                for (size_t i = 0; i < s.mouths.size(); ++i)
                    files[avatar + "forward/mouth/" + sex + "/" + std::to_string(i + 1) + ".png"] = [m = s.mouths[i]] {
                        Canvas t(512, 512);
                        drawMouth(t, m);
                        return t.png();
                    };
            }
            for (const Costume& k : s.costumes) {
                const std::string dir = avatar + view + "/clothes/" + sex + "/" + std::to_string(k.number) + "/";
                files[dir + "head.png"] = [v, k] {
                    Canvas t(512, 512);
                    drawHead(t, v, k);
                    return t.png();
                };
                files[dir + "upper_body.png"] = [v, k] {
                    Canvas t(512, 512);
                    drawUpper(t, v, k);
                    return t.png();
                };
                files[dir + "lower_body.png"] = [v, k] {
                    Canvas t(512, 512);
                    drawLower(t, v, k);
                    return t.png();
                };
                // The mask is asked for only to learn whether the costume needs one. The answer
                // depends on the head word, not on the canvas, so a single pixel will do. Costumes
                // without a mask get no mask.png.
                Canvas probe(1, 1);
                if (drawHeadMask(probe, v, k))
                    files[dir + "mask.png"] = [v, k] {
                        Canvas t(512, 512);
                        drawHeadMask(t, v, k);
                        return t.png();
                    };
            }
        }
    }
    // Thumbnails of the dress-up and sign-up screens (200 x 200 cells, "all" 200 x 300).
    const std::string thumbs = avatar + "thumbnail/";
    for (const SexParts& s : c.sexes) {
        const std::string sex = s.word;
        const uint32_t card = sex == "woman" ? 0xfbe8ee : 0xe6eef8;
        for (int n : hairNumbers(c, s)) {
            // The coordinates are the part of the 512 x 512 figure to show, here the head with its
            // hair. The look, number and card colour are copied in, as the loop variables are gone
            // when the maker runs.
            files[thumbs + "hair/" + sex + "/" + std::to_string(n) + ".png"] = [&c, sex, n, card] {
                Look look = defaultLook(sex);
                look.parts[0] = n;
                return thumbnail(figure(c, look, true, true, nullptr, nullptr, nullptr), 170, 70, 342, 242, 200, 200, card);
            };
        }
        // Drawn without hair, so that no fringe covers the eyes; the mouths below are done the
        // same way.
        for (size_t i = 0; i < s.eyes.size(); ++i)
            files[thumbs + "eye/" + sex + "/" + std::to_string(i + 1) + ".png"] = [&c, sex, i, card] {
                Look look = defaultLook(sex);
                look.parts[1] = int(i) + 1;
                return thumbnail(figure(c, look, false, true, nullptr, nullptr, nullptr), 206, 132, 306, 200, 200, 200, card);
            };
        for (size_t i = 0; i < s.mouths.size(); ++i)
            files[thumbs + "mouth/" + sex + "/" + std::to_string(i + 1) + ".png"] = [&c, sex, i, card] {
                Look look = defaultLook(sex);
                look.parts[2] = int(i) + 1;
                return thumbnail(figure(c, look, false, true, nullptr, nullptr, nullptr), 216, 160, 296, 216, 200, 200, card);
            };
        for (const Costume& k : s.costumes) {
            const std::string dir = thumbs + "clothes/" + sex + "/" + std::to_string(k.number) + "/";
            files[dir + "head.png"] = [&c, sex, k, card] {
                // The costume's address points at the copy inside the maker, so it is good for the
                // whole call. A head of "none" gives the struck-out ring instead of a picture.
                return thumbnail(figure(c, defaultLook(sex), true, true, &k, nullptr, nullptr), 170, 70, 342, 242, 200, 200,
                                 card, k.head == "none");
            };
            files[dir + "upper_body.png"] = [&c, sex, k, card] {
                return thumbnail(figure(c, defaultLook(sex), false, false, nullptr, &k, nullptr), 186, 208, 326, 330, 200,
                                 200, card);
            };
            files[dir + "lower_body.png"] = [&c, sex, k, card] {
                return thumbnail(figure(c, defaultLook(sex), false, false, nullptr, nullptr, &k), 196, 270, 316, 362, 200,
                                 200, card);
            };
            // The top and the bottom of one costume together, in a region reaching from the top's
            // upper edge at 208 to the skirts' and trousers' lower area at 362.
            files[dir + "set_body.png"] = [&c, sex, k, card] {
                return thumbnail(figure(c, defaultLook(sex), false, false, nullptr, &k, &k), 186, 208, 326, 362, 200, 200,
                                 card);
            };
            files[dir + "all.png"] = [&c, sex, k, card] {
                return thumbnail(figure(c, defaultLook(sex), true, true, &k, &k, &k), 160, 70, 352, 364, 200, 300, card);
            };
        }
    }
    // Towns: the map, its buildings and animations, and the same again in the event's art
    // folder when the town has one; the boards' pictures.
    for (const Town& t : towns) {
        // The empty name stands for the plain town and is always made, so an event adds a second
        // set and does not replace the first.
        std::vector<std::string> variants = {""};
        if (!t.event.empty()) variants.push_back(t.event);
        for (const std::string& event : variants) {
            // An event named "x" puts the map of town 3 at download/Town/back/x/back3_0.png;
            // without one the folder part is empty.
            const std::string folder = event.empty() ? "" : event + "/";
            files["download/Town/back/" + folder + "back" + std::to_string(t.id) + "_0.png"] = [t, event] {
                return drawTownMap(t, event).png();
            };
            for (const TownBuilding& b : t.buildings)
                files["download/Town/back/" + folder + b.filename] = [b, event] { return drawBuilding(b, event).png(); };
            for (const TownAnimation& a : t.animations) {
                // Made right away, not in the maker, and without the event's name, so both
                // variants hold the same animation bytes.
                const std::string data = animationData(a.name, a.frames);
                files["download/Town/animation/" + folder + a.name + "/" + a.name + ".ssbp"] = [data] { return bytesOf(data); };
            }
        }
        // These paths carry the board's id but no town or event. Boards with the same id in two
        // towns share one file, and the later town's picture is kept.
        for (const TownThread& b : t.threads)
            files["download/Town/category/subcategory" + std::to_string(b.id) + ".png"] = [b] { return drawBoard(b).png(); };
    }
    for (const StampPackage& p : stamps) {
        const std::string dir = "download/stamp/" + std::to_string(p.id) + "/";
        // File names count from 1 while drawStamp counts from 0, so 1.png is stamp 0.
        for (size_t i = 0; i < p.stamps.size(); ++i)
            files[dir + std::to_string(i + 1) + ".png"] = [p, i] { return drawStamp(p, i).png(); };
        files[dir + "thumbnail.png"] = [p] { return drawStampThumbnail(p, false).png(); };
        files[dir + "thumbnail_gray.png"] = [p] { return drawStampThumbnail(p, true).png(); };
        files[dir + "preview.png"] = [p] { return drawStampPreview(p).png(); };
    }
    return files;
}

Files makeViewerSet(const Catalogue& c) {
    Files files;
    for (const auto& [name, bytes] : viewerModelSet()) {
        const std::string data = bytes;
        files[name] = [data] { return bytesOf(data); };
    }
    // One default look: the woman's first parts in costume 1.
    const Look look{"woman", {1, 1, 1, 1, 1, 1}};
    // These makers refer to the catalogue too, and compose the full texture only when run.
    files["100/forward1.512/texture_00.png"] = [&c, look] { return composeTexture(c, look, View::Forward).png(); };
    files["100/back1.512/texture_00.png"] = [&c, look] { return composeTexture(c, look, View::Back).png(); };
    return files;
}

// Runs the makers on several threads, then sweeps files that are no longer in the set. Makers run
// at the same time, so they must not change anything they share, and they must not throw, since an
// exception leaving a thread ends the program.
WriteCount writeFiles(const std::string& dir, const Files& files) {
    // Only a folder this tool made is swept of files the set no longer has: a mistyped
    // --out must not lose anything.
    const std::filesystem::path marker = std::filesystem::path(dir) / ".quillmoor-artset";
    std::error_code mc;
    // This has to be settled before the first write, because afterwards the folder exists and is
    // no longer empty.
    const bool ours = std::filesystem::exists(marker, mc) || !std::filesystem::exists(dir, mc) ||
                      std::filesystem::is_empty(dir, mc);
    // Pointers into the map stay valid because it is not changed here; the vector lets the threads
    // pick jobs by index.
    std::vector<const Files::value_type*> jobs;
    for (const auto& f : files) jobs.push_back(&f);
    std::atomic<size_t> next{0};
    std::atomic<int> written{0}, failed{0};
    auto work = [&] {
        // Each thread takes the next index in one atomic step, so no file is made twice, and a
        // slow picture does not hold up the others.
        for (size_t i; (i = next++) < jobs.size();) {
            const std::string path = (std::filesystem::path(dir) / jobs[i]->first).string();
            const std::vector<uint8_t> bytes = jobs[i]->second();
            std::error_code ec;
            const bool existed = std::filesystem::exists(path, ec);
            // The time before the write is kept so that a file writeFile leaves untouched can be
            // told from a rewritten one.
            const auto before = existed ? std::filesystem::last_write_time(path, ec) : std::filesystem::file_time_type{};
            if (!writeFile(path, bytes)) {
                ++failed;
                continue;
            }
            // Counts new files and those whose time moved. Total less written and failed is thus
            // the number found unchanged.
            if (!existed || std::filesystem::last_write_time(path, ec) != before) ++written;
        }
    };
    // hardware_concurrency may return 0, which becomes 1 thread; 4 cores give 4 and 16 give 8.
    const unsigned n = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < n; ++i) threads.emplace_back(work);
    // All threads must end before the sweep and before the counters and jobs they refer to go out
    // of scope.
    for (std::thread& t : threads) t.join();
    // Files of an earlier set that this one no longer has would still be listed and served.
    std::error_code ec;
    if (ours) {
        writeFile(marker.string(), std::string("written by quillmoor-artset; files not in the set are removed\n"));
        std::vector<std::filesystem::path> stale;
        // Stale paths are gathered first and removed after the walk, since deleting under a
        // running directory iterator may upset it. Folders are not removed, even if they end up
        // empty.
        for (auto it = std::filesystem::recursive_directory_iterator(dir, ec); !ec && it != std::filesystem::end(it);
             it.increment(ec)) {
            if (!it->is_regular_file() || it->path() == marker) continue;
            // generic_string gives forward slashes on every platform, to match the map's keys. A
            // file that failed to write is still in the map, so an older copy of it is kept.
            const std::string rel = std::filesystem::relative(it->path(), dir, ec).generic_string();
            if (!files.count(rel)) stale.push_back(it->path());
        }
        for (const auto& p : stale) std::filesystem::remove(p, ec);
    }
    // The marker is not part of the total.
    return {int(files.size()), written.load(), failed.load()};
}

}  // namespace artset
