#include "GameStart.h"

#include <cstdio>

#include "DemoScene.h"
#include "JavaRunLoop.h"
#include "ViewerStart.h"
#include "base/Director.h"
#include "platform/AppSettings.h"
#include "platform/Application.h"
#include "platform/JavaSettings.h"
#include "platform/JniHelper.h"

namespace quillmoor::host {

using vantor::Application;
using vantor::JniHelper;

bool startGame(const HostOptions& options) {
    if (!options.serverUrl.empty()) AppSettings::setServerUrl(options.serverUrl);
    if (!options.webSiteUrl.empty()) AppSettings::setWebSiteUrl(options.webSiteUrl);
    if (AppSettings::getServerUrl().empty()) {
        std::fputs("quillmoor-host: the game needs the server's base URL: --server URL or QUILLMOOR_SERVER_URL "
                   "(or --demo for the built-in scene)\n",
                   stderr);
        return false;
    }
    if (!Application::getInstance()) {
        if (JniHelper::AppInitHook hook = JniHelper::appInitHook()) hook(JniHelper::getJavaVM());
    }
    Application* app = Application::getInstance();
    if (!app) {
        std::fputs("quillmoor-host: the app-init hook made no application object\n", stderr);
        return false;
    }
    return app->launch();
}

void stopGame() {
    // The scenes leave first: the avatars on them give their memory back to the Mesh2D
    // runtime, which the application's end disposes of.
    if (vantor::Director::hasInstance()) vantor::Director::resetInstance();
    Application::shutdown();
}

bool startRun(const HostOptions& options) {
    // The Java side's settings that came before the run knew its writable path.
    JavaSettings::applyPending();
    if (!options.viewerDir.empty()) return startViewer(options);
    if (!options.demo) return startGame(options);
    vantor::Director::getInstance()->runWithScene(DemoScene::create());
    return true;
}

void stopRun() {
    stopViewer();
    stopGame();
}

namespace {
// Installed when the library is opened, before the Java side calls nativeRunLoop.
const bool kJavaRunLoopInstalled = (installJavaRunLoop(&startRun, &stopRun), true);
} // namespace

} // namespace quillmoor::host
