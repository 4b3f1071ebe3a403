#include "framework/M2DEyeBlink.h"

namespace mesh2d {
namespace framework {

M2DEyeBlink::M2DEyeBlink() : EyeBlinker(&UtSystem::getTimeMSec, Division::Double) {}

}  // namespace framework
}  // namespace mesh2d
