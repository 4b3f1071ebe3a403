/*
 * Only chooses the clock and the division mode; the base class does the blinking.
 */
#include "motion/EyeBlinkMotion.h"

namespace mesh2d {

EyeBlinkMotion::EyeBlinkMotion() : EyeBlinker(&UtSystem::getUserTimeMSec, Division::Single) {}

}  // namespace mesh2d
