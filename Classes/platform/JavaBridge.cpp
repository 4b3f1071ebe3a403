/*
 * Calls static void Java methods from C++ and converts the strings that Java hands in. Both routes
 * find the class and the method id, build a JavaValues array from the arguments and give it to
 * invoke, which turns a Java exception into a Result. They differ in the source of the JNIEnv: the
 * lookup route takes it from JniMethodInfo, the attaching route from a JniThreadAttachment that
 * lives as long as the call. Strings and class references are deleted before that attachment ends,
 * since deleting them needs its environment.
 */
#include "platform/JavaBridge.h"

#include <cstdint>
#include <string>

#include "base/Log.h"
#include "platform/JniHelper.h"

using vantor::JniHelper;

namespace {

// The Java values of the arguments; owns the strings it makes.
class JavaValues {
public:
    // The filled union member must match the method's signature: a text sets l, a number sets i.
    // The arguments {"id", 7} give values_[0].l as a Java string and values_[1].i as 7.
    JavaValues(JNIEnv* env, const std::vector<JavaArg>& args) : env_(env) {
        values_.reserve(args.size());
        for (const JavaArg& arg : args) {
            jvalue v{};
            if (arg.isText()) {
                jstring s = JniHelper::newString(env, arg.text());
                strings_.push_back(s);
                v.l = s;
            } else {
                v.i = static_cast<jint>(arg.number());
            }
            values_.push_back(v);
        }
    }
    // A thread that never returns to Java has no point at which its local references are freed by
    // themselves, so each string is deleted here.
    ~JavaValues() {
        for (jstring s : strings_)
            if (s) env_->DeleteLocalRef(s);
    }
    // A copy would delete the same local references a second time.
    JavaValues(const JavaValues&) = delete;
    JavaValues& operator=(const JavaValues&) = delete;

    // The order follows the arguments; null is enough for a method without parameters, as no
    // element is read.
    const jvalue* data() const { return values_.empty() ? nullptr : values_.data(); }

private:
    JNIEnv* env_;
    std::vector<jvalue> values_;
    std::vector<jstring> strings_;
};

std::string contextOf(const char* classPath, const char* method) {
    return std::string(classPath) + "." + method;
}

// Calls the method and turns a thrown exception into Result::Threw.
JavaBridge::Result invoke(JNIEnv* env, jclass cls, jmethodID id, const JavaValues& values, const char* classPath,
                          const char* method) {
    env->CallStaticVoidMethodA(cls, id, values.data());
    return JniHelper::clearPendingException(env, contextOf(classPath, method).c_str()) ? JavaBridge::Result::Threw
                                                                                       : JavaBridge::Result::Called;
}

} // namespace

JavaBridge::Result JavaBridge::callStaticVoid(const char* classPath, const char* method, const char* signature,
                                              const std::vector<JavaArg>& args) {
    vantor::JniMethodInfo info;
    if (!JniHelper::getStaticMethodInfo(info, classPath, method, signature)) return Result::MethodMissing;
    Result result;
    {
        // The inner block deletes the strings as soon as the call is over; result stands outside
        // it to outlive them.
        JavaValues values(info.env, args);
        result = invoke(info.env, info.classID, info.methodID, values, classPath, method);
    }
    info.env->DeleteLocalRef(info.classID);
    return result;
}

JavaBridge::Result JavaBridge::callStaticVoidAttaching(const AttachingLog& style, const char* classPath,
                                                       const char* method, const char* signature,
                                                       const std::vector<JavaArg>& args) {
    auto say = [&](const std::string& line) {
        if (style.sink) style.sink(line);
    };
    vantor::JniThreadAttachment thread;  // detaches at the end when it attached
    jint status = thread.envStatus();
    if (style.statusAfterGetEnv) say(vantor::formatString("Status 1: %d", static_cast<int>(status)));
    if (!thread.env()) {
        say("callback_handler: failed to get JNI environment, assuming native thread...");
        status = thread.attach();
        say(vantor::formatString("Status 2: %d", static_cast<int>(status)));
        if (!thread.env()) {
            say("callback_handler: failed to attach current thread");
            return Result::NotAttached;
        }
        say(vantor::formatString("Status isAttached: %d", thread.attached() ? 1 : 0));
    }
    JNIEnv* env = thread.env();
    // status is the attach's answer if this call attached the thread, otherwise the VM's first
    // answer. The caller's format must take exactly one int.
    if (style.statusBeforeLookup) say(vantor::formatString(style.statusBeforeLookup, static_cast<int>(status)));

    jclass cls = JniHelper::findClass(env, classPath);
    if (style.classLine) say("jClass ");
    jmethodID id = nullptr;
    // GetStaticMethodID needs a real class. Without one, id stays null, and the result stays
    // MethodMissing.
    if (cls) {
        id = env->GetStaticMethodID(cls, method, signature);
        // Left pending, the exception would break the JNI calls that follow, beginning with the
        // making of the argument strings.
        if (env->ExceptionCheck()) env->ExceptionClear();  // NoSuchMethodError: reported below
    }
    Result result = Result::MethodMissing;
    {
        JavaValues values(env, args);
        // The id is an opaque pointer; the line shows its low bits, as a number.
        say(vantor::formatString("mID: %d", static_cast<int>(reinterpret_cast<std::intptr_t>(id))));
        if (id) {
            result = invoke(env, cls, id, values, classPath, method);
            say("Call Method Finish");
        } else {
            say(vantor::formatString("failed:Method could not be found... ClassName[%s] Method[%s]", classPath,
                                     method));
        }
    }
    if (cls) env->DeleteLocalRef(cls);
    return result;
}

std::string JavaBridge::textOf(JNIEnv* env, jstring text) { return JniHelper::toStdString(env, text); }
