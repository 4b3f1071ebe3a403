/*
 * Starts a gallery save in Java and routes the answer to the callback waiting for it. Both slots
 * are filled before the Java call, because the answer comes on another thread and may be quick.
 * Each exported function delivers to its own slot and leaves the other one as it is.
 */
#include "platform/SaveGallery_android.h"

#include <jni.h>

#include "Tools/QelConsoleUtil.h"
#include "platform/JavaBridge.h"
#include "platform/SaveImageIntoCamerarollOrGallery.h"

// Never destroyed: a Java thread may answer while the process exits.
CallbackSlot<>& SaveGallery_android::_onSuccess = *new CallbackSlot<>();
// Both references are bound during static initialisation, so a static initialiser in another
// source file must not use the slots: the order between the two is not fixed.
CallbackSlot<>& SaveGallery_android::_onFailed = *new CallbackSlot<>();

void SaveGallery_android::saveImageIntoGallery(std::string path, Callback onSuccess, Callback onFailed,
                                               const void* owner) {
    _onSuccess.set(std::move(onSuccess), owner);
    _onFailed.set(std::move(onFailed), owner);
    JavaBridge::callStaticVoid("jp/zolt/quillmoor/util/saveimage/SaveImageIntoGallery", "saveImageIntoGallery",
                               "(Ljava/lang/String;)V", {path});
}

void SaveGallery_android::removeCallbacks(const void* owner) {
    // The owner is compared for each slot, so a screen that leaves late does not remove the
    // callbacks of a newer save by another owner. Callbacks stored with a null owner cannot be
    // withdrawn this way, so what they capture must outlive the answer.
    _onSuccess.withdraw(owner);
    _onFailed.withdraw(owner);
}

void SaveImageIntoCamerarollOrGallery::saveImage(std::string path, std::function<void()> onSuccess,
                                                 std::function<void()> onFailed, const void* owner) {
    SaveGallery_android::saveImageIntoGallery(std::move(path), std::move(onSuccess), std::move(onFailed), owner);
}

// The gallery's answers, on its own thread.
extern "C" {

JNIEXPORT void JNICALL Java_jp_zolt_quillmoor_util_saveimage_SaveImageIntoGallery_onSuccess(JNIEnv*, jclass) {
    QelConsoleUtil::Log("Java_jp_zolt_quillmoor_util_saveimage_SaveImageIntoGallery_onSuccess");
    if (!SaveGallery_android::_onSuccess.deliver())
        QelConsoleUtil::Log("SaveGallery_android: nobody waits for the gallery save; the answer is dropped");
}

JNIEXPORT void JNICALL Java_jp_zolt_quillmoor_util_saveimage_SaveImageIntoGallery_onFailed(JNIEnv*, jclass) {
    QelConsoleUtil::Log("Java_jp_zolt_quillmoor_util_saveimage_SaveImageIntoGallery_onFailed");
    if (!SaveGallery_android::_onFailed.deliver())
        QelConsoleUtil::Log("SaveGallery_android: nobody waits for the gallery save; the answer is dropped");
}

} // extern "C"
