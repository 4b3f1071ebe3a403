// The renderer: collects the frame's render commands in draw order and draws them with
// GLES2 when a GL context is current; without one it runs the commands' non-GL work
// only (custom commands' closures, render-target saves, which then write transparent
// PNGs of the right size, and screen captures).
//
// This is the seam between the node tree and drawing. Director::mainLoop calls
// beginFrame(), visits the running scene, then endFrame(); nodes queue commands from
// their draw hooks with addCommand().
//
// Draw order: by global z, then by order of arrival. Clips and render targets are groups:
// commands queued while a group is open belong to it and are ordered among themselves;
// the group as a whole takes the global z it was opened with.
//
// Batching: consecutive triangle and quad commands with the same texture, blend function
// and shader are drawn with one glDrawElements call. frameStats() counts the draw calls.
//
// Projection: orthographic over the design size (720x1280 unless the director sets it),
// y up, origin bottom-left, stretched over the whole framebuffer. A render target has its
// own: orthographic over its pixel size, world units = pixels, over its own viewport.
//
// Commands queued outside a frame (a render texture drawn from an update callback) stay
// queued and are drawn by the next endFrame().
//
// Main thread only, like the node tree. The GL state custom commands may rely on and
// must leave is written in renderer/CustomCommand.h.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "math/Math.h"
#include "renderer/PixelImage.h"

namespace vantor {

class Renderer;
class RenderTarget;
class TrianglesCommand;

/// One unit of drawing, queued by a node's draw hook for the current frame.
class RenderCommand {
public:
    virtual ~RenderCommand() = default;
    /// The global z the command was queued with; the queue is drawn by it, then by arrival.
    /// NaN counts as 0.
    float getGlobalZ() const { return globalZ_; }
    void setGlobalZ(float z) { globalZ_ = z; }
    /// Draws (or, without GL, does whatever must happen anyway).
    virtual void execute(Renderer& renderer) = 0;
    /// True for commands whose draws may join the renderer's current batch (triangles and
    /// quads). Before any other command the batch is drawn, and after it the renderer
    /// re-applies all of its GL state, as it does after a custom command.
    virtual bool joinsBatch() const { return false; }

private:
    float globalZ_ = 0.f;
};

/// What the last drawn frame cost.
struct FrameStats {
    /// glDrawElements calls the renderer made (custom commands' own draws not counted).
    unsigned drawCalls = 0;
    /// Vertices the renderer sent.
    unsigned vertices = 0;
    /// Commands executed, group commands and their children included.
    unsigned commands = 0;
};

class Renderer {
public:
    static Renderer& instance();
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // --- Frame ---------------------------------------------------------------------

    /// Starts a frame. Commands queued since the last endFrame() stay queued.
    void beginFrame();
    /// Queues a command for this frame. The caller keeps the command alive until the
    /// frame has been drawn. Goes into the innermost open clip or render target, if any.
    void addCommand(RenderCommand* command);
    /// Queues a command the renderer owns and deletes once the frame has been drawn
    /// (for drawing whose node may be gone by then).
    void addCommand(std::unique_ptr<RenderCommand> command);
    /// Draws the queue in order (global z, then arrival) and empties it. With a context it
    /// first clears the screen; afterwards it takes the screen captures asked for.
    void endFrame();

    /// True when a GL context is current and GL calls are made.
    bool hasGLContext() const { return glContext_; }
    void setGLContext(bool present) { glContext_ = present; }

    /// True while a render target is open: what is queued now draws into it. A node
    /// drawn there may be drawn again on screen in the same frame, or be gone before the
    /// frame is drawn, so nodes queue a copy of their command instead of their own.
    bool isInRenderTarget() const;

    /// Commands queued since the last endFrame() (top level: a group counts once).
    size_t queuedCount() const { return queue_.size(); }
    /// Draw calls and vertices of the last endFrame().
    const FrameStats& frameStats() const { return lastStats_; }

    // --- Clips (commands queued in between are clipped) --------------------------------

