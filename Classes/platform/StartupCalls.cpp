/*
 * Wraps the engine and library calls for starting, pausing and resuming the app, and reports each
 * one to an optional observer. A function does its work first and then passes a descriptive text
 * to heard, so the observer learns the order in which the calls finished. Without an observer the
 * work is the same and the report is skipped. The order between the functions is left to the
 * caller, and some depend on it: the context attributes come before the view.
 */
#include "platform/StartupCalls.h"

#include <memory>

#include "Mesh2D.h"
#include "Scene/Title/TitleScene.h"
#include "Tools/SaveData.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "framework/Mesh2DFramework.h"
#include "graphics/DrawParam_OpenGLES2.h"
#include "mesh2d_platform/PlatformManager.h"
#include "net/HostManager.h"
#include "platform/GLView.h"
#include "sdkbox/PluginFacebook.h"
#include "ss/SS5Player.h"

namespace {

StartupCalls::Observer& observer() {
    // Built on first use, so it is ready however early setObserver is called. Nothing locks it, so
    // setting it and making the calls belong on one thread.
    static StartupCalls::Observer o;
    return o;
}

void heard(const std::string& call) {
    if (observer()) observer()(call);
}

vantor::Director* director() { return vantor::Director::getInstance(); }

} // namespace

void StartupCalls::setObserver(const Observer& o) { observer() = o; }

// Four colour channels of 8 bits make 32 bits per pixel, and 24 depth bits with 8 stencil bits
// make another 32. The attributes describe a context still to be created, so this has to run
// before createGLView.
void StartupCalls::setGLContextAttrs() {
    vantor::GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    vantor::GLView::setGLContextAttrs(attrs);
    heard("GLView::setGLContextAttrs");
}

vantor::GLView* StartupCalls::getOpenGLView() {
    vantor::GLView* view = director()->getOpenGLView();
    heard("Director::getOpenGLView");
    return view;
}

vantor::GLView* StartupCalls::createGLView() {
    // The view is only created and returned; handing it to the director is left to the caller.
    vantor::GLView* view = vantor::GLView::create(vantor::GLView::kDefaultName);
    heard("GLView::create(My Game)");
    return view;
}

void StartupCalls::setDisplayStats(bool display) {
    director()->setDisplayStats(display);
    heard(display ? "Director::setDisplayStats(true)" : "Director::setDisplayStats(false)");
}

void StartupCalls::setAnimationInterval(float interval) {
    director()->setAnimationInterval(interval);
    heard("Director::setAnimationInterval");
}

void StartupCalls::setDesignResolution() {
    // The size stands here and again in the observer's text, so both must change together.
    director()->setDesignResolutionSize(720.f, 1280.f, vantor::ResolutionPolicy::FIXED_HEIGHT);
    heard("Director::setDesignResolutionSize(720, 1280, FIXED_HEIGHT)");
}

const char* StartupCalls::getGLExtensions() {
    vantor::GLView* view = director()->getOpenGLView();
    // Without a view the result is null, not an empty string, so the caller has to test it before
    // reading. The observer is told in both cases.
    const char* extensions = view ? view->getGLExtensions() : nullptr;
    heard("GLView::getGLExtensions");
    return extensions;
}

void StartupCalls::runTitleScene() {
    // Building the scene and running it are reported separately, so an observer can see that the
    // first finished before the second began.
    vantor::Scene* scene = TitleScene::createScene();
    heard("TitleScene::createScene");
    director()->runWithScene(scene);
    heard("Director::runWithScene");
}

void StartupCalls::pauseBackgroundMusic() {
    vantor::AudioEngine::instance().pauseBackgroundMusic();
    heard("AudioEngine::pauseBackgroundMusic");
}

void StartupCalls::pauseAllEffects() {
    vantor::AudioEngine::instance().pauseAllEffects();
    heard("AudioEngine::pauseAllEffects");
}

void StartupCalls::stopAnimation() {
    director()->stopAnimation();
    heard("Director::stopAnimation");
}

void StartupCalls::startAnimation() {
    director()->startAnimation();
    heard("Director::startAnimation");
}

void StartupCalls::resumeBackgroundMusic() {
    vantor::AudioEngine::instance().resumeBackgroundMusic();
    heard("AudioEngine::resumeBackgroundMusic");
}

void StartupCalls::resumeAllEffects() {
    vantor::AudioEngine::instance().resumeAllEffects();
    heard("AudioEngine::resumeAllEffects");
}

void StartupCalls::saveBackgroundFlag() {
    // Writes true each time; no function here sets the flag back.
    SaveData::saveBool("background_flg", true);
    heard("SaveData::saveBool(background_flg, true)");
}

void StartupCalls::setHostName(const std::string& url) {
    HostManager::getInstance()->setHostName(url);
    heard("HostManager::setHostName");
}

void StartupCalls::initMesh2D() {
    // The runtime's debug output goes to the platform log, from its first line on.
    PlatformManager::routeRuntimeLog();
    mesh2d::Mesh2D::init(nullptr);
    heard("mesh2d::Mesh2D::init");
}

void StartupCalls::installPlatformManager() {
    // Handed over for the rest of the process: the framework does not own it, so it is
    // kept here (a later start-up, as in tests, replaces it after the switch).
    static std::unique_ptr<PlatformManager> kept;
    auto manager = std::make_unique<PlatformManager>();
    // The framework gets the new manager before the assignment to kept destroys the old one; the
    // other order would leave it with a pointer to a destroyed object for a moment. On the first
    // call kept is empty and nothing is destroyed.
    mesh2d::framework::Mesh2DFramework::setPlatformManager(manager.get());
    kept = std::move(manager);
    heard("Mesh2DFramework::setPlatformManager");
}

void StartupCalls::createEffectBuffer(int size) {
    ss::SS5Manager::getInstance()->createEffectBuffer(size);
    // The size becomes part of the text: 10 is reported as
    // "ss::SS5Manager::createEffectBuffer(10)".
    heard("ss::SS5Manager::createEffectBuffer(" + std::to_string(size) + ")");
}

void StartupCalls::setExtShaderMode(bool ext, bool extPA) {
    mesh2d::DrawParam_OpenGLES2::setExtShaderMode(ext, extPA);
    // The leading std::string makes each + a string concatenation, as two char pointers cannot be
    // added. With ext true and extPA false the text ends in "(true, false)".
    heard(std::string("DrawParam_OpenGLES2::setExtShaderMode(") + (ext ? "true" : "false") + ", " +
          (extPA ? "true" : "false") + ")");
}

void StartupCalls::initFacebook() {
    sdkbox::PluginFacebook::init();
    heard("sdkbox::PluginFacebook::init");
}

// The platform manager is not released here; it stays in installPlatformManager until the next one
// replaces it or the process ends.
void StartupCalls::disposeMesh2D() {
    mesh2d::Mesh2D::dispose();
    heard("mesh2d::Mesh2D::dispose");
}
