// What the framework needs of its platform: whole-file reads, model loading, texture
// loading and a log line. The framework never touches files, textures or the log by
// itself; it goes through the one manager installed in Mesh2DFramework.
#pragma once

#include <cstdint>

namespace mesh2d {

class AMesh2DModel;

namespace framework {

class M2DTextureDesc;

class IPlatformManager {
public:
    virtual ~IPlatformManager() {}

    // The whole file in a buffer owned by the caller (given back with releaseBytes), its
    // length in size; null and a length of 0 when the file cannot be read.
    virtual unsigned char* loadBytes(const char* path, uint32_t* size) = 0;
    // Gives back a buffer of loadBytes; null is allowed.
    virtual void releaseBytes(void* data) = 0;
    // A new model from a model file, owned by the caller; null when it cannot be read or
    // loaded.
    virtual AMesh2DModel* loadMesh2DModel(const char* path) = 0;
    // Loads an image, binds it to texture slot number of the model and returns a new
    // descriptor owned by the caller; null (nothing bound) when the image cannot be loaded.
    virtual M2DTextureDesc* loadTexture(AMesh2DModel* model, int number, const char* path) = 0;
    // One line of text to the runtime's debug output, written as it stands.
    virtual void log(const char* text) = 0;
};

}  // namespace framework
}  // namespace mesh2d
