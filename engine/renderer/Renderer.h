// The renderer: collects the frame's render commands in draw order and draws them with
// GLES2 when a GL context is current; without one it runs the commands' non-GL work
// only (render-texture saves still write their files).
//
// This is the seam between the node tree and drawing. The node tree calls only what is
// declared here: Director::mainLoop calls beginFrame(), visits the running scene, then
// endFrame(); nodes queue commands from their draw hooks with addCommand().
#pragma once

#include <cstdint>
#include <vector>

#include "math/Math.h"

namespace vantor {

class Renderer;

/// One unit of drawing, queued by a node's draw hook for the current frame.
class RenderCommand {
public:
    virtual ~RenderCommand() = default;
    /// The global z the command was queued with; the queue is drawn by it, then by arrival.
    float getGlobalZ() const { return globalZ_; }
    void setGlobalZ(float z) { globalZ_ = z; }
    /// Draws (or, without GL, does whatever must happen anyway).
    virtual void execute(Renderer& renderer) = 0;

private:
    float globalZ_ = 0.f;
};

class Renderer {
public:
    static Renderer& instance();

    /// Starts a frame: the queue is empty.
    void beginFrame();
    /// Queues a command for this frame. The caller keeps the command alive until the
    /// frame has been drawn.
    void addCommand(RenderCommand* command);
    /// Draws the queue in order (global z, then arrival) and empties it.
    void endFrame();

    /// True when a GL context is current and GL calls are made.
    bool hasGLContext() const { return glContext_; }
    void setGLContext(bool present) { glContext_ = present; }

    /// Commands queued since beginFrame().
    size_t queuedCount() const { return queue_.size(); }

private:
    std::vector<RenderCommand*> queue_;
    bool glContext_ = false;
};

} // namespace vantor
