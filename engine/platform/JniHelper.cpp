/*
 * Connects native code to the Java VM: it finds environments, classes and static methods, and
 * converts strings between UTF-8 and UTF-16. onLoad must run first, because it stores the VM that
 * getEnv needs and the class loader that findClass prefers. A static method lookup then goes
 * through getEnv, findClass and GetStaticMethodID. The state they share is held in atomics, so
 * other threads read it without a lock. The two exported functions at the end are the entries from
 * Java: one forwards to onLoad, the other converts its arguments and calls the run-loop hook.
 */
#include "platform/JniHelper.h"

#include <pthread.h>

#include <atomic>
#include <mutex>

#include "base/Log.h"
#include "text/Utf8.h"

namespace vantor {
namespace {

// The app's main activity: always present in the app, so its loader is the app's.
constexpr const char* kAnchorClass = "org/vantor/cpp/AppActivity";

std::atomic<JavaVM*> g_vm{nullptr};
std::atomic<JniHelper::AppInitHook> g_appInit{nullptr};
std::atomic<JniHelper::RunLoopHook> g_runLoop{nullptr};
// Global reference to the app's class loader and its loadClass method; set at load.
std::atomic<jobject> g_loader{nullptr};
// A method id is not a reference, so it can be dropped without a JNI call, unlike g_loader.
std::atomic<jmethodID> g_loadClass{nullptr};

// Threads that getEnv attached carry the VM under this key; its destructor detaches
// them when they exit.
pthread_key_t g_detachKey;
// A second pthread_key_create would overwrite g_detachKey, so threads that attach at the same
// moment must share one creation.
std::once_flag g_detachKeyOnce;

// Pthreads calls a key's destructor only where the thread's value is non-null, so threads that
// getEnv did not attach never come through here.
void detachAtThreadExit(void* vm) {
    static_cast<JavaVM*>(vm)->DetachCurrentThread();
}

void ensureDetachKey() {
    std::call_once(g_detachKeyOnce, [] { pthread_key_create(&g_detachKey, &detachAtThreadExit); });
}

} // namespace

void JniHelper::setAppInitHook(AppInitHook hook) { g_appInit.store(hook); }
JniHelper::AppInitHook JniHelper::appInitHook() { return g_appInit.load(); }
void JniHelper::setRunLoopHook(RunLoopHook hook) { g_runLoop.store(hook); }
JniHelper::RunLoopHook JniHelper::runLoopHook() { return g_runLoop.load(); }
JavaVM* JniHelper::getJavaVM() { return g_vm.load(); }

// May be called again: the loader of an earlier load is released and replaced. If vm gives no
// environment, the stored state stays untouched.
jint JniHelper::onLoad(JavaVM* vm) {
    JNIEnv* env = nullptr;
    if (!vm || vm->GetEnv(reinterpret_cast<void**>(&env), kVersion) != JNI_OK || !env) {
        // The version packs major and minor into one number: 0x00010006 prints as 1.6.
        log("JniHelper: the Java VM gives no JNI %d.%d environment", kVersion >> 16, kVersion & 0xFFFF);
        return JNI_ERR;
    }
    g_vm.store(vm);

    if (jobject old = g_loader.exchange(nullptr)) env->DeleteGlobalRef(old);
    g_loadClass.store(nullptr);
    // FindClass here runs in the context of the class that loads the library, so it
    // sees the app's classes; remember their loader for threads that cannot.
    jclass anchor = env->FindClass(kAnchorClass);
    if (!anchor) {
        // A failed FindClass leaves an exception pending, and it has to be cleared before further
        // JNI calls are made.
        env->ExceptionClear();
        log("JniHelper: %s not found at load; classes are looked up with FindClass", kAnchorClass);
    } else {
        jclass classClass = env->FindClass("java/lang/Class");
        jclass loaderClass = env->FindClass("java/lang/ClassLoader");
        jmethodID getLoader = env->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
        jmethodID loadClass = env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
        // A jclass is itself an instance of java.lang.Class, so the anchor can be the receiver of
        // getClassLoader.
        jobject loader = env->CallObjectMethod(anchor, getLoader);
        if (!clearPendingException(env, "getClassLoader") && loader) {
            // The method id is stored before the loader, and findClass reads them in the opposite
            // order, so a thread that sees this loader also finds its method id.
            g_loadClass.store(loadClass);
            // The local reference is valid only on this thread and until this native call ends;
            // other threads need a global one.
            g_loader.store(env->NewGlobalRef(loader));
        }
        if (loader) env->DeleteLocalRef(loader);
        env->DeleteLocalRef(loaderClass);
        env->DeleteLocalRef(classClass);
        env->DeleteLocalRef(anchor);
    }

    // Runs last, so the hook can already use getEnv and findClass.
    if (AppInitHook hook = g_appInit.load()) hook(vm);
    return kVersion;
}

JNIEnv* JniHelper::getEnv() {
    JavaVM* vm = g_vm.load();
    if (!vm) {
        log("JniHelper: no Java VM (the library was not loaded by Java)");
        return nullptr;
    }
    JNIEnv* env = nullptr;
    jint status = vm->GetEnv(reinterpret_cast<void**>(&env), kVersion);
    if (status == JNI_OK) return env;
    // Only a detached thread can be helped by attaching. Other answers, such as an unsupported
    // version, end here.
    if (status != JNI_EDETACHED) {
        log("JniHelper: GetEnv failed: %d", static_cast<int>(status));
        return nullptr;
    }
    JavaVMAttachArgs args{kVersion, const_cast<char*>("native thread"), nullptr};
    status = vm->AttachCurrentThread(reinterpret_cast<void**>(&env), &args);
    if (status != JNI_OK || !env) {
        log("JniHelper: failed to attach the thread to the Java VM: %d", static_cast<int>(status));
        return nullptr;
    }
    ensureDetachKey();
    // The value must be non-null for the destructor to run at thread exit. It is set only after
    // attaching here, so a thread that Java owns is not detached by it.
    pthread_setspecific(g_detachKey, vm);
    return env;
}

jclass JniHelper::findClass(JNIEnv* env, const char* classPath) {
    if (!env || !classPath) return nullptr;
    jclass cls = nullptr;
    jobject loader = g_loader.load();
    jmethodID loadClass = g_loadClass.load();
    if (loader && loadClass) {
        std::string name = classPath;
        // loadClass expects dots where JNI uses slashes: "org/vantor/cpp/AppActivity" becomes
        // "org.vantor.cpp.AppActivity".
        for (char& c : name)
            if (c == '/') c = '.';
        jstring jname = env->NewStringUTF(name.c_str());
        if (jname) {
            cls = static_cast<jclass>(env->CallObjectMethod(loader, loadClass, jname));
            env->DeleteLocalRef(jname);
        }
    } else {
        cls = env->FindClass(classPath);
    }
    // Serves both routes, and also a failed NewStringUTF, which leaves cls null with an exception
    // pending.
    if (env->ExceptionCheck()) {
        // ClassNotFoundException or NoClassDefFoundError: the line below says it all.
        env->ExceptionClear();
        if (cls) env->DeleteLocalRef(cls);
        cls = nullptr;
    }
    if (!cls) log("JniHelper: class not found: %s", classPath);
    return cls;
}

bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* classPath, const char* methodName,
                                    const char* signature) {
    // Emptied first, so that no failing path leaves values from an earlier lookup.
    info = JniMethodInfo{};
    if (!classPath || !methodName || !signature) {
        log("JniHelper: static method lookup without a class, name or signature");
        return false;
    }
    JNIEnv* env = getEnv();
    if (!env) return false;
    jclass cls = findClass(env, classPath);
    if (!cls) return false;
    // This call initialises the class if needed, so a static initialiser can throw here as well as
    // the lookup itself.
    jmethodID method = env->GetStaticMethodID(cls, methodName, signature);
    if (env->ExceptionCheck() || !method) {
        env->ExceptionClear();  // NoSuchMethodError
        env->DeleteLocalRef(cls);
        log("JniHelper: static method not found: %s.%s%s", classPath, methodName, signature);
        return false;
    }
    info.env = env;
    // On a thread attached from native code no Java frame returns to free local references, so one
    // that is not deleted lasts until the thread detaches.
    info.classID = cls;
    info.methodID = method;
    return true;
}

