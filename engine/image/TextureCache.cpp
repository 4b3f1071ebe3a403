/*
 * Maps each text key to one counted Texture2D, creating the texture on a miss and handing out the
 * same object on later calls. The map owns the count that creation gives; callers get a borrowed
 * pointer and must retain it if it is to outlive a removal. Lookups try the key as given, then as
 * a resolved path. Each removal takes the entry out of the map before releasing the texture, so no
 * dangling pointer stays behind.
 */
#include "image/TextureCache.h"

#include "base/Log.h"
#include "image/AssetFiles.h"
#include "image/Image.h"
#include "image/Texture2D.h"

namespace vantor {

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

TextureCache::~TextureCache() { removeAllTextures(); }

Texture2D* TextureCache::addImage(const std::string& path) {
    if (path.empty()) return nullptr;
    // Two spellings that resolve to the same path share one entry, because the resolved form is
    // the key.
    const std::string key = assets::resolvePath(path);
    if (Texture2D* cached = getTextureForKey(key)) return cached;
    Image image;
    if (!image.initWithImageFile(path)) return nullptr;
    auto* texture = new Texture2D();
    if (!texture->initWithImage(&image)) {
        texture->release();
        return nullptr;
    }
    textures_[key] = texture;
    return texture;
}

Texture2D* TextureCache::addImage(const Image* image, const std::string& key) {
    // The lookup comes before the image test, so a null image still succeeds for a cached key.
    if (Texture2D* cached = getTextureForKey(key)) return cached;
    if (!image || !image->hasData()) return nullptr;
    auto* texture = new Texture2D();
    if (!texture->initWithImage(image)) {
        texture->release();
        return nullptr;
    }
    textures_[key] = texture;
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = textures_.find(key);
    if (it == textures_.end()) it = textures_.find(assets::resolvePath(key));
    return it == textures_.end() ? nullptr : it->second;
}

std::string TextureCache::getKeyForTexture(const Texture2D* texture) const {
    for (const auto& [key, t] : textures_)
        if (t == texture) return key;
    return std::string();
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto it = textures_.find(key);
    if (it == textures_.end()) it = textures_.find(assets::resolvePath(key));
    if (it == textures_.end()) return;
    Texture2D* texture = it->second;
    textures_.erase(it);
    texture->release();
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture) return;
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second == texture) {
            textures_.erase(it);
            texture->release();
            return;
        }
    }
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 is the map's own, so a pointer borrowed without a retain does not keep its
        // texture here.
        if (it->second->getReferenceCount() == 1) {
            Texture2D* texture = it->second;
            it = textures_.erase(it);
            texture->release();
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    std::map<std::string, Texture2D*> all;
    all.swap(textures_);
    for (auto& [key, texture] : all) texture->release();
}

std::vector<std::string> TextureCache::keys() const {
    std::vector<std::string> out;
    for (const auto& [key, t] : textures_) out.push_back(key);
    return out;
}

} // namespace vantor
