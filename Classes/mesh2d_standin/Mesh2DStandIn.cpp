#include "mesh2d_standin/Mesh2DStandIn.h"

#include "base/Log.h"

namespace mesh2d {

namespace {
// The runtime's debug output: the platform log under its own tag.
constexpr const char* kTag = "mesh2d";
int initCount = 0;
bool firstInit = true;
bool extShader = false;
bool extPAShader = false;
framework::IPlatformManager* platformManager = nullptr;
} // namespace

void Mesh2D::init(LDAllocator* /*allocator: null selects the default memory handling*/) {
    ++initCount;
    if (initCount > 1) {
        vantor::platformLog(kTag, "Mesh2D::init() skipped , already initialized.");
        return;
    }
    if (initCount < 1) {
        vantor::platformLog(kTag, "Mesh2D::init() skipped , wrong init count.");
        return;
    }
    if (firstInit) {
        firstInit = false;
        vantor::platformLog(kTag, "Mesh2D version %s for %s", "2.0.06", "Android ES2");
    }
}

void Mesh2D::dispose() {
    --initCount;
    if (initCount > 0) {
        vantor::platformLog(kTag, "Mesh2D::dispose() skipped , init count:%d.", initCount);
    } else if (initCount < 0) {
        initCount = 0;
        vantor::platformLog(kTag, "Mesh2D::dispose() skipped , already disposed.");
    }
}

int Mesh2D::getInitCount() { return initCount; }

void Mesh2D::resetForTest() {
    initCount = 0;
    firstInit = true;
}

void DrawParam_OpenGLES2::setExtShaderMode(bool ext, bool extPA) {
    extShader = ext;
    extPAShader = extPA;
}

bool DrawParam_OpenGLES2::isExtShaderMode() { return extShader; }
bool DrawParam_OpenGLES2::isExtPAShaderMode() { return extPAShader; }

void DrawParam_OpenGLES2::resetForTest() {
    extShader = false;
    extPAShader = false;
}

namespace framework {

IPlatformManager* Mesh2DFramework::setPlatformManager(IPlatformManager* manager) {
    platformManager = manager;
    return manager;
}

IPlatformManager* Mesh2DFramework::getPlatformManager() { return platformManager; }

} // namespace framework
} // namespace mesh2d
