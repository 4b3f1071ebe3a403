// A small library in place of the game's shared library, for the launcher test: the
// Java stand-in's activity loads it with System.load, as the phone loads the game. It
// carries the facility (and so the real JNI_OnLoad and the run-loop entry), installs
// an app-init hook the way the game's start-up does, and prints what reaches it.
#include <jni.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/JniHelper.h"

using vantor::JniHelper;

namespace {

void say(const std::string& line) {
    std::printf("probe: %s\n", line.c_str());
    std::fflush(stdout);
}

// Looks an app method up and calls it, as a bridge does.
std::string lookUpAndCall(const char* text) {
    vantor::JniMethodInfo info;
    if (!JniHelper::getStaticMethodInfo(info, "org/vantor/cpp/AppActivity", "setClipboardText",
                                        "(Ljava/lang/String;)V"))
        return "missing";
    jstring s = JniHelper::newString(info.env, text);
    info.env->CallStaticVoidMethod(info.classID, info.methodID, s);
    bool threw = JniHelper::clearPendingException(info.env, "setClipboardText");
    info.env->DeleteLocalRef(s);
    info.env->DeleteLocalRef(info.classID);
    return threw ? "threw" : "found";
}

void runLoop(JNIEnv* env, const std::vector<std::string>& args) {
    std::string line = "run loop, own env " + std::string(env == JniHelper::getEnv() ? "yes" : "no") + ", args:";
    for (const auto& a : args) line += " " + a;
    say(line);
    say("lookup on the activity's thread: " + lookUpAndCall("from the run loop"));
    std::string fromNative;
    std::thread([&] { fromNative = lookUpAndCall("from a native thread"); }).join();
    say("lookup on a native thread: " + fromNative);
}

void appInit(JavaVM* vm) {
    say(std::string("app init, vm ") + (vm && vm == JniHelper::getJavaVM() ? "stored" : "missing"));
    if (!std::getenv("QM_PROBE_NO_RUN_LOOP")) JniHelper::setRunLoopHook(&runLoop);
}

// Runs when the library is opened, before the VM calls JNI_OnLoad.
const bool g_installed = (JniHelper::setAppInitHook(&appInit), true);

} // namespace

extern "C" JNIEXPORT void JNICALL Java_org_vantor_cpp_AppActivity_nativeSetStringForKey(JNIEnv* env, jclass,
                                                                                         jstring key, jstring value) {
    say("string " + JniHelper::toStdString(env, key) + "=" + JniHelper::toStdString(env, value));
}

extern "C" JNIEXPORT void JNICALL Java_org_vantor_cpp_AppActivity_nativeSetFloatForKey(JNIEnv* env, jclass,
                                                                                        jstring key, jfloat value) {
    char number[32];
    std::snprintf(number, sizeof number, "%g", static_cast<double>(value));
    say("float " + JniHelper::toStdString(env, key) + "=" + number);
}
