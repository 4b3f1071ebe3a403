// The process-wide cache of sprite frames by name, filled from sheet files or one
// frame at a time.
//
// A sheet is an XML property list with a "frames" dictionary (frame name -> geometry)
// and a "metadata" dictionary. Formats 0 to 3 are read:
//   0: x, y, width, height, offsetX, offsetY, originalWidth, originalHeight (numbers)
//   1, 2: frame "{{x,y},{w,h}}", offset "{x,y}", sourceSize "{w,h}" (2 adds rotated)
//   3: textureRect, spriteOffset, spriteSourceSize, textureRotated, aliases
// (geometry as SpriteFrame documents it). The texture is the metadata's
// realTextureFileName or textureFileName, beside the sheet; when the metadata names
// none, or the named file is missing, the sheet's own path with ".png" in place of its
// extension. A sheet whose texture cannot be loaded adds nothing.
//
// The cache holds one count on each frame. Adding a name again replaces its frame.
// removeUnusedSpriteFrames() drops the frames nobody else holds; textures are left to
// the texture cache (purge frames first, then textures).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace vantor {

class SpriteFrame;
class Texture2D;

class SpriteFrameCache {
public:
    static SpriteFrameCache& instance();

    /// Adds every frame of a sheet. False when the sheet or its texture cannot be read.
    bool addSpriteFramesWithFile(const std::string& plistPath);
    /// The same with an explicit texture file.
    bool addSpriteFramesWithFile(const std::string& plistPath, const std::string& textureFile);
    /// The same with a texture already loaded.
    bool addSpriteFramesWithFile(const std::string& plistPath, Texture2D* texture);

    /// Stores one frame under name (replacing an earlier one). A null frame is ignored.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    /// The frame under name, or null.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    /// True when some frames of that sheet are in the cache.
    bool isSpriteFramesWithFileLoaded(const std::string& plistPath) const;

    void removeSpriteFrameByName(const std::string& name);
    /// Removes every frame that the sheet added (frames since replaced by others stay).
    void removeSpriteFramesFromFile(const std::string& plistPath);
    /// Removes every frame.
    void removeSpriteFrames();
    /// Removes the frames that only the cache holds.
    void removeUnusedSpriteFrames();

    size_t size() const { return frames_.size(); }
    std::vector<std::string> names() const;
    /// Empties the cache (tests).
    void reset() { removeSpriteFrames(); }

    ~SpriteFrameCache();

private:
    SpriteFrameCache() = default;
    struct Entry {
        SpriteFrame* frame = nullptr;
        std::string sheet;  // the sheet that added it; "" for single frames
    };
    bool addFrames(const std::string& sheetKey, const std::string& plistPath, const std::string& textureFile,
                   Texture2D* texture);
    void store(SpriteFrame* frame, const std::string& name, const std::string& sheet);

    std::map<std::string, Entry> frames_;
};

} // namespace vantor
