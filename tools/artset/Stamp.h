// The stamp packages of the art set (stamps.json): each stamp a round character with a
// face and a word, the package's tab pictures and its shop preview.
#pragma once

#include <string>
#include <vector>

#include "Canvas.h"

namespace artset {

struct StampPackage {
    int id = 0;
    std::string name, character;
    uint32_t colour = 0xf6c840;
    std::vector<std::pair<std::string, std::string>> stamps;  // word, face
};

bool readStamps(const std::string& json, std::vector<StampPackage>& out, std::string& error);
Canvas drawStamp(const StampPackage& p, size_t index);
// The picker's tab picture; grey for the normal state.
Canvas drawStampThumbnail(const StampPackage& p, bool grey);
Canvas drawStampPreview(const StampPackage& p);

}  // namespace artset
