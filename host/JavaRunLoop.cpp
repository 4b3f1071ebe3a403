#include "JavaRunLoop.h"

#include "platform/JniHelper.h"

namespace quillmoor::host {

namespace {

AppStart g_start;
AppStop g_stop;

// The activity's thread, inside nativeRunLoop.
void runFromJava(JNIEnv*, const std::vector<std::string>& args) {
    runHost(args, g_start, g_stop, "AppActivity");
}

} // namespace

void installJavaRunLoop(AppStart start, AppStop stop) {
    g_start = std::move(start);
    g_stop = std::move(stop);
    vantor::JniHelper::setRunLoopHook(&runFromJava);
}

} // namespace quillmoor::host
