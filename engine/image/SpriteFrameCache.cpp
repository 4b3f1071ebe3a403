/*
 * Loads sprite-frame sheets into a map and hands the frames out by name. The sheet loaders funnel
 * into addFrames, which parses the file, settles on a texture, turns each dictionary entry into
 * geometry through readFrame and only then stores frames. Every insertion goes through store,
 * which takes one count per name, so a frame with aliases is counted once for each. The removal
 * methods take entries out of the map before releasing their frames. Lookup adds no count, so a
 * caller that keeps a frame must retain it.
 */
#include "image/SpriteFrameCache.h"

#include "base/Log.h"
#include "image/AssetFiles.h"
#include "image/PropertyList.h"
#include "image/SpriteFrame.h"
#include "image/Texture2D.h"
#include "image/TextureCache.h"

namespace vantor {

SpriteFrameCache& SpriteFrameCache::instance() {
    static SpriteFrameCache cache;
    return cache;
}

SpriteFrameCache::~SpriteFrameCache() { removeSpriteFrames(); }

namespace {

// Keeps the trailing slash so that a texture name can be appended directly: "ui/hero.plist" gives
// "ui/". A path without a slash gives an empty string, and the name is then used alone.
std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string withPngExtension(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder, not to an extension: "v1.2/hero" becomes
    // "v1.2/hero.png", while "ui/hero.plist" becomes "ui/hero.png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ".png";
    return path.substr(0, dot) + ".png";
}

// One frame of a sheet in SpriteFrame's terms.
struct FrameGeometry {
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size originalSize;
    std::vector<std::string> aliases;
};

// Fills g from one frame's dictionary; a false result makes addFrames reject the whole sheet. In
// the string formats a bad rectangle or a malformed offset is fatal, but an absent offset keeps
// its default, and an absent or malformed original size falls back to the rect's size.
bool readFrame(const PlistValue& d, int format, FrameGeometry& g) {
    switch (format) {
    case 0:
        g.rect = Rect(float(d["x"].asNumber()), float(d["y"].asNumber()), float(d["width"].asNumber()),
                      float(d["height"].asNumber()));
        g.offset = Vec2(float(d["offsetX"].asNumber()), float(d["offsetY"].asNumber()));
        g.originalSize = Size(float(d["originalWidth"].asNumber()), float(d["originalHeight"].asNumber()));
        // Missing numbers read as 0, so a frame without original sizes lands here and counts as
        // untrimmed.
        if (g.originalSize.width <= 0 || g.originalSize.height <= 0) g.originalSize = g.rect.size;
        return true;
    case 1:
    case 2:
        if (!parsePlistRect(d["frame"].asString(), g.rect)) return false;
        if (d.has("offset") && !parsePlistVec2(d["offset"].asString(), g.offset)) return false;
        if (!d.has("sourceSize") || !parsePlistSize(d["sourceSize"].asString(), g.originalSize))
            g.originalSize = g.rect.size;
        g.rotated = format == 2 && d["rotated"].asBool();
        return true;
    case 3: {
        Size spriteSize;
        if (!parsePlistRect(d["textureRect"].asString(), g.rect)) return false;
        // A readable spriteSize replaces only the size; the origin still comes from textureRect.
        // With textureRect {{10,20},{32,48}} and spriteSize {30,40} the result is origin 10,20 and
        // size 30 by 40.
        if (d.has("spriteSize") && parsePlistSize(d["spriteSize"].asString(), spriteSize))
            g.rect.size = spriteSize;
        if (d.has("spriteOffset") && !parsePlistVec2(d["spriteOffset"].asString(), g.offset)) return false;
        if (!d.has("spriteSourceSize") || !parsePlistSize(d["spriteSourceSize"].asString(), g.originalSize))
            g.originalSize = g.rect.size;
        g.rotated = d["textureRotated"].asBool();
        for (const PlistValue& alias : d["aliases"].asArray())
            if (!alias.asString().empty()) g.aliases.push_back(alias.asString());
        return true;
    }
    default:
        return false;
    }
}

} // namespace

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistPath) {
    return addFrames(plistPath, plistPath, std::string(), nullptr);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistPath, const std::string& textureFile) {
    return addFrames(plistPath, plistPath, textureFile, nullptr);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistPath, Texture2D* texture) {
    if (!texture) return false;
    return addFrames(plistPath, plistPath, std::string(), texture);
}

