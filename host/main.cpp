// quillmoor-host: the plain launcher. Runs the host loop in this process, without the
// Java side, for headless runs, tests and the desktop window.
#include <cstdio>
#include <string>
#include <vector>

#include "DemoScene.h"
#include "RunLoop.h"
#include "base/Director.h"

namespace {

bool startDemo(const quillmoor::host::HostOptions& options) {
    if (!options.demo) std::puts("quillmoor-host: the game's start-up is not in this build yet: showing the built-in scene");
    vantor::Director::getInstance()->runWithScene(quillmoor::host::DemoScene::create());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return quillmoor::host::runHost(args, &startDemo);
}
