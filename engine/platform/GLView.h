// The GL view: the drawing surface the director draws into, and the GL context behind it.
//
// Three kinds share this interface:
//  - headless: no GL context at all; the renderer runs only the commands' non-GL work
//    and the extension query answers an injected text (null unless a test sets one);
//  - offscreen: an EGL pbuffer on Mesa's surfaceless platform (the default display when
//    that platform is missing), for pixel tests and headless runs that draw for real;
//  - window: an SDL2 window with a GLES2 context, for the desktop host.
//
// A view with a context makes it current, tells the renderer that GL calls may be made
// (Renderer::setGLContext(true)) and gives it the framebuffer size. Destroying it tells
// the renderer the context is gone: every process-wide GL cache forgets its objects, so
// that a later context recreates them.
//
// The context is created with the attributes the application asks for (GLContextAttrs,
// filled before the first view is made; 8/8/8/8 colour, 24 depth, 8 stencil by default).
//
// Main thread only. One view with a context at a time.
#pragma once

#include <string>
#include <vector>

#include "base/Ref.h"
#include "math/Math.h"

namespace vantor {

/// The bits the GL context is asked for, in the order the application records them.
struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8;
    int depthBits = 24, stencilBits = 8;
};

/// An input event of the window view. Mouse positions are in frame pixels with the
/// origin at the top left (the host maps the left button onto touch 0); MouseMove is
/// reported only while the left button is down. FocusLost: the window lost the input
/// focus. Text carries typed text (UTF-8); Backspace and Return are those keys.
struct ViewEvent {
    enum class Kind { MouseDown, MouseMove, MouseUp, Quit, FocusLost, Text, Backspace, Return };
    Kind kind = Kind::Quit;
    float x = 0.f, y = 0.f;
    std::string text;
};

class GLView : public Ref {
public:
    enum class Kind { Headless, Offscreen, Window };

    /// The name of the view the director makes when none was given.
    static constexpr const char* kDefaultName = "My Game";

    /// The attributes every later context is created with.
    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    /// A view without GL. Never fails. Autoreleased.
    static GLView* createHeadless(const std::string& name, const Size& frameSize);
    /// An EGL pbuffer view of frameSize pixels; null when EGL gives no context. Autoreleased.
    static GLView* createOffscreen(const std::string& name, const Size& frameSize);
    /// An SDL2 window of frameSize pixels with a GLES2 context; null when SDL has no video
    /// or no context. Autoreleased.
    static GLView* createWindow(const std::string& name, const Size& frameSize);
    /// A view of the kind set with setDefaultKind() (headless unless changed), 720x1280
    /// unless the frame size was set with setDefaultFrameSize(). Falls back to a headless
    /// view when the chosen kind cannot be created. Autoreleased.
    static GLView* create(const std::string& name = kDefaultName);
    static void setDefaultKind(Kind kind);
    static Kind getDefaultKind();
    static void setDefaultFrameSize(const Size& frameSize);

    /// The text the extension query answers without a live context (a test switch; null
    /// by default). nullptr makes the query answer null.
    static void setHeadlessExtensions(const char* text);

    ~GLView() override;

    Kind getKind() const { return kind_; }
    const std::string& getViewName() const { return name_; }

    /// True while the view has a GL context.
    virtual bool hasContext() const { return false; }
    /// Frame size in pixels.
    Size getFrameSize() const { return frameSize_; }
    /// Resizes the frame (the pbuffer is recreated; the window is resized). The renderer
    /// is told the new framebuffer size.
    virtual void setFrameSize(const Size& frameSize);
    /// Makes the view's context current on this thread (nothing without one).
    virtual void makeCurrent() {}
    /// Presents the drawn frame (nothing without a context).
    virtual void swapBuffers() {}
    /// Window events since the last call (none for headless and offscreen views).
    virtual std::vector<ViewEvent> pollEvents() { return {}; }

    /// The GL extension string: the live context's, or the injected text without one.
    /// May be null; the pointer stays valid until the view or the injected text changes.
    const char* getGLExtensions() const;

    /// The view whose context is current, or null.
    static GLView* current();

protected:
    GLView(Kind kind, const std::string& name, const Size& frameSize);
    /// Called by a kind once its context is current: makes this the current view and
    /// tells the renderer.
    void contextCreated();
    /// Called by a kind before its context goes away.
    void contextDestroyed();

    Size frameSize_;

private:
    Kind kind_;
    std::string name_;
};

} // namespace vantor