bool SpriteFrameCache::addFrames(const std::string& sheetKey, const std::string& plistPath,
                                 const std::string& textureFile, Texture2D* texture) {
    std::vector<unsigned char> bytes;
    if (!assets::readFile(plistPath, bytes)) {
        log("SpriteFrameCache: cannot read %s", plistPath.c_str());
        return false;
    }
    std::string error;
    PlistValue root = parsePropertyList(std::string(bytes.begin(), bytes.end()), &error);
    if (!root.isDict() || !root["frames"].isDict()) {
        log("SpriteFrameCache: %s is not a sheet (%s)", plistPath.c_str(),
            error.empty() ? "no frames dictionary" : error.c_str());
        return false;
    }
    const PlistValue& metadata = root["metadata"];
    // A sheet without a format entry is read as format 0.
    const int format = metadata.has("format") ? int(metadata["format"].asInteger()) : 0;
    if (format < 0 || format > 3) {
        log("SpriteFrameCache: %s has unsupported format %d", plistPath.c_str(), format);
        return false;
    }

    if (!texture) {
        std::vector<std::string> candidates;
        if (!textureFile.empty()) {
            // An explicit texture file is the sole candidate: if it fails, neither the metadata
            // nor the .png path is tried.
            candidates.push_back(textureFile);
        } else {
            // textureFileName is consulted only when realTextureFileName is empty, so a real name
            // whose file is missing falls through to the .png path, not to the second name.
            std::string named = metadata["realTextureFileName"].asString();
            if (named.empty()) named = metadata["textureFileName"].asString();
            if (!named.empty()) candidates.push_back(folderOf(plistPath) + named);
            candidates.push_back(withPngExtension(plistPath));
        }
        for (const std::string& candidate : candidates) {
            if (!assets::fileExists(candidate)) continue;
            texture = TextureCache::instance().addImage(candidate);
            if (texture) break;
        }
        if (!texture) {
            log("SpriteFrameCache: no texture for %s", plistPath.c_str());
            return false;
        }
    }

    // Read every frame before adding any, so a malformed sheet adds nothing.
    std::vector<std::pair<std::string, FrameGeometry>> parsed;
    for (const auto& [name, value] : root["frames"].asDict()) {
        FrameGeometry g;
        if (!value.isDict() || !readFrame(value, format, g)) {
            log("SpriteFrameCache: %s: bad frame %s", plistPath.c_str(), name.c_str());
            return false;
        }
        parsed.emplace_back(name, std::move(g));
    }
    for (const auto& [name, g] : parsed) {
        SpriteFrame* frame = SpriteFrame::create(texture, g.rect, g.rotated, g.offset, g.originalSize);
        store(frame, name, sheetKey);
        for (const std::string& alias : g.aliases) store(frame, alias, sheetKey);
    }
    return true;
}

void SpriteFrameCache::store(SpriteFrame* frame, const std::string& name, const std::string& sheet) {
    if (!frame) return;
    // Retaining first matters when the same frame is stored again under its name: releasing the
    // old entry then only undoes this count. The entry is overwritten before that release, so the
    // map never points at a frame that may be gone.
    frame->retain();
    auto it = frames_.find(name);
    if (it != frames_.end()) {
        SpriteFrame* old = it->second.frame;
        it->second = Entry{frame, sheet};
        old->release();
    } else {
        frames_.emplace(name, Entry{frame, sheet});
    }
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    store(frame, name, std::string());
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.frame;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plistPath) const {
    for (const auto& [name, entry] : frames_)
        if (entry.sheet == plistPath) return true;
    return false;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = frames_.find(name);
    if (it == frames_.end()) return;
    SpriteFrame* frame = it->second.frame;
    frames_.erase(it);
    frame->release();
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plistPath) {
    // Frames added singly carry an empty sheet name, so an empty path would otherwise remove all
    // of those.
    if (plistPath.empty()) return;
    std::vector<SpriteFrame*> released;
    for (auto it = frames_.begin(); it != frames_.end();) {
        if (it->second.sheet == plistPath) {
            released.push_back(it->second.frame);
            it = frames_.erase(it);
        } else {
            ++it;
        }
    }
    for (SpriteFrame* frame : released) frame->release();
}

void SpriteFrameCache::removeSpriteFrames() {
    std::map<std::string, Entry> all;
    // Swapping empties the map before the first release, so whatever runs when a frame is
    // destroyed finds the cache already empty.
    all.swap(frames_);
    for (auto& [name, entry] : all) entry.frame->release();
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    // A frame stored under several names (aliases) is unused when the cache's counts
    // are all it has.
    std::map<SpriteFrame*, unsigned> cacheCounts;
    for (const auto& [name, entry] : frames_) ++cacheCounts[entry.frame];
    std::vector<SpriteFrame*> released;
    for (auto it = frames_.begin(); it != frames_.end();) {
        SpriteFrame* frame = it->second.frame;
        // Releases wait until the loop ends, so the cache's own counts stay in place while entries
        // go. A frame under three names with a count of 3 loses all three; with a count of 4
        // someone else holds it and all three stay.
        if (frame->getReferenceCount() == cacheCounts[frame]) {
            released.push_back(frame);
            it = frames_.erase(it);
        } else {
            ++it;
        }
    }
    for (SpriteFrame* frame : released) frame->release();
}

std::vector<std::string> SpriteFrameCache::names() const {
    std::vector<std::string> out;
    for (const auto& [name, entry] : frames_) out.push_back(name);
    return out;
}

} // namespace vantor
