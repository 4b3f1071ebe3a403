// An offscreen target: a framebuffer object with an RGBA texture and a depth 24 /
// stencil 8 buffer, which a group of queued commands draws into instead of the screen.
//
// Use: create(w, h) once (fully transparent), then per drawing begin() or
// beginWithClear(), queue the commands to draw into it (visit nodes), end(). The group
// is drawn in the frame's render pass at the global z given to begin(), with the
// target's own viewport (0, 0, w, h) and projection (orthographic over w x h, world
// units = pixels, y up). begin() without clear keeps what earlier drawings left.
//
// Reading back: readPixels() and savePNG() act at once, on what has been drawn so far;
// queueSave() saves in the render pass, right after the drawing queued before it, and
// calls back there. Saves queued in one frame run in call order.
//
// The texture holds rows bottom to top, as GL draws them: a plain sprite showing it
// shows it upside down (flip it vertically). Saved files are upright.
//
// Without a GL context nothing is drawn, and reads give a transparent image of the
// target's size, so saves still write correctly sized transparent PNGs. When the context
// goes away the GL objects are forgotten; the next drawing with a context recreates them
// (transparent again).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/Ref.h"
#include "math/Math.h"
#include "renderer/PixelImage.h"

namespace vantor {

class RenderTarget : public Ref {
public:
    /// A target of width x height pixels; null when either is below 1. Autoreleased.
    static RenderTarget* create(int width, int height);
    ~RenderTarget() override;

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    /// The GL texture drawn into (0 without a context).
    uint32_t getTextureName() const { return texture_; }
    /// The framebuffer object drawn into (0 without a context).
    uint32_t getFramebuffer() const { return framebuffer_; }
    /// The projection used while drawing into the target.
    Mat4 getProjection() const;

    /// Opens the target's group without clearing; commands queued until end() draw into it.
    void begin(float globalZ = 0.f);
    /// Opens the group and clears the target to color first.
    void beginWithClear(const Color4F& color, float globalZ = 0.f);
    /// Closes the group opened by begin().
    void end();

    /// The target's pixels now, top row first. False when capture failure is forced.
    bool readPixels(PixelImage& out);
    /// readPixels() written as a PNG with alpha (subfolders created).
    bool savePNG(const std::string& path);
    /// Saves during the frame's render pass, after the commands queued before this call,
    /// then calls callback(success, path) (may be empty). The target stays alive until then.
    void queueSave(const std::string& path, std::function<void(bool, const std::string&)> callback);

private:
    friend class Renderer;
    RenderTarget(int width, int height);
    /// Creates the framebuffer objects when a context exists and they are missing.
    bool ensureGLObjects();
    bool hasStencil() const { return depthStencil_ != 0 || stencil_ != 0; }

    int width_;
    int height_;
    // GL names (0 = none yet): the colour texture, its framebuffer, and the packed
    // depth-stencil or the stencil-only renderbuffer.
    uint32_t texture_ = 0, framebuffer_ = 0, depthStencil_ = 0, stencil_ = 0;
    int listenerId_ = 0;
    int openCount_ = 0;
    float lastGlobalZ_ = 0.f;
};

} // namespace vantor
