// The offscreen kind of GL view: an EGL pbuffer with a GLES2 context.
//
// The display is Mesa's surfaceless platform when the client offers it, else the
// default display. It is initialised once per process and never terminated: ending it
// would unload the driver while the process still runs, and a later view would pay the
// driver start-up again.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

#include "base/Log.h"
#include "platform/GLView.h"

namespace vantor {

namespace {

// Looks for token as a whole word in a space-separated list, since strstr alone would also match
// inside longer names. Searching "EGL_foo" in "EGL_foo_bar EGL_foo" rejects the hit at 0, where
// "_" follows, and accepts the one at 12. The token must not be empty, or the search might not
// advance.
bool hasToken(const char* list, const char* token) {
    if (!list) return false;
    const size_t n = std::strlen(token);
    for (const char* p = list; (p = std::strstr(p, token)) != nullptr; p += n) {
        // Testing p == list first keeps p[-1] from reading before the start of the text.
        const bool startOk = p == list || p[-1] == ' ';
        const bool endOk = p[n] == '\0' || p[n] == ' ';
        if (startOk && endOk) return true;
    }
    return false;
}

EGLDisplay openDisplay() {
    static EGLDisplay display = EGL_NO_DISPLAY;
    if (display == EGL_NO_DISPLAY) {
        // Asking without a display gives the client extensions. EGL answers null when it does not
        // support that query; hasToken then says false and the default display is used.
        const char* clientExts = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        if (hasToken(clientExts, "EGL_MESA_platform_surfaceless")) {
            // Extension functions need not be exported by the EGL library, so the address is asked
            // for at run time and may be null.
            auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
                eglGetProcAddress("eglGetPlatformDisplayEXT"));
            if (getPlatformDisplay)
                display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        }
        if (display == EGL_NO_DISPLAY) display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (display == EGL_NO_DISPLAY) return EGL_NO_DISPLAY;
    }
    // Initialising an initialised display is harmless; doing it each time also recovers
    // from someone else having terminated the shared display handle.
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        log("GLView: eglInitialize failed (0x%x)", static_cast<unsigned>(eglGetError()));
        return EGL_NO_DISPLAY;
    }
    return display;
}

class OffscreenGLView : public GLView {
public:
    OffscreenGLView(const std::string& name, const Size& frameSize) : GLView(Kind::Offscreen, name, frameSize) {}

    ~OffscreenGLView() override {
        if (context_ == EGL_NO_CONTEXT) return;
        // The context is current while contextDestroyed runs, and is unbound only afterwards.
        // Unbinding comes before the destroy calls because EGL puts off destroying a surface or
        // context that is still current.
        eglMakeCurrent(display_, surface_, surface_, context_);
        contextDestroyed();
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
        eglDestroyContext(display_, context_);
    }

    bool init() {
        display_ = openDisplay();
        if (display_ == EGL_NO_DISPLAY) return false;
        const GLContextAttrs a = getGLContextAttrs();
        // EGL treats the colour, depth and stencil sizes as minimums, so the config it picks may
        // have more bits than were asked for.
        const EGLint configAttrs[] = {
            EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
            EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
            EGL_RED_SIZE, a.redBits,
            EGL_GREEN_SIZE, a.greenBits,
            EGL_BLUE_SIZE, a.blueBits,
            EGL_ALPHA_SIZE, a.alphaBits,
            EGL_DEPTH_SIZE, a.depthBits,
            EGL_STENCIL_SIZE, a.stencilBits,
            EGL_NONE};
        EGLint count = 0;
        // eglChooseConfig can succeed with no match at all, so the count is tested as well.
        if (!eglChooseConfig(display_, configAttrs, &config_, 1, &count) || count < 1) {
            log("GLView: no EGL config for %d/%d/%d/%d/%d/%d", a.redBits, a.greenBits, a.blueBits, a.alphaBits,
                a.depthBits, a.stencilBits);
            return false;
        }
        // Selects the API that eglCreateContext makes contexts for on this thread, so it has to
        // come first.
        if (!eglBindAPI(EGL_OPENGL_ES_API)) return false;
        const EGLint contextAttrs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
        context_ = eglCreateContext(display_, config_, EGL_NO_CONTEXT, contextAttrs);
        if (context_ == EGL_NO_CONTEXT) {
            log("GLView: eglCreateContext failed (0x%x)", static_cast<unsigned>(eglGetError()));
            return false;
        }
        // createSurface also makes the context current, so it needs context_ and config_ set and
        // must come before contextCreated, which makes GL calls.
        if (!createSurface()) return false;
        contextCreated();
        return true;
    }

    // Both handles count: when a resize leaves no surface, this turns false, and makeCurrent,
    // swapBuffers and the base setFrameSize leave EGL and the renderer alone.
    bool hasContext() const override { return context_ != EGL_NO_CONTEXT && surface_ != EGL_NO_SURFACE; }

    void setFrameSize(const Size& frameSize) override {
        if (context_ != EGL_NO_CONTEXT) {
            // Set before the base class does it, because createSurface takes the new size from
            // this field.
            frameSize_ = frameSize;
            // The pbuffer has a fixed size: swap in a new one. Its content starts undefined,
            // as a resized window's does.
            EGLSurface old = surface_;
            surface_ = EGL_NO_SURFACE;
            if (!createSurface()) log("GLView: could not resize the pbuffer");
            // The old surface goes last: a successful createSurface has made the new one current
            // by then, so the old one is no longer in use.
            if (old != EGL_NO_SURFACE) eglDestroySurface(display_, old);
        }
        GLView::setFrameSize(frameSize);
    }

    void makeCurrent() override {
        if (hasContext()) eglMakeCurrent(display_, surface_, surface_, context_);
    }

    void swapBuffers() override {
        if (hasContext()) eglSwapBuffers(display_, surface_);
    }

private:
    bool createSurface() {
        // Sizes below one pixel, negative ones included, become 1, and fractions are cut off: 0.4
        // gives 1 and 720.9 gives 720.
        const EGLint w = frameSize_.width < 1.f ? 1 : static_cast<EGLint>(frameSize_.width);
        const EGLint h = frameSize_.height < 1.f ? 1 : static_cast<EGLint>(frameSize_.height);
        const EGLint pbufferAttrs[] = {EGL_WIDTH, w, EGL_HEIGHT, h, EGL_NONE};
        surface_ = eglCreatePbufferSurface(display_, config_, pbufferAttrs);
        if (surface_ == EGL_NO_SURFACE) {
            log("GLView: eglCreatePbufferSurface failed (0x%x)", static_cast<unsigned>(eglGetError()));
            return false;
        }
        if (!eglMakeCurrent(display_, surface_, surface_, context_)) {
            log("GLView: eglMakeCurrent failed (0x%x)", static_cast<unsigned>(eglGetError()));
            eglDestroySurface(display_, surface_);
            // Reset after the destroy, so that hasContext says false and the destructor does not
            // destroy the surface a second time.
            surface_ = EGL_NO_SURFACE;
            return false;
        }
        return true;
    }

    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLConfig config_ = nullptr;
    EGLContext context_ = EGL_NO_CONTEXT;
    EGLSurface surface_ = EGL_NO_SURFACE;
};

} // namespace

GLView* GLView::createOffscreen(const std::string& name, const Size& frameSize) {
    auto* view = new OffscreenGLView(name, frameSize);
    // A constructor has no return value to report a failed EGL set-up with, so that work sits in
    // init, whose result is passed on here.
    return autoreleaseIfInit(view, view->init());
}

} // namespace vantor
