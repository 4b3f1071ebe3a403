// Writes .mtn motion text for test fixtures.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace mesh2d {
namespace fixture {

struct MtnTrack {
    std::string name;  // with its "VISIBLE:" or "LAYOUT:" prefix where it has one
    std::vector<float> values;
};

struct MtnDesc {
    // Settings written when not negative.
    float fps = -1;
    int fadeIn = -1;
    int fadeOut = -1;
    std::vector<std::pair<std::string, int>> trackFadeIn;
    std::vector<std::pair<std::string, int>> trackFadeOut;
    std::vector<MtnTrack> tracks;
    std::string comment;  // a "#" line at the top when not empty
};

// A number as the motion reader takes it: optional "-", digits, optional "." and digits,
// never an exponent.
std::string formatMtnNumber(float v);
std::string writeMtn(const MtnDesc& d);

}  // namespace fixture
}  // namespace mesh2d
