// Test support for the suites that run against a real Java VM: one VM per test process
// (JNI allows no second one), with the stand-in Java side's jar on its class path, and
// small helpers to call into it, read its recorder and wait for its answers.
#pragma once

#include <jni.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "../devserver/Waits.h"

namespace qmtest {

/// Creates the process's VM on first use (class path: $QM_JAVA_JAR); the calling thread
/// becomes a Java thread. Does not run the library's load path.
JavaVM* jvm();
/// The environment of the thread that created the VM.
JNIEnv* mainEnv();
/// Runs the facility's load path (as JNI_OnLoad does) once per process; returns mainEnv().
JNIEnv* loadedEnv();

/// The recorder's entries: class, method, thread name, then the arguments.
std::vector<std::vector<std::string>> recorded(JNIEnv* env);
void clearRecorded(JNIEnv* env);
/// Sets a system property (the stand-ins' settings).
void setProperty(JNIEnv* env, const std::string& key, const std::string& value);
/// The name of the current Java thread.
std::string javaThreadName(JNIEnv* env);
/// Registers native methods of a class; fails the test when the VM refuses.
void registerNatives(JNIEnv* env, const char* classPath, const std::vector<JNINativeMethod>& methods);
/// Calls a static void method through the facility's lookup; the Java exception, when
/// one is thrown, is left pending. Returns false when the lookup failed.
bool callStaticVoid(JNIEnv* env, const char* classPath, const char* name, const char* signature, ...);

/// A temporary folder, removed with its contents at the end of the scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& data);
bool exists(const std::string& path);

/// What a native entry point saw when the Java side called it.
struct NativeCall {
    std::string what;        // e.g. "Gps.onSuccess"
    std::string text;        // the string argument, if any
    std::string javaThread;  // Thread.currentThread().getName()
    bool onTestThread;       // true when it ran on the thread that created the VM
    int envStatus;           // JniThreadAttachment's first answer inside the call
    bool routeAttached;      // whether the attaching route attached (it must not on a Java thread)
};

/// Collects native calls from any thread; tests wait for them with a bound.
class Inbox {
public:
    void push(NativeCall call);
    /// Waits until n calls arrived or the Java side stalled for timeout (minutes by default,
    /// see Waits.h); gives what arrived. A short timeout checks that nothing more comes.
    std::vector<NativeCall> waitFor(size_t n, std::chrono::milliseconds timeout = qm::test::kPeerStall);
    void clear();

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<NativeCall> calls_;
};

/// The process-wide inbox that the test's native entry points fill.
Inbox& inbox();
/// Records a native call made on the current thread (env is the one the VM passed).
void recordNativeCall(JNIEnv* env, const std::string& what, jstring text);

} // namespace qmtest
