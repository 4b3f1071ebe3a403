/*
 * Works out the paths, picture numbers and setting text of an avatar from its id, sex and parts,
 * without touching any file. prepareIn in Mesh2DAppModel takes from here the folder, the text it
 * compares with the stored one, the layers in drawing order and the mask.
 */
#include "mesh2d_app/AvatarComposition.h"

namespace AvatarComposition {

std::string folderPath(const std::string& base, int id) {
    // Id 123456 gives base + "12/123456/"; ids 0 to 9999 share the folder "0".
    return base + std::to_string(id / 10000) + "/" + std::to_string(id) + "/";
}

std::string settingText(int sex, const AvatarPartList& parts) {
    std::string text = std::to_string(sex);
    for (int part : parts) text += "," + std::to_string(part);
    return text;
}

std::string sexWord(int sex) { return sex == 2 ? "woman" : "man"; }

int hairPictureNumber(int sex, const AvatarPartList& parts) {
    // For a woman with head 5, hair 42 becomes 42 % 30 + 270 = 282, and so does hair 12.
    const int hair = parts.at(kHair);
    // Head 5 of the women's set hides the fringe: its hair pictures are a set of their own.
    if (sexWord(sex) == "woman" && parts.at(kHead) == 5) return hair % 30 + 270;
    return hair;
}

std::vector<Layer> layers(const std::string& view, int sex, const AvatarPartList& parts, bool hairRule) {
    const std::string sw = sexWord(sex);
    const int hair = hairRule ? hairPictureNumber(sex, parts) : parts.at(kHair);
    const std::string clothes = "clothes/" + sw + "/";
    std::vector<Layer> list;
    list.push_back({0, "body.png"});
    list.push_back({1, clothes + std::to_string(parts.at(kLowerBody)) + "/lower_body.png"});
    list.push_back({2, clothes + std::to_string(parts.at(kUpperBody)) + "/upper_body.png"});
    // The back of the head shows no face.
    if (view != "back") {
        list.push_back({3, "eye/" + sw + "/" + std::to_string(parts.at(kEye)) + ".png"});
        list.push_back({4, "mouth/" + sw + "/" + std::to_string(parts.at(kMouth)) + ".png"});
    }
    // The index stays 5 in both views, although the back list has two layers fewer before it:
    // prepareIn finds the hair by index, not by place in the list.
    list.push_back({5, "hair/" + sw + "/" + std::to_string(hair) + ".png"});
    list.push_back({6, clothes + std::to_string(parts.at(kHead)) + "/head.png"});
    return list;
}

std::string maskPicture(int sex, const AvatarPartList& parts) {
    return "clothes/" + sexWord(sex) + "/" + std::to_string(parts.at(kHead)) + "/mask.png";
}

}  // namespace AvatarComposition
