// The window kind of GL view: an SDL2 window with a GLES2 context (the desktop host).
//
// SDL's video subsystem and its GL library are brought up once per process and kept:
// unloading the GL library when the last window closes would unload the driver under
// a process that may open another window.
#include <SDL2/SDL.h>

#include "base/Log.h"
#include "platform/GLView.h"

namespace vantor {

namespace {

// SDL keeps these attributes as global state and reads them when a window or context is created,
// so they must be set before both SDL_CreateWindow and SDL_GL_CreateContext. They also stay set
// for the next window until they are written again.
void setContextAttributes(const GLContextAttrs& a) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, a.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, a.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, a.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

// Only a full success sets the flag, so a failed attempt is repeated when the next window is made.
// The attributes passed here matter on that first success only; init sets them again for each
// window.
bool startVideo(const GLContextAttrs& a) {
    static bool started = false;
    if (started) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log("GLView: SDL video unavailable: %s", SDL_GetError());
        return false;
    }
    // The backend picks its GL library by the profile asked for, so ask first.
    setContextAttributes(a);
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
        log("GLView: SDL GL library unavailable: %s", SDL_GetError());
        // Balances the SDL_InitSubSystem above, since a later attempt will initialise the
        // subsystem again.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    started = true;
    return true;
}

// Both handles are null until init creates them, and context_ doubles as the test for whether GL
// calls may be made. Once init succeeds, frameSize_ holds drawable pixels rather than the size
// asked for.
class WindowGLView : public GLView {
public:
    WindowGLView(const std::string& name, const Size& frameSize) : GLView(Kind::Window, name, frameSize) {}

    ~WindowGLView() override {
        // init may have stopped half way, so each handle is tested separately. The context is made
        // current before contextDestroyed, so that GL calls made from there reach this context,
        // and it is released before it is deleted.
        if (context_) {
            SDL_GL_MakeCurrent(window_, context_);
            contextDestroyed();
            SDL_GL_MakeCurrent(window_, nullptr);
            SDL_GL_DeleteContext(context_);
        }
        if (window_) SDL_DestroyWindow(window_);
    }

    // Returning false leaves whatever was already created in window_ and context_; the destructor
    // releases it.
    bool init() {
        const GLContextAttrs attrs = getGLContextAttrs();
        if (!startVideo(attrs)) return false;
        setContextAttributes(attrs);
        // Sizes below one become 1 and others lose their fraction: 0.4 gives 1, 800.7 gives 800.
        const int w = frameSize_.width < 1.f ? 1 : static_cast<int>(frameSize_.width);
        const int h = frameSize_.height < 1.f ? 1 : static_cast<int>(frameSize_.height);
        window_ = SDL_CreateWindow(getViewName().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                   SDL_WINDOW_OPENGL);
        if (!window_) {
            log("GLView: SDL_CreateWindow failed: %s", SDL_GetError());
            return false;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) {
            log("GLView: SDL_GL_CreateContext failed: %s", SDL_GetError());
            return false;
        }
        SDL_GL_MakeCurrent(window_, context_);
        // Asks for swaps in step with the display's refresh. The result is not checked, so a
        // driver that refuses does not make init fail.
        SDL_GL_SetSwapInterval(1);
        // The framebuffer may be larger than the window on high-density screens.
        int dw = w, dh = h;
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        // Stored before contextCreated, so that code run from there already finds the pixel size.
        frameSize_ = Size(static_cast<float>(dw), static_cast<float>(dh));
        contextCreated();
        return true;
    }

    bool hasContext() const override { return context_ != nullptr; }

    // With a window, the argument is a window size, while the base class receives the drawable
    // size that SDL then reports; the stored frame size can therefore differ from the argument.
    void setFrameSize(const Size& frameSize) override {
        if (window_) {
            SDL_SetWindowSize(window_, static_cast<int>(frameSize.width), static_cast<int>(frameSize.height));
            int dw = 0, dh = 0;
            SDL_GL_GetDrawableSize(window_, &dw, &dh);
            GLView::setFrameSize(Size(static_cast<float>(dw), static_cast<float>(dh)));
            return;
        }
        GLView::setFrameSize(frameSize);
    }

    void makeCurrent() override {
        if (context_) SDL_GL_MakeCurrent(window_, context_);
    }

    void swapBuffers() override {
        if (context_) SDL_GL_SwapWindow(window_);
    }

    // Empties SDL's queue and returns the translated events in the order they arrived. Kinds
    // without a case are dropped.
    std::vector<ViewEvent> pollEvents() override {
        std::vector<ViewEvent> events;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_QUIT: events.push_back(event(ViewEvent::Kind::Quit)); break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT)
                    events.push_back(event(ViewEvent::Kind::MouseDown, e.button.x, e.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT)
                    events.push_back(event(ViewEvent::Kind::MouseUp, e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                // The state is a mask of held buttons, so movement is reported only during a
                // left-button drag.
                if (e.motion.state & SDL_BUTTON_LMASK)
                    events.push_back(event(ViewEvent::Kind::MouseMove, e.motion.x, e.motion.y));
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                    events.push_back(event(ViewEvent::Kind::FocusLost));
                break;
            case SDL_TEXTINPUT: {
                ViewEvent text = event(ViewEvent::Kind::Text);
                // Copied into the event's own string, because the next SDL_PollEvent overwrites e.
                text.text = e.text.text;
                events.push_back(std::move(text));
                break;
            }
            case SDL_KEYDOWN:
                // The repeat flag is not tested, so holding the key down yields a series of
                // events.
                if (e.key.keysym.sym == SDLK_BACKSPACE)
                    events.push_back(event(ViewEvent::Kind::Backspace));
                else if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)
                    events.push_back(event(ViewEvent::Kind::Return));
                break;
            default: break;
            }
        }
        return events;
    }

private:
    ViewEvent event(ViewEvent::Kind kind) const {
        ViewEvent e;
        e.kind = kind;
        return e;
    }
    ViewEvent event(ViewEvent::Kind kind, int x, int y) const {
        ViewEvent e = event(kind);
        e.x = toFrameX(x);
        e.y = toFrameY(y);
        return e;
    }

    // Mouse positions come in window points; the frame is in drawable pixels.
    float toFrameX(int x) const {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        // With a window 800 wide and a frame 1600 wide, x = 100 becomes 100 * 1600 / 800 = 200. A
        // zero width would divide by zero, so x then passes through unscaled.
        return ww > 0 ? x * frameSize_.width / ww : static_cast<float>(x);
    }
    float toFrameY(int y) const {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        return wh > 0 ? y * frameSize_.height / wh : static_cast<float>(y);
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

} // namespace

GLView* GLView::createWindow(const std::string& name, const Size& frameSize) {
    auto* view = new WindowGLView(name, frameSize);
    return autoreleaseIfInit(view, view->init());
}

} // namespace vantor