bool JniHelper::clearPendingException(JNIEnv* env, const char* context) {
    if (!env || !env->ExceptionCheck()) return false;
    // This reference keeps the exception object usable after the pending state is cleared.
    jthrowable thrown = env->ExceptionOccurred();
    // Nothing else may be called while it is pending, toString included.
    env->ExceptionClear();
    std::string text = "(no description)";
    jclass objectClass = env->FindClass("java/lang/Object");
    // Looked up on Object, yet the call dispatches to the throwable's own override.
    jmethodID toString = objectClass ? env->GetMethodID(objectClass, "toString", "()Ljava/lang/String;") : nullptr;
    if (thrown && toString) {
        auto desc = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
        // toString may throw in turn; that exception is dropped and the default text stays.
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
        } else if (desc) {
            text = toStdString(env, desc);
        }
        if (desc) env->DeleteLocalRef(desc);
    } else {
        env->ExceptionClear();
    }
    if (objectClass) env->DeleteLocalRef(objectClass);
    if (thrown) env->DeleteLocalRef(thrown);
    log("JniHelper: Java exception in %s: %s", context ? context : "(unknown)", text.c_str());
    return true;
}

jstring JniHelper::newString(JNIEnv* env, const std::string& utf8) {
    if (!env) return nullptr;
    std::vector<jchar> units;
    units.reserve(utf8.size());
    for (char32_t cp : decodeUtf8(utf8)) {
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600 after the subtraction. Its upper bits, 0x3D, give 0xD83D and
            // its lower ten, 0x200, give 0xDE00.
            cp -= 0x10000;
            units.push_back(static_cast<jchar>(0xD800 + (cp >> 10)));
            units.push_back(static_cast<jchar>(0xDC00 + (cp & 0x3FF)));
        } else {
            units.push_back(static_cast<jchar>(cp));
        }
    }
    jstring s = env->NewString(units.data(), static_cast<jsize>(units.size()));
    if (!s) clearPendingException(env, "NewString");
    return s;
}

