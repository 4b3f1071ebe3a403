// What start-up calls in the model runtime's framework, until the framework's own entry
// and platform manager take this place: the platform-manager slot and an empty manager.
// Only StartupCalls.cpp includes this; swapping it for the framework's headers there (and
// deleting this folder) is the whole change.
#pragma once

namespace mesh2d {

namespace framework {

/// The platform adapter the framework loads files and textures through.
class IPlatformManager {
public:
    virtual ~IPlatformManager() = default;
};

class Mesh2DFramework {
public:
    /// Stores the manager every later load uses (not owned) and returns it.
    static IPlatformManager* setPlatformManager(IPlatformManager* manager);
    static IPlatformManager* getPlatformManager();
};

} // namespace framework
} // namespace mesh2d

/// The game's platform adapter of the model runtime.
class PlatformManager : public mesh2d::framework::IPlatformManager {
public:
    PlatformManager() = default;
};
