// A stand-alone blinker on the runtime's user time: the blink of EyeBlinker
// (motion/EyeBlinker.h), a phase's progress divided in float precision.
#pragma once

#include "memory/LDObject.h"
#include "motion/EyeBlinker.h"

namespace mesh2d {

class EyeBlinkMotion : public LDObject, public EyeBlinker {
public:
    EyeBlinkMotion();
    ~EyeBlinkMotion() override {}
};

}  // namespace mesh2d
