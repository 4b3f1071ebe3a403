// The descriptor of a texture that the game's platform manager loaded: the engine texture
// and the path it is cached under. Each descriptor holds a reference on the texture, and
// the texture leaves the engine's texture cache when the last descriptor of its path goes,
// so descriptors of one path share one cached texture.
#pragma once

#include <string>

#include "framework/M2DTextureDesc.h"

namespace vantor {
class Texture2D;
}

class LAppTextureDesc : public mesh2d::framework::M2DTextureDesc {
public:
    // Retains the texture.
    LAppTextureDesc(vantor::Texture2D* texture, const std::string& path);
    // Releases it; the last descriptor of the texture removes it from the cache.
    ~LAppTextureDesc() override;

    LAppTextureDesc(const LAppTextureDesc&) = delete;
    LAppTextureDesc& operator=(const LAppTextureDesc&) = delete;

    vantor::Texture2D* getTexture() const { return texture; }
    const std::string& getPath() const { return path; }

private:
    vantor::Texture2D* texture;
    std::string path;
};
