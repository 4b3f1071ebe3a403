/*
 * Counts the live descriptors of each texture in one static map, so that the destructor that
 * brings a count to zero is the one that drops the texture from the engine's cache.
 */
#include "mesh2d_platform/LAppTextureDesc.h"

#include <map>

#include "image/Texture2D.h"
#include "image/TextureCache.h"

namespace {
// Live descriptors per texture (main thread only).
std::map<const vantor::Texture2D*, int>& descriptorCounts() {
    static std::map<const vantor::Texture2D*, int> counts;
    return counts;
}
}  // namespace

LAppTextureDesc::LAppTextureDesc(vantor::Texture2D* texture, const std::string& path) : texture(texture), path(path) {
    if (texture) {
        texture->retain();
        ++descriptorCounts()[texture];
    }
}

LAppTextureDesc::~LAppTextureDesc() {
    if (!texture) return;
    auto it = descriptorCounts().find(texture);
    if (it != descriptorCounts().end() && --it->second <= 0) {
        descriptorCounts().erase(it);
        vantor::TextureCache& cache = vantor::TextureCache::instance();
        // By now the cache may hold another texture under this path, and that one must stay.
        if (cache.getTextureForKey(path) == texture) cache.removeTextureForKey(path);
    }
    texture->release();
}
