/*
 * Connects the engine's application life cycle to StartupCalls. Two hooks are installed by a
 * static initialiser, so the factory is known before the engine asks for an application; the
 * overrides then run the launch, background and foreground steps.
 */
#include "AppDelegate.h"

#include <jni.h>

#include <cstring>

#include "platform/AppSettings.h"
#include "platform/JniHelper.h"
#include "platform/StartupCalls.h"

namespace {

vantor::Application* makeApplication() { return new AppDelegate(); }

// The app-init hook the library's load entry calls: exactly one application object.
void appInit(JavaVM* /*vm*/) { vantor::Application::appInit(); }

// Installed when the library is opened, before the Java side's load entry runs.
const bool kHooksInstalled = [] {
    // The factory goes in before the hook whose appInit call relies on an application being made.
    vantor::Application::setFactory(&makeApplication);
    vantor::JniHelper::setAppInitHook(&appInit);
    return true;
}();

} // namespace

AppDelegate::AppDelegate() = default;

// Naming kHooksInstalled here counts as a use of the otherwise unread constant.
AppDelegate::~AppDelegate() {
    (void)kHooksInstalled;
    StartupCalls::disposeMesh2D();
}

bool AppDelegate::hasFramebufferFetch(const char* extensions) {
    return extensions != nullptr && std::strstr(extensions, kFramebufferFetchExtension) != nullptr;
}

void AppDelegate::initGLContextAttrs() { StartupCalls::setGLContextAttrs(); }

bool AppDelegate::applicationDidFinishLaunching() {
    if (!StartupCalls::getOpenGLView()) installGLView(StartupCalls::createGLView());
    StartupCalls::setDisplayStats(false);
    StartupCalls::setAnimationInterval(1.0f / 60.0f);
    StartupCalls::setDesignResolution();

    StartupCalls::initMesh2D();
    StartupCalls::installPlatformManager();
    StartupCalls::createEffectBuffer(1024);
    // GL answers queries only with a current context, so this test comes after the view has been
    // installed.
    if (hasFramebufferFetch(StartupCalls::getGLExtensions())) StartupCalls::setExtShaderMode(true, true);

    StartupCalls::initFacebook();
    // Set before the title scene runs, so the host is in place for requests made from there on.
    StartupCalls::setHostName(AppSettings::getServerUrl());
    StartupCalls::runTitleScene();
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    StartupCalls::pauseBackgroundMusic();
    StartupCalls::pauseAllEffects();
    StartupCalls::stopAnimation();
    StartupCalls::saveBackgroundFlag();
}

void AppDelegate::applicationWillEnterForeground() {
    StartupCalls::startAnimation();
    StartupCalls::resumeBackgroundMusic();
    StartupCalls::resumeAllEffects();
}
