/*
 * Holds the settings that new views are made from, and the bookkeeping their kinds share. A kind
 * calls contextCreated once its context is current and contextDestroyed before that context goes;
 * in between, gCurrent names the view and the renderer may make GL calls. The state lives in
 * file-level variables without a lock.
 */
#include "platform/GLView.h"

#include <GLES2/gl2.h>

#include <optional>

#include "base/Log.h"
#include "image/Image.h"
#include "renderer/Renderer.h"

namespace vantor {

namespace {
GLContextAttrs gContextAttrs;
GLView::Kind gDefaultKind = GLView::Kind::Headless;
Size gDefaultFrameSize{720.f, 1280.f};
// No value makes the query answer null, while an empty text is an answer of its own.
std::optional<std::string> gHeadlessExtensions;
GLView* gCurrent = nullptr;
} // namespace

void GLView::setGLContextAttrs(const GLContextAttrs& attrs) { gContextAttrs = attrs; }
GLContextAttrs GLView::getGLContextAttrs() { return gContextAttrs; }

void GLView::setDefaultKind(Kind kind) { gDefaultKind = kind; }
GLView::Kind GLView::getDefaultKind() { return gDefaultKind; }
void GLView::setDefaultFrameSize(const Size& frameSize) { gDefaultFrameSize = frameSize; }

void GLView::setHeadlessExtensions(const char* text) {
    if (text)
        gHeadlessExtensions = std::string(text);
    else
        gHeadlessExtensions.reset();
}

GLView* GLView::current() { return gCurrent; }

GLView::GLView(Kind kind, const std::string& name, const Size& frameSize)
    : frameSize_(frameSize), kind_(kind), name_(name) {}

GLView::~GLView() {
    // A kind ends its context in its own destructor; this only covers a view that
    // never had one.
    if (gCurrent == this) gCurrent = nullptr;
}

GLView* GLView::createHeadless(const std::string& name, const Size& frameSize) {
    auto* view = new GLView(Kind::Headless, name, frameSize);
    view->autorelease();
    return view;
}

GLView* GLView::create(const std::string& name) {
    GLView* view = nullptr;
    switch (gDefaultKind) {
    case Kind::Offscreen: view = createOffscreen(name, gDefaultFrameSize); break;
    case Kind::Window: view = createWindow(name, gDefaultFrameSize); break;
    case Kind::Headless: break;
    }
    // Null here means either that headless was asked for or that the chosen kind failed; only the
    // failure is logged.
    if (!view) {
        if (gDefaultKind != Kind::Headless) log("GLView: no GL context, running headless");
        view = createHeadless(name, gDefaultFrameSize);
    }
    return view;
}

void GLView::setFrameSize(const Size& frameSize) {
    frameSize_ = frameSize;
    if (hasContext())
        Renderer::instance().setFramebufferSize(static_cast<int>(frameSize.width),
                                                static_cast<int>(frameSize.height));
}

const char* GLView::getGLExtensions() const {
    // glGetString answers for whichever context is current on the thread, so it is asked only when
    // that is this view's.
    if (hasContext() && gCurrent == this)
        return reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return gHeadlessExtensions ? gHeadlessExtensions->c_str() : nullptr;
}

void GLView::contextCreated() {
    gCurrent = this;
    Renderer& renderer = Renderer::instance();
    renderer.setGLContext(true);
    renderer.setFramebufferSize(static_cast<int>(frameSize_.width), static_cast<int>(frameSize_.height));
    // Decoding refuses a picture the GPU could not hold as one texture.
    GLint maxTextureSize = 0;
    // This query needs a current context, which is why contextCreated must not be called earlier.
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    Image::setMaxTextureSize(maxTextureSize);
}

void GLView::contextDestroyed() {
    // A view that is not the current one must not make the renderer drop objects of another view's
    // context. The check also turns a second call into a no-op.
    if (gCurrent != this) return;
    // GL objects die with the context: every cache forgets its names first.
    Renderer::instance().contextLost();
    gCurrent = nullptr;
}

} // namespace vantor
