// A command that runs the caller's own drawing in draw order: the game's mesh models draw
// through one, with their own program and GL calls.
//
// A node keeps one and reuses it every frame: init() with its global z, transform and
// flags in its draw hook, then Renderer::addCommand(). The closure runs when the command's
// turn comes (global z, then arrival), also inside a clip or a render target. It runs
// without a GL context too (its non-GL work must happen anyway); it can ask
// Renderer::instance().hasGLContext() before making GL calls.
//
// GL state at entry, which the closure may rely on:
//  - a GLES2 context is current;
//  - the target framebuffer is bound (the screen, or a render target's framebuffer
//    object) with its viewport set (the whole framebuffer, or the target's size);
//  - no vertex array object is bound; GL_ARRAY_BUFFER and GL_ELEMENT_ARRAY_BUFFER are
//    bound to the renderer's buffers (bind 0 for client-side arrays);
//  - GL_SCISSOR_TEST and GL_STENCIL_TEST are on exactly when an enclosing clip set them,
//    with its scissor box and stencil function (stencil writes masked off);
//  - GL_BLEND is on, GL_DEPTH_TEST and GL_CULL_FACE are off, the colour mask is all true,
//    the active texture unit is GL_TEXTURE0;
//  - every draw queued before this command has been drawn.
// The renderer's projection is not applied to the closure's drawing: the closure gets the
// node transform and chooses its own matrix.
//
// What the closure must leave as it found it: the framebuffer binding and viewport, the
// enable state of GL_SCISSOR_TEST and GL_STENCIL_TEST and the scissor box and stencil
// function and masks of an enclosing clip, the colour mask, and no VAO bound.
//
// What it may change freely: the blend function, the front face, culling, depth test,
// the program, vertex attribute arrays and pointers, uniforms, buffer and texture
// bindings, the active texture unit and texture parameters. After every custom command
// the renderer re-applies all of its own state (program, uniforms, blend function and
// enable, front face, capabilities, clip state, buffers, attribute arrays and pointers,
// texture bindings); it caches nothing across one.
#pragma once

#include <cstdint>
#include <functional>

#include "math/Math.h"
#include "renderer/Renderer.h"

namespace vantor {

class CustomCommand : public RenderCommand {
public:
    using DrawFunction = std::function<void(const Mat4& transform, uint32_t flags)>;

    /// Sets the global z, and the transform and flags handed to the closure.
    void init(float globalZ, const Mat4& transform = Mat4(), uint32_t flags = 0);
    /// The closure run in draw order.
    void setOnDraw(DrawFunction onDraw) { onDraw_ = std::move(onDraw); }
    const DrawFunction& getOnDraw() const { return onDraw_; }

    const Mat4& getTransform() const { return transform_; }
    uint32_t getFlags() const { return flags_; }

    void execute(Renderer& renderer) override;

private:
    DrawFunction onDraw_;
    Mat4 transform_;
    uint32_t flags_ = 0;
};

} // namespace vantor