    /// Opens a rectangle clip through the scissor test. rect is in world (design) units
    /// of the current target; a clip inside another gets the intersection of both.
    void beginRectClip(float globalZ, const Rect& worldRect);
    /// Opens a stencil clip: the commands queued next draw the stencil (not the colour
    /// buffer); only fragments whose alpha is above alphaThreshold mark it (1 or more:
    /// no alpha test). Call beginStencilContent() before the clipped content.
    /// Without stencil bits the content draws unclipped.
    void beginStencilClip(float globalZ, float alphaThreshold);
    /// Switches the open stencil clip from its stencil to its clipped content.
    void beginStencilContent();
    /// Closes the innermost open clip.
    void endClip();

    // --- Sizes and projection ----------------------------------------------------------

    /// The design size the screen's projection spans (720x1280 by default).
    void setDesignSize(const Size& size);
    Size getDesignSize() const { return designSize_; }
    /// The screen's framebuffer size in pixels (the GL view sets it).
    void setFramebufferSize(int width, int height);
    int getFramebufferWidth() const { return framebufferWidth_; }
    int getFramebufferHeight() const { return framebufferHeight_; }
    /// The screen projection: orthographic over the design size, y up.
    Mat4 getProjection() const;
    /// The colour the screen is cleared to at the start of each drawn frame (opaque black).
    void setClearColor(const Color4F& color) { clearColor_ = color; }

    // --- Screen capture ----------------------------------------------------------------

    /// Reads the screen's framebuffer as last drawn, top row first. Without a context a
    /// transparent image of the framebuffer size. False when capture failure is forced.
    bool readScreenPixels(PixelImage& out);
    /// readScreenPixels() written as a PNG (subfolders created).
    bool saveScreenPNG(const std::string& path);
    /// Captures the whole screen at the end of the next endFrame(), once every command
    /// has drawn, and calls back there with (success, path).
    void captureScreen(const std::string& path, std::function<void(bool, const std::string&)> callback);
    /// Test switch: every capture (screen and render target) fails and writes nothing.
    void setCaptureFailureForced(bool forced) { captureFailureForced_ = forced; }
    bool isCaptureFailureForced() const { return captureFailureForced_; }

    // --- Context life ------------------------------------------------------------------

    /// Called back when the GL context goes away, before setGLContext(false): GL caches
    /// forget their names then (without deleting them), and recreate them on the next
    /// context. Returns an id for removeContextLostListener().
    int addContextLostListener(std::function<void()> listener);
    void removeContextLostListener(int id);
    /// The GL view calls this while its context is still current, right before ending it.
    void contextLost();

    /// Back to the start state (tests): queue, clips, captures, stats, design size, clear
    /// colour, switches. The context flag and framebuffer size are the GL view's and kept.
    void reset();

private:
    friend class TrianglesCommand;
    friend class RenderTarget;
    struct Group;
    struct Backend;

    void addToOpenGroup(RenderCommand* command);
    void runList(std::vector<RenderCommand*>& list);
    void runGroup(Group& group);
    void runCaptures();

    // Used by the command kinds.
    void appendTriangles(const TrianglesCommand& command);
    void flushBatch();
    void stateChangedOutside();
    void beginTarget(RenderTarget* target, float globalZ, bool clear, const Color4F& clearColor);
    void endTarget(RenderTarget* target);

    std::vector<RenderCommand*> queue_;
    std::vector<std::unique_ptr<RenderCommand>> owned_;
    std::vector<Group*> openGroups_;
    struct ScreenCapture {
        std::string path;
        std::function<void(bool, const std::string&)> callback;
    };
    std::vector<ScreenCapture> captures_;
    std::map<int, std::function<void()>> contextListeners_;
    int nextListenerId_ = 1;

    FrameStats stats_;
    FrameStats lastStats_;
    Size designSize_{720.f, 1280.f};
    int framebufferWidth_ = 720;
    int framebufferHeight_ = 1280;
    Color4F clearColor_{0.f, 0.f, 0.f, 1.f};
    bool glContext_ = false;
    bool captureFailureForced_ = false;
    std::unique_ptr<Backend> backend_;
};

} // namespace vantor
