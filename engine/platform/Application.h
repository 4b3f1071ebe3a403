// The application object: the game's side of start-up. The engine calls it when it asks
// for the GL context attributes, when launching has finished, when the app goes to the
// background and when it comes back, and destroys it at shutdown.
//
// Exactly one exists. The app-init hook (appInit) makes it through the factory the game
// installs (setFactory), once; the library's load entry calls the hook, and so does a
// plain launcher. launch() is the engine's start: initGLContextAttrs, then
// applicationDidFinishLaunching. shutdown() destroys the object: the game's destructor
// runs first, then the engine's teardown here (a GL view installed with installGLView is
// taken out of the director and released).
//
// Main thread only.
#pragma once

namespace vantor {

class GLView;

class Application {
public:
    using Factory = Application* (*)();

    /// The one application object, or null before appInit made it.
    static Application* getInstance();
    /// Installs the factory appInit makes the application object with.
    static void setFactory(Factory factory);
    /// The app-init hook: makes the application object through the factory when there is
    /// none yet, and returns it (null without a factory).
    static Application* appInit();
    /// The engine's shutdown: destroys the application object (nothing without one).
    static void shutdown();

    /// The engine's start: asks for the context attributes, then finishes launching.
    bool launch();

    virtual ~Application();

    /// Sets the GL context attributes (GLView::setGLContextAttrs) before a view is made.
    virtual void initGLContextAttrs() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

protected:
    /// Registers this object as the application; a second one is refused with an engine
    /// assertion line (the first stays the application).
    Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    /// Retains view and installs it in the director; released at shutdown.
    void installGLView(GLView* view);

private:
    GLView* ownedView_ = nullptr;
};

} // namespace vantor
