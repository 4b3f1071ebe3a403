// The application object: where the engine's start-up enters the game.
//
// Finish launching, in this order: a GL view "My Game" when the director has none; the
// display statistics off; the frame interval 1/60 s; the design resolution 720x1280 with
// the fixed-height policy; the model runtime started and its platform manager installed;
// the animation player's effect buffer of 1024; the framebuffer-fetch shaders when the GL
// extension string holds "GL_NV_shader_framebuffer_fetch " (with the blank: a null string
// or the name as the last entry without one does not count); the social plug-in; the
// server base URL (AppSettings) into HostManager; the title scene run as the first scene.
//
// Background: music and effects paused, the animation stopped, "background_flg" stored
// true. Foreground: the animation started, music and effects resumed. Destruction: the
// model runtime disposed before the engine's own teardown.
#pragma once

#include "platform/Application.h"

class AppDelegate : public vantor::Application {
public:
    /// The extension whose presence switches on the framebuffer-fetch shaders.
    static constexpr const char* kFramebufferFetchExtension = "GL_NV_shader_framebuffer_fetch ";

    AppDelegate();
    ~AppDelegate() override;

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    /// Whether an extension string switches on the framebuffer-fetch shaders.
    static bool hasFramebufferFetch(const char* extensions);
};