std::string JniHelper::toStdString(JNIEnv* env, jstring text) {
    if (!env || !text) return std::string();
    jsize n = env->GetStringLength(text);
    const jchar* units = env->GetStringChars(text, nullptr);
    if (!units) {
        clearPendingException(env, "GetStringChars");
        return std::string();
    }
    std::string out;
    out.reserve(static_cast<size_t>(n));
    for (jsize i = 0; i < n; ++i) {
        char32_t u = units[i];
        // A high surrogate is joined only with a low one right after it; the i + 1 < n test keeps
        // a trailing one from reading past the end. 0xD83D, 0xDE00 gives 0x10000 + 0xF400 + 0x200
        // = 0x1F600.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            u = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        out += encodeUtf8(u);  // a lone surrogate has no UTF-8 form: U+FFFD
    }
    // Every successful GetStringChars needs this release, whether the VM pinned the characters or
    // copied them.
    env->ReleaseStringChars(text, units);
    return out;
}

void JniHelper::reset() {
    JavaVM* vm = g_vm.exchange(nullptr);
    jobject loader = g_loader.exchange(nullptr);
    g_loadClass.store(nullptr);
    JNIEnv* env = nullptr;
    // Uses only an environment the calling thread already has; reset does not attach a thread for
    // this.
    if (vm && loader && vm->GetEnv(reinterpret_cast<void**>(&env), kVersion) == JNI_OK && env)
        env->DeleteGlobalRef(loader);
    g_appInit.store(nullptr);
    g_runLoop.store(nullptr);
}

JniThreadAttachment::JniThreadAttachment() : vm_(JniHelper::getJavaVM()) {
    if (vm_) envStatus_ = vm_->GetEnv(reinterpret_cast<void**>(&env_), JniHelper::kVersion);
    // Keeps the rule that a non-null env_ is usable, whatever GetEnv wrote on failure.
    if (envStatus_ != JNI_OK) env_ = nullptr;
}

JniThreadAttachment::~JniThreadAttachment() {
    // DetachCurrentThread acts on the calling thread, so the object must be destroyed on the
    // thread that called attach.
    if (attached_) vm_->DetachCurrentThread();
}

jint JniThreadAttachment::attach() {
    if (env_) return JNI_OK;
    if (!vm_) return JNI_ERR;
    JNIEnv* env = nullptr;
    // envStatus_ is not updated here; it keeps the answer from construction.
    jint status = vm_->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr);
    if (status == JNI_OK && env) {
        env_ = env;
        attached_ = true;
    }
    return status;
}

} // namespace vantor

// The library's load entry: the VM calls it when the Java side loads the library.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    return vantor::JniHelper::onLoad(vm);
}

// AppActivity.nativeRunLoop(String[]): the activity hands its thread to the host.
extern "C" JNIEXPORT void JNICALL Java_org_vantor_cpp_AppActivity_nativeRunLoop(JNIEnv* env, jclass,
                                                                                 jobjectArray args) {
    vantor::JniHelper::RunLoopHook hook = vantor::JniHelper::runLoopHook();
    if (!hook) {
        vantor::log("JniHelper: no run loop installed; returning to Java");
        return;
    }
    std::vector<std::string> list;
    // A null array gives the hook an empty list, and a null element becomes an empty string.
    jsize n = args ? env->GetArrayLength(args) : 0;
    for (jsize i = 0; i < n; ++i) {
        auto item = static_cast<jstring>(env->GetObjectArrayElement(args, i));
        list.push_back(vantor::JniHelper::toStdString(env, item));
        // Local references would otherwise pile up until this native call returns, one for each
        // argument.
        if (item) env->DeleteLocalRef(item);
    }
    // Runs on the calling Java thread, which gets control back only when the hook returns.
    hook(env, list);
}
