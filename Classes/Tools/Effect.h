// One-shot frame-animation effects played on a caller's layer.
//
// Loading a sheet first empties the whole sprite-frame cache. A sheet that cannot be
// read, or one without its first frame, plays nothing and adds nothing.
//
// The sheet's sprite is put into a plain node (placed, scaled and ordered as the effect
// asks), which draws the same as a batch of one texture would.
#pragma once

#include <string>

#include "2d/Layer.h"
#include "math/Math.h"

namespace vantor {
class Scene;
class Sprite;
}

class Effect : public vantor::Layer {
public:
    VANTOR_CREATE_FUNC(Effect)
    /// A scene holding one effect layer.
    static vantor::Scene* createScene();
    bool init() override;

    /// The frames "01.png", "02.png", ... (up to the first missing one) of a sheet, at
    /// 0.06 s a frame once, on a sprite at position and scale added to layer at z
    /// 10000; the sprite removes itself at the end. Returns it, or null.
    vantor::Sprite* setData(vantor::Layer* layer, const std::string& plistPath, const vantor::Vec2& position,
                            float scale);
    /// setData(..., zOrder, 1).
    vantor::Sprite* setData(vantor::Layer* layer, const std::string& baseName, int frameCount,
                            const vantor::Vec2& position, float scale, int zOrder);
    /// The frames "01.png" to frameCount of baseName + ".plist" (texture baseName +
    /// ".png"), the whole run repeats times, at 0.05 s a frame, in a node at position and
    /// scale added to layer at zOrder. At the end the sprite removes itself and this
    /// effect leaves its parent (when it still exists and has one). Returns the sprite.
    vantor::Sprite* setData(vantor::Layer* layer, const std::string& baseName, int frameCount,
                            const vantor::Vec2& position, float scale, int zOrder, int repeats);

protected:
    Effect() = default;
};
