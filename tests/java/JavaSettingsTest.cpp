// The values the activity writes into the key-value store through its natives
// (registration_id, keyboard_height): saved at once when the store has its file, kept
// until the writable path is known when they come before it.
#include <gtest/gtest.h>

#include <thread>

#include "BridgeSupport.h"
#include "JvmTestSupport.h"
#include "Tools/SaveData.h"
#include "platform/FileUtils.h"
#include "platform/JavaSettings.h"
#include "platform/JniHelper.h"
#include "platform/KeyValueStore.h"

using vantor::JniHelper;

namespace {

// Calls the activity's two natives, as its main() does.
void writeFromJava(JNIEnv* env, const std::string& token, float height) {
    jclass activity = JniHelper::findClass(env, "org/vantor/cpp/AppActivity");
    // A failed ASSERT leaves only this helper; the test that called it carries on and fails again
    // at its own checks.
    ASSERT_NE(activity, nullptr);
    jmethodID setString =
        env->GetStaticMethodID(activity, "nativeSetStringForKey", "(Ljava/lang/String;Ljava/lang/String;)V");
    jmethodID setFloat = env->GetStaticMethodID(activity, "nativeSetFloatForKey", "(Ljava/lang/String;F)V");
    ASSERT_NE(setString, nullptr);
    ASSERT_NE(setFloat, nullptr);
    jstring key = JniHelper::newString(env, "registration_id");
    jstring value = JniHelper::newString(env, token);
    env->CallStaticVoidMethod(activity, setString, key, value);
    // A pending exception has to be cleared before the next JNI call, or that call would be
    // invalid.
    EXPECT_FALSE(JniHelper::clearPendingException(env, "nativeSetStringForKey"));
    jstring heightKey = JniHelper::newString(env, "keyboard_height");
    env->CallStaticVoidMethod(activity, setFloat, heightKey, static_cast<jfloat>(height));
    EXPECT_FALSE(JniHelper::clearPendingException(env, "nativeSetFloatForKey"));
    // These local references are not freed by a return to Java, because the callers are native
    // threads; without the deletes they would stay until the thread detaches.
    for (jobject o : {static_cast<jobject>(key), static_cast<jobject>(value), static_cast<jobject>(heightKey),
                      static_cast<jobject>(activity)})
        env->DeleteLocalRef(o);
}

// The store, the file paths and the waiting values are process-wide, so each test clears them on
// both sides to keep its values out of the next one.
class JavaSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        env = qmtest::bridgesEnv();
        ASSERT_NE(env, nullptr);
        JavaSettings::reset();
    }
    void TearDown() override {
        // The path is reset before the store is reopened, so that the store no longer uses the
        // file in dir when the fixture, and dir with it, is destroyed.
        vantor::FileUtils::instance().reset();
        vantor::KeyValueStore::instance().reopen();
        JavaSettings::reset();
    }
    // An empty path stands for the time before the writable path is known. The store is reopened
    // after the change, so that it works with the new path and not the one it had before.
    void useWritable(const std::string& path) {
        if (path.empty()) {
            vantor::FileUtils::instance().reset();
        } else {
            vantor::FileUtils::instance().setWritablePath(path);
        }
        vantor::KeyValueStore::instance().reopen();
    }

    JNIEnv* env = nullptr;
    qmtest::TempDir dir;
};

TEST_F(JavaSettingsTest, TheActivitysValuesAreSavedInTheStore) {
    useWritable(dir.file("w"));
    // The bytes E2 80 94 are one non-ASCII character in UTF-8, so the token also checks the
    // conversion to a Java string and back.
    const std::string token = "fcm:APA91b\xE2\x80\x94token";
    writeFromJava(env, token, 412.5f);
    // Nothing is waiting: with the path known, the values went straight to the store.
    EXPECT_EQ(JavaSettings::pendingCount(), 0);
    EXPECT_EQ(SaveData::loadString("registration_id"), token);
    EXPECT_FLOAT_EQ(SaveData::loadFloat("keyboard_height"), 412.5f);

    // A later keyboard height from another Java thread (the UI's) replaces the first.
    std::thread([&] {
        // A std::thread starts without a JNI environment, so it attaches first. The attachment is
        // undone when this object goes out of scope, still on that thread.
        vantor::JniThreadAttachment thread;
        ASSERT_EQ(thread.attach(), JNI_OK);
        writeFromJava(thread.env(), token, 388.f);
    }).join();
    EXPECT_FLOAT_EQ(SaveData::loadFloat("keyboard_height"), 388.f);

    // The next run finds them in the file.
    vantor::KeyValueStore::instance().reopen();
    // Read after the reopen, so the value has to come from the file and not from what the store
    // held before.
    EXPECT_EQ(SaveData::loadString("registration_id"), token);
    EXPECT_FALSE(vantor::KeyValueStore::instance().inMemory());
}

TEST_F(JavaSettingsTest, ValuesFromBeforeTheWritablePathWaitForIt) {
    useWritable("");
    writeFromJava(env, "early-token", 300.f);
    writeFromJava(env, "later-token", 310.f);
    // Two calls with two values each make 4: a second value for the same key waits beside the
    // first and does not replace it.
    EXPECT_EQ(JavaSettings::pendingCount(), 4);
    // The return value counts the values applied. An attempt without a path must also keep them,
    // which the 4 applied further down confirms.
    EXPECT_EQ(JavaSettings::applyPending(), 0) << "still no writable path";

    useWritable(dir.file("w"));
    // All four are applied in turn, so "later-token" overwrites "early-token" and 310 overwrites
    // 300.
    EXPECT_EQ(JavaSettings::applyPending(), 4);
    EXPECT_EQ(JavaSettings::pendingCount(), 0);
    EXPECT_EQ(SaveData::loadString("registration_id"), "later-token") << "in the order they came";
    EXPECT_FLOAT_EQ(SaveData::loadFloat("keyboard_height"), 310.f);
    EXPECT_FALSE(vantor::KeyValueStore::instance().inMemory()) << "the store went to its file, not to memory";
    EXPECT_TRUE(qmtest::exists(dir.file("w/KeyValueStore.sqlite")));
}

} // namespace
