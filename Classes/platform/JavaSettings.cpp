/*
 * Takes key-value pairs from Java threads and writes them to SaveData. Each value with a key goes
 * through store into one queue, which is emptied at once if the writable path is known; otherwise
 * it waits for applyPending or for a later store that finds the path set. One mutex guards the
 * queue and stays locked during the saves, so an older value cannot overwrite a newer one with the
 * same key.
 */
#include "platform/JavaSettings.h"

#include <jni.h>

#include <mutex>
#include <vector>

#include "Tools/SaveData.h"
#include "base/Log.h"
#include "platform/FileUtils.h"
#include "platform/JavaBridge.h"

namespace {

// isText decides which of text and number counts; the other is filled with an empty string or 0.
struct Pending {
    std::string key;
    bool isText;
    std::string text;
    float number;
};

// Made on first use and never destroyed, like the queue below, so that a Java thread calling
// during process exit still finds both.
std::mutex& pendingMutex() {
    static auto* m = new std::mutex();
    return *m;
}

std::vector<Pending>& pending() {
    static auto* values = new std::vector<Pending>();
    return *values;
}

void save(const Pending& value) {
    if (value.isText) {
        SaveData::saveString(value.key.c_str(), value.text);
    } else {
        SaveData::saveFloat(value.key.c_str(), value.number);
    }
}

// Saves what waits, in arrival order, once the writable path is set. Under the lock, so
// that values from several threads land in the order they arrived.
int saveWaiting() {
    if (vantor::FileUtils::instance().getWritablePath().empty()) return 0;
    std::vector<Pending> values;
    values.swap(pending());
    for (const Pending& value : values) save(value);
    return static_cast<int>(values.size());
}

void store(Pending value) {
    if (value.key.empty()) {
        vantor::log("JavaSettings: a value without a key from the Java side is ignored");
        return;
    }
    std::lock_guard<std::mutex> lock(pendingMutex());
    // The new value joins the queue even when the path is set, so that it is saved after those
    // already waiting: with A queued, a new B gives A, then B.
    pending().push_back(std::move(value));
    saveWaiting();
}

} // namespace

void JavaSettings::setString(const std::string& key, const std::string& value) {
    store(Pending{key, true, value, 0.0f});
}

void JavaSettings::setFloat(const std::string& key, float value) { store(Pending{key, false, std::string(), value}); }

int JavaSettings::applyPending() {
    // saveWaiting does not lock by itself, and a std::mutex must not be locked twice by one
    // thread, so its callers take the lock.
    std::lock_guard<std::mutex> lock(pendingMutex());
    return saveWaiting();
}

int JavaSettings::pendingCount() {
    std::lock_guard<std::mutex> lock(pendingMutex());
    return static_cast<int>(pending().size());
}

void JavaSettings::reset() {
    std::lock_guard<std::mutex> lock(pendingMutex());
    pending().clear();
}

extern "C" {

JNIEXPORT void JNICALL Java_org_vantor_cpp_AppActivity_nativeSetStringForKey(JNIEnv* env, jclass, jstring key,
                                                                            jstring value) {
    JavaSettings::setString(JavaBridge::textOf(env, key), JavaBridge::textOf(env, value));
}

JNIEXPORT void JNICALL Java_org_vantor_cpp_AppActivity_nativeSetFloatForKey(JNIEnv* env, jclass, jstring key,
                                                                           jfloat value) {
    JavaSettings::setFloat(JavaBridge::textOf(env, key), static_cast<float>(value));
}

} // extern "C"
