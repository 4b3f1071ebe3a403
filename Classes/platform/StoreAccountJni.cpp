/*
 * Answers a Java call by checking the given id against saved data, reading it afresh each time,
 * then converting the result to a Java string.
 */
#include "platform/StoreAccountJni.h"

#include <jni.h>

#include "Tools/Helpers.h"
#include "Tools/SaveData.h"

std::string StoreAccountJni::accountPassword(int userId) {
    const std::string stored = SaveData::loadString("user_master_id");
    // Ids are compared as text, so a stored "007" does not match 7.
    if (stored.empty() || stored != toString<int>(userId)) return std::string();
    return SaveData::loadString("password");
}

extern "C" JNIEXPORT jstring JNICALL Java_jp_zolt_quillmoor_standin_Store_nativeAccountPassword(JNIEnv* env, jclass,
                                                                                                jint userId) {
    // The temporary string lives until this statement ends, so its characters stay valid while
    // NewStringUTF copies them.
    return env->NewStringUTF(StoreAccountJni::accountPassword(static_cast<int>(userId)).c_str());
}
