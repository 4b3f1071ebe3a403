#include "JavaRunLoop.h"

#include "platform/JniHelper.h"

namespace quillmoor::host {

namespace {

// Made on first use: installJavaRunLoop may run from another file's static initializer
// (the shared library installs it when it is opened), before this file's own globals
// would have been constructed, which would then wipe what it installed.
AppStart& startSlot() {
    static AppStart start;
    return start;
}

AppStop& stopSlot() {
    static AppStop stop;
    return stop;
}

// The activity's thread, inside nativeRunLoop.
void runFromJava(JNIEnv*, const std::vector<std::string>& args) {
    runHost(args, startSlot(), stopSlot(), "AppActivity");
}

} // namespace

void installJavaRunLoop(AppStart start, AppStop stop) {
    startSlot() = std::move(start);
    stopSlot() = std::move(stop);
    vantor::JniHelper::setRunLoopHook(&runFromJava);
}

} // namespace quillmoor::host
