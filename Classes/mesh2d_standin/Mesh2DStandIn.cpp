/*
 * Keeps the installed platform manager in one file-level pointer, null until set; setting it
 * replaces the old one without deleting it.
 */
#include "mesh2d_standin/Mesh2DStandIn.h"

namespace mesh2d {

namespace {
framework::IPlatformManager* platformManager = nullptr;
} // namespace

namespace framework {

IPlatformManager* Mesh2DFramework::setPlatformManager(IPlatformManager* manager) {
    platformManager = manager;
    return manager;
}

IPlatformManager* Mesh2DFramework::getPlatformManager() { return platformManager; }

} // namespace framework
} // namespace mesh2d
