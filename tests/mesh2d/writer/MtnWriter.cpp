/*
 * Builds motion text in one string: the settings that are present come first, then one line per
 * track, with fps and track values going through the same number formatter.
 */
#include "MtnWriter.h"

#include <cstdio>

namespace mesh2d {
namespace fixture {

std::string formatMtnNumber(float v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", static_cast<double>(v));
    std::string s(buf);
    while (!s.empty() && s.back() == '0') s.pop_back();
    // A whole number loses its point too: 10 prints as 10.000000, is stripped to "10." and ends as
    // "10".
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A tiny negative such as -0.0000001 prints as -0.000000, which is stripped to -0.
    if (s == "-0") s = "0";
    return s;
}

std::string writeMtn(const MtnDesc& d) {
    std::string out;
    if (!d.comment.empty()) out += "# " + d.comment + "\n";
    if (d.fps >= 0) out += "$fps=" + formatMtnNumber(d.fps) + "\n";
    if (d.fadeIn >= 0) out += "$fadein=" + std::to_string(d.fadeIn) + "\n";
    if (d.fadeOut >= 0) out += "$fadeout=" + std::to_string(d.fadeOut) + "\n";
    for (const auto& f : d.trackFadeIn) out += "$fadein:" + f.first + "=" + std::to_string(f.second) + "\n";
    for (const auto& f : d.trackFadeOut) out += "$fadeout:" + f.first + "=" + std::to_string(f.second) + "\n";
    for (const MtnTrack& t : d.tracks) {
        out += t.name + "=";
        for (size_t i = 0; i < t.values.size(); ++i) {
            if (i) out += ",";
            out += formatMtnNumber(t.values[i]);
        }
        out += "\n";
    }
    return out;
}

}  // namespace fixture
}  // namespace mesh2d
