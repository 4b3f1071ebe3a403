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

}  // namespace artset
