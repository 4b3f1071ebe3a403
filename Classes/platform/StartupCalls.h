// Every call start-up makes into the engine and into its neighbours (the model runtime,
// the animation player, the social plug-in, the title screen), one function each.
//
// AppDelegate makes these calls only through here, so the order in which it makes them
// can be watched (setObserver: the observer hears each call's name after the call went
// through), whatever stands behind them: when the model runtime's own start-up replaces
// the stand-ins, only the includes of StartupCalls.cpp change.
#pragma once

#include <functional>
#include <string>

namespace vantor {
class GLView;
}

class StartupCalls {
public:
    using Observer = std::function<void(const std::string& call)>;
    /// Hears every call below by name; an empty observer stops listening.
    static void setObserver(const Observer& observer);

    // Engine.
    static void setGLContextAttrs();                  ///< 8/8/8/8, depth 24, stencil 8
    /// The director's GL view, or null.
    static vantor::GLView* getOpenGLView();
    /// A new (autoreleased) GL view named "My Game".
    static vantor::GLView* createGLView();
    static void setDisplayStats(bool display);
    static void setAnimationInterval(float interval);
    static void setDesignResolution();                ///< 720x1280, fixed height
    /// The GL view's extension string; null without a view or without an answer.
    static const char* getGLExtensions();
    static void runTitleScene();                      ///< TitleScene::createScene, run first
    static void pauseBackgroundMusic();
    static void pauseAllEffects();
    static void stopAnimation();
    static void startAnimation();
    static void resumeBackgroundMusic();
    static void resumeAllEffects();
    static void saveBackgroundFlag();                 ///< true under "background_flg"
    static void setHostName(const std::string& url);

    // Neighbours.
    static void initMesh2D();
    static void installPlatformManager();
    static void createEffectBuffer(int size);
    static void setExtShaderMode(bool ext, bool extPA);
    static void initFacebook();
    static void disposeMesh2D();
};
