#include "JavaRunLoop.h"

#include "platform/JniHelper.h"

namespace quillmoor::host {

namespace {

// Function-local, so that a static initializer of another file may install callbacks.
struct Callbacks {
    AppStart start;
    AppStop stop;
};
Callbacks& callbacks() {
    static Callbacks installed;
    return installed;
}

// The activity's thread, inside nativeRunLoop.
void runFromJava(JNIEnv*, const std::vector<std::string>& args) {
    const Callbacks c = callbacks();
    runHost(args, c.start, c.stop, "AppActivity");
}

} // namespace

void installJavaRunLoop(AppStart start, AppStop stop) {
    callbacks() = Callbacks{std::move(start), std::move(stop)};
    vantor::JniHelper::setRunLoopHook(&runFromJava);
}

} // namespace quillmoor::host
