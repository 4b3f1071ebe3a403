/*
 * Hands the model runtime its files, models and textures. A model load goes through loadBytes,
 * gives the bytes to the runtime and frees them right after; a texture load takes the image from
 * the engine's cache, sets its sampling, binds its GL name to a model slot and wraps it in a
 * descriptor. Runtime debug text reaches the platform log once routeRuntimeLog has installed the
 * sink.
 */
#include "mesh2d_platform/PlatformManager.h"

#include <cstdlib>

#include "Mesh2DModelOpenGL.h"
#include "base/Log.h"
#include "image/Texture2D.h"
#include "image/TextureCache.h"
#include "mesh2d_platform/LAppTextureDesc.h"
#include "platform/FileUtils.h"
#include "util/UtDebug.h"

namespace {
void platformLogSink(mesh2d::LogLevel level, const char* text) {
    (void)level;  // the platform log takes the runtime's errors at debug priority too
    vantor::platformLog("mesh2d", "%s", text);
}
}  // namespace

unsigned char* PlatformManager::loadBytes(const char* path, uint32_t* size) {
    size_t length = 0;
    unsigned char* data = path ? vantor::FileUtils::instance().readFileData(path, &length) : nullptr;
    // The size is handed out in 32 bits, so a longer file counts as unreadable. When the read
    // itself failed, free gets null and does nothing.
    if (!data || length > UINT32_MAX) {
        std::free(data);
        data = nullptr;
        length = 0;
    }
    if (size) *size = static_cast<uint32_t>(length);
    return data;
}

void PlatformManager::releaseBytes(void* data) { std::free(data); }

mesh2d::AMesh2DModel* PlatformManager::loadMesh2DModel(const char* path) {
    uint32_t size = 0;
    unsigned char* bytes = loadBytes(path, &size);
    if (!bytes) return nullptr;
    mesh2d::AMesh2DModel* model = mesh2d::Mesh2DModelOpenGL::loadModel(bytes, static_cast<int>(size));
    releaseBytes(bytes);
    return model;
}

mesh2d::framework::M2DTextureDesc* PlatformManager::loadTexture(mesh2d::AMesh2DModel* model, int number,
                                                                const char* path) {
    if (!path) return nullptr;
    vantor::Texture2D* texture = vantor::TextureCache::instance().addImage(path);
    if (!texture) return nullptr;
    const unsigned int glName = texture->getName();
    texture->generateMipmap();
    texture->setTexParameters({kMinFilter, kMagFilter, kWrap, kWrap});
    texture->generateMipmap();
    // The cast gives null for a null model or one of another kind; the texture is then loaded and
    // returned but bound to no slot.
    if (auto* gl = dynamic_cast<mesh2d::Mesh2DModelOpenGL*>(model)) gl->setTexture(number, glName);
    return new LAppTextureDesc(texture, path);
}

void PlatformManager::log(const char* text) { mesh2d::UtDebug::print("%s", text ? text : ""); }

void PlatformManager::routeRuntimeLog() { mesh2d::UtDebug::setLogSink(platformLogSink); }
