// The common avatar model set: one humanoid model per facing, its motions, pose.json,
// physics.json and the four ".512.model.json" settings that name the composed textures.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace artset {

// The motion groups the game plays, in the settings' order.
const std::vector<std::string>& motionGroups();

// Relative path -> bytes of every file of "Mesh2D/common/" (paths relative to that folder).
std::map<std::string, std::string> commonModelSet();

// The same models laid out as the model viewer reads them from "Resources/Mesh2D/": every
// file under "100/" (the first model's folder), the four facing settings once more at the
// top naming "100/..." files. The viewer's own groups "idle" and "tap_body" play "pause"
// and "run". The textures (100/forward1.512/texture_00.png, 100/back1.512/texture_00.png)
// are the caller's.
std::map<std::string, std::string> viewerModelSet();

}  // namespace artset
