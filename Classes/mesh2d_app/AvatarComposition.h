// What an avatar's composed textures are made of and where they are kept: the part list
// of a look, the per-user cache folder and the seven picture layers drawn into the two
// 512 x 512 textures (front and back). Plain functions of their inputs, so the cache
// rules can be tested without drawing anything.
//
// AvatarPartList: six part numbers, always hair, eye, mouth, head, upper body, lower
// body (kHair ... kLowerBody). Sex 2 is a woman, every other value a man.
//
// AvatarCompositionFolder of an id under a base ("Resources/Mesh2D/" for players,
// "Resources/Mesh2D/npc/" for non-player characters), relative to the writable path:
//   base + (id / 10000) + "/" + id + "/"   (division truncating toward zero)
//     time.txt                   the Unix time of the last prepare, decimal, no newline
//     setting.txt                settingText(sex, parts) of the last composition
//     forward1.512/texture_00.png, back1.512/texture_00.png   the composed textures
//     motions/pause_back.mtn     never written; when present, no folder is created
// The title's start-up sweep deletes folders by their "time.txt".
#pragma once

#include <string>
#include <vector>

#include "Tools/QelVector.h"

using AvatarPartList = QelVector<int>;

namespace AvatarComposition {

enum PartIndex { kHair = 0, kEye = 1, kMouth = 2, kHead = 3, kUpperBody = 4, kLowerBody = 5 };

/// The players' base folder and the non-player characters' one, under the writable path.
constexpr const char* kUserBase = "Resources/Mesh2D/";
constexpr const char* kNpcBase = "Resources/Mesh2D/npc/";
/// Where the part pictures are found through the search paths.
constexpr const char* kPictureRoot = "download/Avatar/";
constexpr const char* kForwardTexture = "forward1.512/texture_00.png";
constexpr const char* kBackTexture = "back1.512/texture_00.png";
constexpr int kTextureSize = 512;

/// base + decimal(id / 10000) + "/" + decimal(id) + "/".
std::string folderPath(const std::string& base, int id);
/// decimal(sex), then "," + decimal(part) for every part in order (the numbers as given).
std::string settingText(int sex, const AvatarPartList& parts);
/// "woman" for 2, else "man".
std::string sexWord(int sex);
/// The hair picture number: for a woman with head 5, hair % 30 + 270; else the hair number.
int hairPictureNumber(int sex, const AvatarPartList& parts);

/// One picture of a composition, relative to kPictureRoot + view + "/".
struct Layer {
    int index;            // 0 body ... 6 head, as drawn bottom first
    std::string picture;  // "body.png", "clothes/man/10/upper_body.png", ...
};

/// The layers drawn for a view ("forward" or "back"), bottom first: body, lower body,
/// upper body, eye and mouth (front only), hair, head. With hairRule false (non-player
/// characters) the hair number is used unchanged. Parts beyond the list read as its last
/// element, as QelVector does.
std::vector<Layer> layers(const std::string& view, int sex, const AvatarPartList& parts, bool hairRule);
/// The mask drawn over the hair: "clothes/" + sex word + "/" + head + "/mask.png".
std::string maskPicture(int sex, const AvatarPartList& parts);

}  // namespace AvatarComposition
