// quillmoor-host: the plain launcher. Runs the game (or, with --demo, the host's built-in
// scene) in the host loop in this process, without the Java side: for headless runs,
// tests and the desktop window.
#include <string>
#include <vector>

#include "DemoScene.h"
#include "GameStart.h"
#include "RunLoop.h"
#include "base/Director.h"

namespace {

using quillmoor::host::HostOptions;

bool start(const HostOptions& options) {
    if (options.demo) {
        vantor::Director::getInstance()->runWithScene(quillmoor::host::DemoScene::create());
        return true;
    }
    return quillmoor::host::startGame(options);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return quillmoor::host::runHost(args, &start, &quillmoor::host::stopGame);
}
