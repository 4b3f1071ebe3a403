// The engine's JNI facility: the bridge between the library and the app's Java side.
//
// Load: when the Java side loads the library, the VM calls JNI_OnLoad (defined in
// JniHelper.cpp, so any library that uses this facility exports it), which calls
// JniHelper::onLoad: it stores the Java VM, remembers the class loader of the app's
// classes and calls the app-init hook.
//
// App-init hook: the game's start-up installs it with setAppInitHook before the library
// is loaded by Java, typically from a static initializer of the shared library
//     static const bool installed = (vantor::JniHelper::setAppInitHook(&appInit), true);
// (static initializers run when the library is opened, before JNI_OnLoad), or from a
// plain launcher before it creates its own VM and calls onLoad itself. The hook runs
// once per load, on the thread that loads the library, with that thread's environment
// available through getEnv(). Without a hook, loading only stores the VM.
//
// Class lookup from any thread: FindClass on a thread that native code attached sees only
// the system class loader, not the app's. onLoad therefore keeps a global reference to
// the class loader of the app's main activity (org/vantor/cpp/AppActivity), and findClass
// asks that loader, from whatever thread. When the activity class cannot be found at
// load, findClass falls back to plain FindClass.
//
// Threads: getEnv() and the method lookup give the calling thread's environment; a
// thread without one is attached and stays attached until it ends (it is detached when
// the thread exits). JniThreadAttachment is the other route, for calls that must leave
// the thread as they found it: it attaches only a thread without an environment, and
// detaches it again when it goes out of scope.
//
// Run loop: the app's activity hands its thread to the library through the native
// AppActivity.nativeRunLoop(String[]), which calls the run-loop hook that the host
// installs with setRunLoopHook; without a hook it logs one line and returns.
//
// Failures are never thrown: a missing class or method, a pending Java exception or a
// thread that cannot be attached is logged on the engine log and reported as false or
// null. Every Java exception the facility meets is cleared before it returns.
#pragma once

#include <jni.h>

#include <string>
#include <vector>

namespace vantor {

/// What a static-method lookup gives: the calling thread's environment, the class (a
/// local reference the caller deletes) and the method id.
struct JniMethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;
    jmethodID methodID = nullptr;
};

class JniHelper {
public:
    /// The JNI version the library asks for and reports.
    static constexpr jint kVersion = JNI_VERSION_1_6;

    using AppInitHook = void (*)(JavaVM* vm);
    using RunLoopHook = void (*)(JNIEnv* env, const std::vector<std::string>& args);

    /// Installs the hook that the load entry calls (see the file comment). Null removes it.
    static void setAppInitHook(AppInitHook hook);
    static AppInitHook appInitHook();
    /// Installs the host's run loop, which AppActivity.nativeRunLoop calls. Null removes it.
    static void setRunLoopHook(RunLoopHook hook);
    static RunLoopHook runLoopHook();

    /// What JNI_OnLoad does: stores vm, caches the app's class loader, calls the app-init
    /// hook. Returns kVersion, or JNI_ERR when vm gives no environment for kVersion.
    static jint onLoad(JavaVM* vm);
    /// The stored VM; null before the library was loaded.
    static JavaVM* getJavaVM();

    /// The calling thread's environment, attaching a thread without one until it ends.
    /// Null without a VM or when attaching fails (logged).
    static JNIEnv* getEnv();

    /// The class of a "/"-separated path (e.g. "org/vantor/cpp/AppActivity") through the
    /// app's class loader; a local reference, or null (logged, exception cleared).
    static jclass findClass(JNIEnv* env, const char* classPath);

    /// Looks a static method up by class path, name and JNI signature. On success fills
    /// info (the class is a local reference for the caller to delete) and returns true;
    /// on failure logs "JniHelper: class not found: <path>" or "JniHelper: static method
    /// not found: <path>.<name><signature>", leaves info empty and returns false.
    static bool getStaticMethodInfo(JniMethodInfo& info, const char* classPath, const char* methodName,
                                    const char* signature);

    /// When a Java exception is pending: logs "JniHelper: Java exception in <context>:
    /// <the exception's text>", clears it and returns true (the call failed). Returns
    /// false when none is pending.
    static bool clearPendingException(JNIEnv* env, const char* context);

    /// A Java string of UTF-8 text. Converts through UTF-16, so characters outside the
    /// BMP (emoji) and NUL survive, which NewStringUTF's modified UTF-8 would not; bytes
    /// that are not UTF-8 become U+FFFD. A local reference, or null when out of memory.
    static jstring newString(JNIEnv* env, const std::string& utf8);
    /// The UTF-8 text of a Java string ("" for null).
    static std::string toStdString(JNIEnv* env, jstring text);

    /// Forgets the VM, the class loader and both hooks (tests).
    static void reset();
};

/// The attaching route: takes the calling thread's environment, attaches the thread
/// only when it has none, and detaches it at the end of the scope only when this object
/// attached it. A thread that already had an environment (a Java thread, or one that
/// getEnv attached) stays as it was.
///
///     JniThreadAttachment t;                 // asks the VM (GetEnv, version 1.6)
///     if (!t.env() && t.attach() != JNI_OK) return;  // logs its own lines around these
///     ... t.env() ...
class JniThreadAttachment {
public:
    JniThreadAttachment();
    ~JniThreadAttachment();
    JniThreadAttachment(const JniThreadAttachment&) = delete;
    JniThreadAttachment& operator=(const JniThreadAttachment&) = delete;

    /// The VM's first answer: JNI_OK, JNI_EDETACHED, JNI_EVERSION, or JNI_ERR without a VM.
    jint envStatus() const { return envStatus_; }
    /// The thread's environment; null until attach() succeeded when it had none.
    JNIEnv* env() const { return env_; }
    /// Attaches the thread when it has no environment yet and returns the VM's answer
    /// (JNI_OK on success, JNI_ERR without a VM); JNI_OK without doing anything when it
    /// already has one.
    jint attach();
    /// True when this object attached the thread (and so will detach it).
    bool attached() const { return attached_; }

private:
    JavaVM* vm_ = nullptr;
    JNIEnv* env_ = nullptr;
    jint envStatus_ = JNI_ERR;
    bool attached_ = false;
};

} // namespace vantor
