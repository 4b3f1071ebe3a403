// The listener interface of the second animation player. Screens inherit it, but no
// player of this kind is ever made, so nothing calls it: both notifications have empty
// bodies.
#pragma once

#include <string>

namespace superanim {

class SuperAnimListener {
public:
    virtual ~SuperAnimListener() = default;
    /// A section of the animation with this label has ended.
    virtual void onSectionEnded(int /*id*/, const std::string& /*label*/) {}
    /// A timed event of the animation fired.
    virtual void onTimeEvent(int /*id*/, const std::string& /*label*/, int /*eventId*/) {}
};

} // namespace superanim
