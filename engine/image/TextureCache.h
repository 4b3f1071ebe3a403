// The process-wide cache of textures, keyed by text: a file path for pictures loaded
// from files, or a caller's key for pictures decoded elsewhere ("avatar_<id>.png",
// "url_<link>.png", ...). One texture object per key; the cache holds one count on it.
//
// A missing or undecodable file gives null and caches nothing (callers test for it).
// removeUnusedTextures() drops the textures nobody else holds (the director's purge).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace vantor {

class Image;
class Texture2D;

class TextureCache {
public:
    static TextureCache& instance();

    /// The texture of a picture file, decoded on first use. Null when the file is
    /// missing or does not decode.
    Texture2D* addImage(const std::string& path);
    /// A texture made from a decoded image, stored under key. When key is already
    /// cached, that texture is returned and the image is not used. Null for an empty image.
    Texture2D* addImage(const Image* image, const std::string& key);
    /// The texture under key (a path is also looked up as its resolved full path), or null.
    Texture2D* getTextureForKey(const std::string& key) const;
    /// The key a texture is stored under, or "" when it is not in the cache.
    std::string getKeyForTexture(const Texture2D* texture) const;

    void removeTextureForKey(const std::string& key);
    void removeTexture(Texture2D* texture);
    /// Drops every texture that only the cache holds.
    void removeUnusedTextures();
    void removeAllTextures();

    size_t size() const { return textures_.size(); }
    std::vector<std::string> keys() const;

    /// Empties the cache (tests).
    void reset() { removeAllTextures(); }

    ~TextureCache();

private:
    TextureCache() = default;
    std::map<std::string, Texture2D*> textures_;
};

} // namespace vantor
