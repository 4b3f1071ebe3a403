// Frame animations from a sprite sheet: the sheet's frames "01.png", "02.png", ... up
// to the first missing one, played on a new sprite added to a parent.
//
// Loading a sheet first empties the whole sprite-frame cache. A sheet that cannot be
// read, or one without the frame "01.png", gives no sprite and adds nothing.
#pragma once

#include <string>
#include <vector>

namespace vantor {
class Layer;
class Node;
class Sprite;
class SpriteFrame;
}

class PlistAnimationSprite {
public:
    /// Plays the frames of baseName + ".plist" (texture baseName + ".png") at delay
    /// seconds a frame on a new sprite added to parent at zOrder: loops times and then
    /// the sprite removes itself, or for ever when loops is 0. The sprite gets its first
    /// frame back at the end of each run. Returns the sprite, or null.
    static vantor::Sprite* setData(vantor::Node* parent, const std::string& baseName, int loops, float delay,
                                   int zOrder);
    static vantor::Sprite* setData(vantor::Layer* parent, const std::string& baseName, int loops, float delay,
                                   int zOrder);
    /// The frame cache's "01.png", "02.png", ... up to the first missing one (99 at most).
    static std::vector<vantor::SpriteFrame*> numberedFrames();

private:
    PlistAnimationSprite() = delete;
};
