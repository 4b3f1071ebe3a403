// Picking (from the library) or taking (with the camera) a picture or movie, which the
// Java side scales and uploads to the given URL. Every start call stores its two
// callbacks in the process-wide slots, replacing the previous ones, and calls the
// static method of the same name of "jp/zolt/quillmoor/util/imageUploader/ImageUploader"
// by the lookup route (JavaBridge.h) with the URL, the file name and its numbers. When
// that method cannot be found, the failure callback runs at once with "".
//
// The Java side answers later, once, on its own thread, through the exported native
// entry points
//     Java_jp_zolt_quillmoor_util_imageUploader_ImageUploader_onSuccessImageUpload (the reply text)
//     Java_jp_zolt_quillmoor_util_imageUploader_ImageUploader_onFailedImageUpload  (the reason)
// which call the callback in the slot on that thread, under the slot's lock. Only the
// latest start call's callbacks receive a result.
//
// owner names the receiver that started the upload (a screen's `this`); a receiver that
// leaves calls removeCallbacks(owner), after which neither of its callbacks runs again.
// A result for empty slots is logged and dropped. The callbacks run on a Java thread:
// a callback that touches the scene graph hands the work to the main thread
// (MainThreadReceiver.h).
#pragma once

#include <functional>
#include <string>

#include "platform/BridgeSlots.h"

class ImageUploaderNativeBridge {
public:
    using Callback = std::function<void(std::string)>;

    static void startImageUploadByLibrary(Callback onSuccess, Callback onFailed, std::string url,
                                          std::string fileName, int maxWidth, int maxHeight,
                                          const void* owner = nullptr);
    static void startImageUploadByCamera(Callback onSuccess, Callback onFailed, std::string url,
                                         std::string fileName, int maxWidth, int maxHeight,
                                         const void* owner = nullptr);
    static void startMovieUploadByLibrary(Callback onSuccess, Callback onFailed, std::string url,
                                          std::string fileName, int maxWidth, int maxHeight,
                                          const void* owner = nullptr);
    static void startMovieUploadByCamera(Callback onSuccess, Callback onFailed, std::string url,
                                         std::string fileName, int maxWidth, int maxHeight,
                                         const void* owner = nullptr);
    static void startImageUploadByLibraryForThumb(Callback onSuccess, Callback onFailed, std::string url,
                                                  std::string fileName, int thumbSize, const void* owner = nullptr);
    static void startImageUploadByCameraForThumb(Callback onSuccess, Callback onFailed, std::string url,
                                                 std::string fileName, int thumbSize, const void* owner = nullptr);

    /// Empties both slots when owner (not null) filled them.
    static void removeCallbacks(const void* owner);

    /// A result from the Java side (any thread), to the slot of the same name.
    static void onSuccessImageUpload(std::string text);
    static void onFailedImageUpload(std::string text);

    /// The slots: the latest start call's callbacks.
    static CallbackSlot<std::string>& _onSuccessImageUpload;
    static CallbackSlot<std::string>& _onFailedImageUpload;

private:
    ImageUploaderNativeBridge() = delete;
};
