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

// Ends the VM with status, as System.exit(status) does: the process's exit status is the
// run's, whichever way it was started.
void exitVm(JNIEnv* env, int status) {
    jclass system = env->FindClass("java/lang/System");
    jmethodID exit = system ? env->GetStaticMethodID(system, "exit", "(I)V") : nullptr;
    if (exit) env->CallStaticVoidMethod(system, exit, static_cast<jint>(status));
    vantor::JniHelper::clearPendingException(env, "System.exit");
    if (system) env->DeleteLocalRef(system);
}

// The activity's thread, inside nativeRunLoop. A run that fails (a bad command line, a
// start-up that failed) ends the VM with its status instead of returning to the activity.
void runFromJava(JNIEnv* env, const std::vector<std::string>& args) {
    const Callbacks c = callbacks();
    const int status = runHost(args, c.start, c.stop, "AppActivity");
    if (status != 0 && env) exitVm(env, status);
}

} // namespace

void installJavaRunLoop(AppStart start, AppStop stop) {
    callbacks() = Callbacks{std::move(start), std::move(stop)};
    vantor::JniHelper::setRunLoopHook(&runFromJava);
}

} // namespace quillmoor::host
