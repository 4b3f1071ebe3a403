/*
 * Keeps one static pointer that the setter overwrites without locking; passing null empties the
 * slot again.
 */
#include "framework/Mesh2DFramework.h"

namespace mesh2d {
namespace framework {

IPlatformManager* Mesh2DFramework::platformManager = nullptr;

IPlatformManager* Mesh2DFramework::setPlatformManager(IPlatformManager* manager) {
    platformManager = manager;
    return manager;
}

}  // namespace framework
}  // namespace mesh2d
