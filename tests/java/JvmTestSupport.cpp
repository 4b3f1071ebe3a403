/*
 * Starts the process's Java VM on demand and gives the tests both directions of traffic with it.
 * Calls into Java go through mainEnv() or loadedEnv(), which lead back to jvm(), and what the Java
 * side noted is read by recorded() and emptied by clearRecorded(). Calls out of Java end in
 * recordNativeCall, which pushes them into the shared inbox, where a test blocks in waitFor. The
 * helpers delete their local references by hand, because a thread that entered Java from native
 * code has no returning Java frame to free them.
 */
#include "JvmTestSupport.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/JniHelper.h"

namespace qmtest {
namespace {

// Written by jvm() alone and without a lock, so its first call has to finish before other threads
// read them. g_vm stays null until creation succeeds.
JavaVM* g_vm = nullptr;
JNIEnv* g_env = nullptr;
std::thread::id g_vmThread;

// Treats an unset and an empty variable alike. The failure it records is non-fatal, so the caller
// carries on with an empty string.
std::string required(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v) {
        ADD_FAILURE() << name << " is not set (the build sets it through CTest)";
        return std::string();
    }
    return v;
}

jclass recorderClass(JNIEnv* env) {
    jclass c = vantor::JniHelper::findClass(env, "jp/zolt/quillmoor/standin/Recorder");
    EXPECT_NE(c, nullptr);
    return c;
}

// Every Java call of the helpers is checked, so that -Xcheck:jni stays quiet and a
// Java failure shows as a test failure.
void noException(JNIEnv* env, const char* where) {
    // Clears the exception as well as reporting it, so the caller's next JNI call doesn't run with
    // one pending.
    EXPECT_FALSE(vantor::JniHelper::clearPendingException(env, where)) << where;
}

} // namespace

JavaVM* jvm() {
    if (g_vm) return g_vm;
    std::string classPath = "-Djava.class.path=" + required("QM_JAVA_JAR");
    std::vector<std::string> options = {
        classPath,
        "-Xcheck:jni",               // turns JNI misuse into warnings and fatal errors
        "-Xmx256m",
        "-XX:+UseSerialGC",
        "-Djava.awt.headless=true",
    };
    // Each JavaVMOption only points into a string of options, so that vector must stay unchanged
    // and alive until JNI_CreateJavaVM returns.
    std::vector<JavaVMOption> opts;
    for (auto& o : options) opts.push_back(JavaVMOption{const_cast<char*>(o.c_str()), nullptr});
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_6;
    args.nOptions = static_cast<jint>(opts.size());
    args.options = opts.data();
    // With JNI_FALSE an option the VM doesn't know makes creation fail instead of being dropped
    // silently.
    args.ignoreUnrecognized = JNI_FALSE;
    void* env = nullptr;
    jint rc = JNI_CreateJavaVM(&g_vm, &env, &args);
    if (rc != JNI_OK) {
        ADD_FAILURE() << "JNI_CreateJavaVM failed: " << rc;
        // Keeps a failed creation from looking like a running VM; g_env is still null, so
        // mainEnv() returns null too.
        g_vm = nullptr;
        return nullptr;
    }
    g_env = static_cast<JNIEnv*>(env);
    g_vmThread = std::this_thread::get_id();
    return g_vm;
}

JNIEnv* mainEnv() {
    jvm();
    return g_env;
}

JNIEnv* loadedEnv() {
    static bool loaded = false;
    JNIEnv* env = mainEnv();
    // Without a VM the flag stays false, so a later call may still run the load path.
    if (!loaded && env) {
        EXPECT_EQ(vantor::JniHelper::onLoad(g_vm), JNI_VERSION_1_6);
        loaded = true;
    }
    return env;
}

std::vector<std::vector<std::string>> recorded(JNIEnv* env) {
    std::vector<std::vector<std::string>> out;
    jclass rec = recorderClass(env);
    if (!rec) return out;
    jmethodID count = env->GetStaticMethodID(rec, "count", "()I");
    jmethodID entry = env->GetStaticMethodID(rec, "entry", "(I)[Ljava/lang/String;");
    jint n = env->CallStaticIntMethod(rec, count);
    noException(env, "Recorder.count");
    for (jint i = 0; i < n; ++i) {
        // References are released inside the loops, so a long record doesn't pile them up. A null
        // array still adds an empty row, which keeps out[i] matching entry i.
        auto arr = static_cast<jobjectArray>(env->CallStaticObjectMethod(rec, entry, i));
        noException(env, "Recorder.entry");
        std::vector<std::string> fields;
        for (jsize k = 0; arr && k < env->GetArrayLength(arr); ++k) {
            auto s = static_cast<jstring>(env->GetObjectArrayElement(arr, k));
            fields.push_back(vantor::JniHelper::toStdString(env, s));
            env->DeleteLocalRef(s);
        }
        if (arr) env->DeleteLocalRef(arr);
        out.push_back(fields);
    }
    env->DeleteLocalRef(rec);
    return out;
}

