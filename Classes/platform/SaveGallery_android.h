// Saving a picture into the device gallery. saveImageIntoGallery stores its two callbacks
// in the process-wide slots (replacing earlier ones) and calls
// SaveImageIntoGallery.saveImageIntoGallery(String path) of
// "jp/zolt/quillmoor/util/saveimage/SaveImageIntoGallery" by the lookup route
// (JavaBridge.h). The Java side answers later, once, on its own thread, through
//     Java_jp_zolt_quillmoor_util_saveimage_SaveImageIntoGallery_onSuccess
//     Java_jp_zolt_quillmoor_util_saveimage_SaveImageIntoGallery_onFailed
// which log their own name and call the callback in the slot on that thread, under the
// slot's lock. Only the latest save's callbacks receive an answer.
//
// owner names the receiver (a screen's `this`); a receiver that leaves calls
// removeCallbacks(owner), after which neither of its callbacks runs again. An answer for
// empty slots is logged and dropped. The callbacks run on a Java thread: one that touches
// the scene graph hands the work to the main thread (MainThreadReceiver.h).
#pragma once

#include <functional>
#include <string>

#include "platform/BridgeSlots.h"

class SaveGallery_android {
public:
    using Callback = std::function<void()>;

    static void saveImageIntoGallery(std::string path, Callback onSuccess, Callback onFailed,
                                     const void* owner = nullptr);
    /// Empties both slots when owner (not null) filled them.
    static void removeCallbacks(const void* owner);

    /// The slots: the latest save's callbacks.
    static CallbackSlot<>& _onSuccess;
    static CallbackSlot<>& _onFailed;

private:
    SaveGallery_android() = delete;
};
