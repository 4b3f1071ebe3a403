// The whole art set as a map from relative path to bytes, made from the catalogue table
// (avatar.json), and its writing.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Avatar.h"
#include "Stamp.h"
#include "Town.h"

namespace artset {

struct SexParts {
    std::string word;  // "man" or "woman"
    std::vector<HairStyle> hair;
    HairStyle hatHair;  // worn under head item 5 (woman hair 270..299)
    bool hasHatHair = false;
    std::vector<EyeStyle> eyes;
    std::vector<MouthStyle> mouths;
    std::vector<Costume> costumes;
};

struct Catalogue {
    std::map<int, uint32_t> hairColours;  // colour number -> rgb
    std::vector<SexParts> sexes;
};

// The hair picture numbers of a sex: every type in every listed colour, and the hat hair.
std::vector<int> hairNumbers(const Catalogue& c, const SexParts& s);
// The style and colour of a hair number (false for a number the set has no picture for).
bool hairOf(const Catalogue& c, const SexParts& s, int number, HairStyle& style, uint32_t& colour);

bool readCatalogue(const std::string& json, Catalogue& out, std::string& error);

// A file made when the set is written: its bytes are made on one of several threads.
using Files = std::map<std::string, std::function<std::vector<uint8_t>()>>;

// The tree; towns and stamps are copied into the makers, the catalogue is referred to
// (keep it alive until the files are written).
Files makeTree(const Catalogue& c, const std::vector<Town>& towns, const std::vector<StampPackage>& stamps);
Files makeViewerSet(const Catalogue& c);

// A look: sex word and the six part numbers (hair, eye, mouth, head, upper, lower).
struct Look {
    std::string sex;
    int parts[6];
};
// The texture the game composes for a look from the part pictures of the set, for the
// forward or back view (the layer order and mask of the composition).
Canvas composeTexture(const Catalogue& c, const Look& look, View v);

struct WriteCount {
    int total = 0;
    int written = 0;
    int failed = 0;
};
WriteCount writeFiles(const std::string& dir, const Files& files);

}  // namespace artset