void clearRecorded(JNIEnv* env) {
    jclass rec = recorderClass(env);
    if (!rec) return;
    env->CallStaticVoidMethod(rec, env->GetStaticMethodID(rec, "clear", "()V"));
    noException(env, "Recorder.clear");
    env->DeleteLocalRef(rec);
}

void setProperty(JNIEnv* env, const std::string& key, const std::string& value) {
    jclass sys = env->FindClass("java/lang/System");
    jmethodID set = env->GetStaticMethodID(sys, "setProperty", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;");
    jstring k = vantor::JniHelper::newString(env, key);
    jstring v = vantor::JniHelper::newString(env, value);
    jobject old = env->CallStaticObjectMethod(sys, set, k, v);
    noException(env, "System.setProperty");
    // System.setProperty returns the previous value, which is null when the key was not set
    // before.
    if (old) env->DeleteLocalRef(old);
    env->DeleteLocalRef(k);
    env->DeleteLocalRef(v);
    env->DeleteLocalRef(sys);
}

std::string javaThreadName(JNIEnv* env) {
    jclass th = env->FindClass("java/lang/Thread");
    jobject cur = env->CallStaticObjectMethod(th, env->GetStaticMethodID(th, "currentThread", "()Ljava/lang/Thread;"));
    noException(env, "Thread.currentThread");
    auto name = static_cast<jstring>(env->CallObjectMethod(cur, env->GetMethodID(th, "getName", "()Ljava/lang/String;")));
    noException(env, "Thread.getName");
    std::string out = vantor::JniHelper::toStdString(env, name);
    env->DeleteLocalRef(name);
    env->DeleteLocalRef(cur);
    env->DeleteLocalRef(th);
    return out;
}

void registerNatives(JNIEnv* env, const char* classPath, const std::vector<JNINativeMethod>& methods) {
    jclass c = vantor::JniHelper::findClass(env, classPath);
    // ASSERT leaves this function at once, so RegisterNatives is not reached with a null class.
    ASSERT_NE(c, nullptr) << classPath;
    jint rc = env->RegisterNatives(c, methods.data(), static_cast<jint>(methods.size()));
    noException(env, classPath);
    EXPECT_EQ(rc, JNI_OK) << classPath;
    env->DeleteLocalRef(c);
}

bool callStaticVoid(JNIEnv* env, const char* classPath, const char* name, const char* signature, ...) {
    vantor::JniMethodInfo info;
    if (!vantor::JniHelper::getStaticMethodInfo(info, classPath, name, signature)) return false;
    // The lookup finds its own environment; it must be the caller's, since a JNIEnv is valid only
    // on its own thread.
    EXPECT_EQ(info.env, env);
    va_list args;
    va_start(args, signature);
    info.env->CallStaticVoidMethodV(info.classID, info.methodID, args);
    va_end(args);
    // DeleteLocalRef is among the few JNI functions allowed while an exception is pending, so the
    // caller can still inspect what the method threw.
    info.env->DeleteLocalRef(info.classID);
    return true;
}

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qm-java-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so tmpl holds the real folder name
    // afterwards.
    char* made = mkdtemp(tmpl.data());
    EXPECT_NE(made, nullptr);
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload reports failure without throwing, which matters in a destructor.
    std::filesystem::remove_all(path_, ec);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    // A file that can't be opened yields an empty string, the same as an empty file.
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary);
    out << data;
    EXPECT_TRUE(out.good()) << path;
}

bool exists(const std::string& path) {
    std::error_code ec;
    // symlink_status doesn't follow links, so a link whose target is gone still counts as
    // existing.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

void Inbox::push(NativeCall call) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(std::move(call));
    }
    // Notified after the lock is released, so a woken waiter can take the mutex straight away.
    cv_.notify_all();
}

std::vector<NativeCall> Inbox::waitFor(size_t n, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate covers calls pushed before the wait began as well as spurious wake-ups. On
    // timeout fewer than n calls may come back, and more than n if others had already arrived.
    cv_.wait_for(lock, timeout, [&] { return calls_.size() >= n; });
    return calls_;
}

void Inbox::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
}

Inbox& inbox() {
    static Inbox box;
    return box;
}

void recordNativeCall(JNIEnv* env, const std::string& what, jstring text) {
    NativeCall call;
    call.what = what;
    call.text = text ? vantor::JniHelper::toStdString(env, text) : std::string();
    call.javaThread = javaThreadName(env);
    call.onTestThread = std::this_thread::get_id() == g_vmThread;
    {
        // The bridges' attaching route, as it runs inside an entry point.
        vantor::JniThreadAttachment route;
        // Read before attach(), so it describes the thread as the VM handed it over. The inner
        // scope ends the route's lifetime before push() wakes a waiting test.
        call.envStatus = route.envStatus();
        route.attach();
        call.routeAttached = route.attached();
    }
    inbox().push(std::move(call));
}

} // namespace qmtest
