// quillmoor-host: the plain launcher. Runs the game (or, with --demo, the host's built-in
// scene; with --viewer, the model viewer) in the host loop in this process, without the
// Java side: for headless runs, tests and the desktop window.
#include <string>
#include <vector>

#include "GameStart.h"
#include "RunLoop.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return quillmoor::host::runHost(args, &quillmoor::host::startRun, &quillmoor::host::stopRun);
}
