// The start of the shared library that the app's Java side loads (libquillmoor.so).
//
//   1. Opening the library runs the static initializers: AppDelegate's installs the
//      engine's app-init hook and the factory of the application object; the one below
//      installs the run loop that AppActivity.nativeRunLoop hands its thread to.
//   2. System.load calls JNI_OnLoad: the VM is stored and the app-init hook makes the one
//      application object.
//   3. The activity writes its settings (JavaSettings.h), then calls
//      nativeRunLoop(args): the host's run loop parses args as the host's options
//      (HostOptions.h), sets the writable path and the search paths, and calls start()
//      below, which saves the settings that waited for the writable path, gives the
//      server's base URL to the game's settings and launches the application (or, with
//      --demo, the host's built-in scene). Frames then run until the run ends; stop()
//      shuts the application down before the director goes, and nativeRunLoop returns
//      to Java.
#include <cstdio>

#include "DemoScene.h"
#include "JavaRunLoop.h"
#include "base/Director.h"
#include "platform/AppSettings.h"
#include "platform/Application.h"
#include "platform/JavaSettings.h"

namespace {

bool start(const quillmoor::host::HostOptions& options) {
    JavaSettings::applyPending();
    if (!options.serverUrl.empty()) AppSettings::setServerUrl(options.serverUrl);
    if (options.demo) {
        vantor::Director::getInstance()->runWithScene(quillmoor::host::DemoScene::create());
        return true;
    }
    vantor::Application* app = vantor::Application::appInit();
    if (!app) {
        std::fputs("quillmoor: no application object to launch\n", stderr);
        return false;
    }
    return app->launch();
}

void stop() { vantor::Application::shutdown(); }

[[maybe_unused]] const bool kRunLoopInstalled = (quillmoor::host::installJavaRunLoop(&start, &stop), true);

} // namespace
