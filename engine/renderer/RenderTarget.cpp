/*
 * Renders into a texture through a framebuffer object and reads the result back as an image or a
 * PNG. The GL objects are made lazily: ensureGLObjects() builds them when a context exists, and
 * the context-lost listener zeroes their names so that the next call builds new ones. begin(),
 * beginWithClear() and end() only pass the target to the renderer, which does the drawing. Saving
 * at once goes through readPixels(), while queueSave() puts the same save among the render
 * commands.
 */
#include "renderer/RenderTarget.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstring>

#include "base/Log.h"
#include "renderer/Renderer.h"

namespace vantor {

namespace {

// Matches whole names in the space-separated list, so a name that is only the beginning of a
// longer extension name does not count.
bool hasExtension(const char* name) {
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!list) return false;
    const size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == '\0' || p[n] == ' ')) return true;
    return false;
}

// A save queued in the render pass, right after the drawing queued before it.
class SaveCommand : public RenderCommand {
public:
    SaveCommand(RenderTarget* target, std::string path, std::function<void(bool, const std::string&)> callback)
        : target_(target), path_(std::move(path)), callback_(std::move(callback)) {}
    // The callback runs during the render pass, after the write has finished, and is told of
    // failure as well as success.
    void execute(Renderer&) override {
        const bool ok = target_->savePNG(path_);
        if (callback_) callback_(ok, path_);
    }

private:
    // Holds a reference, so the target outlives its queued save.
    RefPtr<RenderTarget> target_;
    std::string path_;
    std::function<void(bool, const std::string&)> callback_;
};

} // namespace

RenderTarget* RenderTarget::create(int width, int height) {
    if (width < 1 || height < 1) return nullptr;
    auto* target = new RenderTarget(width, height);
    // The result is not checked: without a context the target is still returned, and its GL
    // objects are made by a later call.
    target->ensureGLObjects();
    target->autorelease();
    return target;
}

RenderTarget::RenderTarget(int width, int height) : width_(width), height_(height) {
    // The objects die with the context; the next one gets new ones.
    listenerId_ = Renderer::instance().addContextLostListener([this] {
        if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
        if (texture_) glDeleteTextures(1, &texture_);
        if (depthStencil_) glDeleteRenderbuffers(1, &depthStencil_);
        if (stencil_) glDeleteRenderbuffers(1, &stencil_);
        // ensureGLObjects() takes a non-zero framebuffer_ as proof that everything exists, so the
        // names must be zeroed together.
        framebuffer_ = texture_ = depthStencil_ = stencil_ = 0;
    });
}

RenderTarget::~RenderTarget() {
    Renderer& renderer = Renderer::instance();
    // The listener captures this, so it must be gone before the object is.
    renderer.removeContextLostListener(listenerId_);
    if (renderer.hasGLContext()) {
        if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
        if (texture_) glDeleteTextures(1, &texture_);
        if (depthStencil_) glDeleteRenderbuffers(1, &depthStencil_);
        if (stencil_) glDeleteRenderbuffers(1, &stencil_);
    }
}

// One unit is one pixel with the origin at the bottom left: in a 200x100 target, (100, 50) lands
// in the centre.
Mat4 RenderTarget::getProjection() const {
    return Mat4::orthographic(0.f, static_cast<float>(width_), 0.f, static_cast<float>(height_), -1024.f, 1024.f);
}

bool RenderTarget::ensureGLObjects() {
    Renderer& renderer = Renderer::instance();
    // Tested before framebuffer_, so true also means that GL calls can be made now.
    if (!renderer.hasGLContext()) return false;
    if (framebuffer_) return true;

    // This can run in the middle of a frame, so the caller's bindings are saved here and put back
    // at the end.
    GLint previousFramebuffer = 0, previousTexture = 0, previousRenderbuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &previousRenderbuffer);

    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // A null pointer allocates storage with undefined contents, which is why a complete target is
    // cleared below.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // GLES2 samples a texture whose sides are not powers of two only with edge clamping and a
    // filter without mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    if (hasExtension("GL_OES_packed_depth_stencil")) {
        glGenRenderbuffers(1, &depthStencil_);
        glBindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width_, height_);
        // GLES2 has no combined attachment point, so the one packed buffer is attached twice, as
        // depth and as stencil.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
    } else {
        // Without the packed format: stencil alone, which is what clips need.
        glGenRenderbuffers(1, &stencil_);
        glBindRenderbuffer(GL_RENDERBUFFER, stencil_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil_);
    }
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!complete && (depthStencil_ || stencil_)) {
        // Some drivers refuse the depth/stencil combination: colour alone still renders.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        if (depthStencil_) glDeleteRenderbuffers(1, &depthStencil_);
        if (stencil_) glDeleteRenderbuffers(1, &stencil_);
        depthStencil_ = stencil_ = 0;
        // Checked again because the attachments have changed; only a second failure gives up the
        // target.
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    if (complete) {
        // A new target starts fully transparent.
        glDisable(GL_SCISSOR_TEST);
        // glClear obeys the scissor box and the write masks, so all of them are opened first;
        // otherwise parts of the new buffers would keep undefined contents.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilMask(0xFF);
        glDepthMask(GL_TRUE);
        glClearColor(0.f, 0.f, 0.f, 0.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    } else {
        log("RenderTarget: framebuffer of %dx%d incomplete", width_, height_);
        // The depth and stencil buffers are already gone by now. Zeroing the remaining names lets
        // a later call try again from the start.
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteTextures(1, &texture_);
        framebuffer_ = texture_ = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(previousRenderbuffer));
    // Only the three bindings were restored; the scissor test, the masks and the clear colour were
    // changed too, so the renderer has to be told.
    renderer.stateChangedOutside();
    return complete;
}

void RenderTarget::begin(float globalZ) {
    // Remembered so that queueSave() can sort its command with this drawing.
    lastGlobalZ_ = globalZ;
    Renderer::instance().beginTarget(this, globalZ, false, Color4F(0.f, 0.f, 0.f, 0.f));
}

void RenderTarget::beginWithClear(const Color4F& color, float globalZ) {
    lastGlobalZ_ = globalZ;
    Renderer::instance().beginTarget(this, globalZ, true, color);
}

void RenderTarget::end() { Renderer::instance().endTarget(this); }

// A forced failure returns before out is touched. Without a context the call succeeds with a
// transparent image of the right size, so savePNG() then still writes a file.
bool RenderTarget::readPixels(PixelImage& out) {
    Renderer& renderer = Renderer::instance();
    if (renderer.isCaptureFailureForced()) return false;
    out = PixelImage::transparent(width_, height_);
    if (!renderer.hasGLContext()) return true;
    if (!ensureGLObjects()) return false;
    // Triangles still waiting in the renderer's batch would otherwise be missing from the pixels.
    renderer.flushBatch();
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    // An RGBA row is a multiple of 4 bytes, so this alignment adds no padding and the rows fit the
    // buffer exactly.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    out.flipRows();
    return true;
}

bool RenderTarget::savePNG(const std::string& path) {
    PixelImage image;
    // A failed read stops here, and no file is written.
    return readPixels(image) && writePNG(image, path);
}

void RenderTarget::queueSave(const std::string& path, std::function<void(bool, const std::string&)> callback) {
    auto command = std::make_unique<SaveCommand>(this, path, std::move(callback));
    // Commands of equal global z run in order of arrival, so the save follows what was queued
    // before it at the z of the last begin.
    command->setGlobalZ(lastGlobalZ_);
    Renderer::instance().addCommand(std::move(command));
}

} // namespace vantor
