// The framework's entry: the process-wide platform manager. Start-up installs the game's
// manager once, after the runtime's init and before any framework model loads; the slot
// does not own it.
#pragma once

namespace mesh2d {
namespace framework {

class IPlatformManager;

class Mesh2DFramework {
public:
    // Installs manager and returns it. The one installed before is neither deleted nor told.
    static IPlatformManager* setPlatformManager(IPlatformManager* manager);
    // Null until a manager is installed.
    static IPlatformManager* getPlatformManager() { return platformManager; }

private:
    static IPlatformManager* platformManager;
};

}  // namespace framework
}  // namespace mesh2d
