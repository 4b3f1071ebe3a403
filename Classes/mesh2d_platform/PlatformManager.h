// The game's platform manager of the model runtime: files through the engine's file
// utility (so the search paths apply), models from their bytes, textures through the
// engine's texture cache, and log lines to the runtime's debug output.
//
// Start-up installs one with Mesh2DFramework::setPlatformManager after Mesh2D::init,
// before any model loads. Everything runs on the main thread (textures need the GL
// context).
#pragma once

#include "framework/IPlatformManager.h"

class PlatformManager : public mesh2d::framework::IPlatformManager {
public:
    // The texture parameters every model texture gets, in field order: minifying and
    // magnifying filter, wrap S and wrap T.
    static constexpr unsigned int kMinFilter = 0x2703;  // GL_LINEAR_MIPMAP_LINEAR
    static constexpr unsigned int kMagFilter = 0x2601;  // GL_LINEAR
    static constexpr unsigned int kWrap = 0x812F;       // GL_CLAMP_TO_EDGE

    PlatformManager() {}
    ~PlatformManager() override {}

    // The whole file, opened "rb" through the search paths, in a buffer from malloc.
    unsigned char* loadBytes(const char* path, uint32_t* size) override;
    // free.
    void releaseBytes(void* data) override;
    // Reads the file through this manager's own loadBytes and releaseBytes; null when it
    // cannot be read or the runtime refuses it.
    mesh2d::AMesh2DModel* loadMesh2DModel(const char* path) override;
    // The image through the texture cache, mipmapped and with the parameters above, bound
    // to texture slot number of the model. Null, with nothing bound, when the image does
    // not load.
    mesh2d::framework::M2DTextureDesc* loadTexture(mesh2d::AMesh2DModel* model, int number, const char* path) override;
    // The text as it stands (not a format) to the runtime's debug print.
    void log(const char* text) override;

    // Points the runtime's debug output at the platform log under the tag "mesh2d".
    static void routeRuntimeLog();
};
