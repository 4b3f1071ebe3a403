// Eye blinking for a framework model, on the runtime's clock: the blink of EyeBlinker
// (motion/EyeBlinker.h), a phase's progress divided in double precision.
#pragma once

#include "motion/EyeBlinker.h"

namespace mesh2d {
namespace framework {

class M2DEyeBlink : public EyeBlinker {
public:
    M2DEyeBlink();
};

}  // namespace framework
}  // namespace mesh2d
