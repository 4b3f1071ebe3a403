// What start-up calls in the model runtime, until the runtime's own start-up, drawing
// parameters, framework entry and platform manager take this place: the start count of
// the runtime, the two shader switches, the platform-manager slot and an empty manager.
// Only StartupCalls.cpp includes this; swapping it for the runtime's headers there (and
// deleting this folder) is the whole change.
#pragma once

namespace mesh2d {

class LDAllocator;

/// The runtime's process-wide start and stop. Starts nest like a reference count.
class Mesh2D {
public:
    /// The first start sets the runtime up and writes its version line once per process;
    /// a start while running writes "Mesh2D::init() skipped , already initialized.".
    static void init(LDAllocator* allocator = nullptr);
    /// Releases what init set up when the count drops back to zero; a dispose without a
    /// matching init writes "Mesh2D::dispose() skipped , already disposed.".
    static void dispose();
    /// Starts not yet matched by dispose.
    static int getInitCount();
    /// Back to the state of a new process (tests).
    static void resetForTest();
};

/// The GLES2 drawing's process-wide shader switches.
class DrawParam_OpenGLES2 {
public:
    /// ext: the blend shaders that read the framebuffer; extPA: their premultiplied form.
    /// Setting them discards the shaders built so far.
    static void setExtShaderMode(bool ext, bool extPA);
    static bool isExtShaderMode();
    static bool isExtPAShaderMode();
    static void resetForTest();
};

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
