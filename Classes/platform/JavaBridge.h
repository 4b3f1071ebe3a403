// The two ways every bridge of the game reaches a static void method of the app's Java
// side.
//
// Lookup route (callStaticVoid): the engine's method lookup (JniHelper) gives the
// calling thread's environment, the class and the method id; a thread without an
// environment is attached by the engine and stays attached until it ends. When the
// lookup fails, nothing is called. Otherwise the arguments become Java values (texts as
// Java strings made from their UTF-8), the method is called, and the strings and the
// class reference are deleted. Used for the calls of the main thread.
//
// Attaching route (callStaticVoidAttaching): for calls that may come from a thread
// without a JNI environment. It asks the stored VM for the thread's environment (JNI
// 1.6); without one it attaches the thread for this call only and detaches it at the end;
// a thread that already had an environment (a Java thread, the main thread) is left as
// it was. It logs its steps, in this order, through the caller's sink:
//     ["Status 1: %d"]                       the VM's first answer (when asked for)
//     "callback_handler: failed to get JNI environment, assuming native thread..."
//     "Status 2: %d"                         the answer of the attach
//     "callback_handler: failed to attach current thread"   (and nothing is called)
//     "Status isAttached: %d"                1
//     [statusBeforeLookup "%d"]              e.g. "Status: %d", "Status 3: %d"
//     ["jClass "]                            after the class lookup (when asked for)
//     "mID: %d"                              the method id
//     "Call Method Finish"  or  "failed:Method could not be found... ClassName[%s] Method[%s]"
// The three lines of the missing environment appear only on a thread that had none.
//
// On both routes a Java exception that the method throws is never left pending (the
// next JNI call of the thread would fail): it is logged on the engine log by
// JniHelper::clearPendingException, cleared, and reported as Result::Threw.
#pragma once

#include <jni.h>

#include <string>
#include <vector>

/// One argument of a Java call: a text (a java.lang.String) or a 32-bit int.
class JavaArg {
public:
    JavaArg(const std::string& text) : isText_(true), text_(text) {}
    JavaArg(const char* text) : isText_(true), text_(text ? text : "") {}
    JavaArg(int number) : number_(number) {}

    bool isText() const { return isText_; }
    const std::string& text() const { return text_; }
    int number() const { return number_; }

private:
    bool isText_ = false;
    std::string text_;
    int number_ = 0;
};

class JavaBridge {
public:
    enum class Result {
        MethodMissing,  ///< no VM, no class or no such method: nothing was called
        NotAttached,    ///< the thread had no environment and could not be attached
        Called,         ///< the method ran and returned
        Threw,          ///< the method ran and threw (logged and cleared)
    };

    /// How one member of the attaching route logs (see the header comment).
    struct AttachingLog {
        /// Where the lines go.
        void (*sink)(const std::string& line) = nullptr;
        /// Log "Status 1: %d" with the VM's first answer.
        bool statusAfterGetEnv = false;
        /// The line logged with the status right before the class lookup, e.g. "Status: %d".
        const char* statusBeforeLookup = nullptr;
        /// Log "jClass " after the class lookup.
        bool classLine = false;
    };

    /// The lookup route.
    static Result callStaticVoid(const char* classPath, const char* method, const char* signature,
                                 const std::vector<JavaArg>& args = {});

    /// The attaching route.
    static Result callStaticVoidAttaching(const AttachingLog& style, const char* classPath, const char* method,
                                          const char* signature, const std::vector<JavaArg>& args = {});

    /// A Java string argument's text in the library's own UTF-8 (empty for null): what
    /// every native entry point does with the strings the Java side hands it.
    static std::string textOf(JNIEnv* env, jstring text);

private:
    JavaBridge() = delete;
};
