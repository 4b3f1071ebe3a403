/*
 * Starts picture and movie uploads on the Java side and routes the answer back to whoever started
 * the latest one. The six public start methods differ only in the Java method name and the numbers
 * they pass; each goes through startSized or startThumb into start, which fills the two slots and
 * makes the call. The answer enters through the exported functions at the end, which convert the
 * text and pass it on to the matching slot. All six share the same two slots, so a new start takes
 * them over from an upload still under way.
 */
#include "platform/ImageUploaderNativeBridge.h"

#include <jni.h>

#include "Tools/QelConsoleUtil.h"
#include "base/Log.h"
#include "platform/JavaBridge.h"

// Never destroyed: a Java thread may answer while the process exits.
CallbackSlot<std::string>& ImageUploaderNativeBridge::_onSuccessImageUpload = *new CallbackSlot<std::string>();
CallbackSlot<std::string>& ImageUploaderNativeBridge::_onFailedImageUpload = *new CallbackSlot<std::string>();

namespace {

constexpr const char* kClass = "jp/zolt/quillmoor/util/imageUploader/ImageUploader";
// Two Strings and two ints, in the order of the list built in startSized: url, fileName, maxWidth,
// maxHeight. Changing one side means changing the other and the Java method too.
constexpr const char* kSizeSignature = "(Ljava/lang/String;Ljava/lang/String;II)V";
// The same with a single int, the thumbSize passed by startThumb.
constexpr const char* kThumbSignature = "(Ljava/lang/String;Ljava/lang/String;I)V";

void start(const char* method, const char* signature, ImageUploaderNativeBridge::Callback onSuccess,
           ImageUploaderNativeBridge::Callback onFailed, const std::string& startLine, std::vector<JavaArg> args,
           const void* owner) {
    // Both slots are filled before the Java call, because the answer comes on another thread and
    // may arrive before that call returns. Delivery does not empty a slot, so whatever the
    // callbacks capture is kept until the next start or removeCallbacks.
    ImageUploaderNativeBridge::_onSuccessImageUpload.set(std::move(onSuccess), owner);
    ImageUploaderNativeBridge::_onFailedImageUpload.set(std::move(onFailed), owner);
    // Logged through "%s" because the line contains the URL: a "%20" in it would otherwise be read
    // as a format conversion.
    QelConsoleUtil::Log("%s", startLine.c_str());
    // The Japanese text says: if it crashes around here, update what is under proj.android/src.
    QelConsoleUtil::Log("この付近で落ちたらproj.android/src下を更新してください");
    // With the method missing no Java code has run, so no answer can come. The failure callback
    // therefore runs here, on the caller's thread and before start returns; callers must be ready
    // for that.
    if (JavaBridge::callStaticVoid(kClass, method, signature, args) == JavaBridge::Result::MethodMissing)
        ImageUploaderNativeBridge::_onFailedImageUpload.deliver(std::string());
}

std::string sizeLine(const char* method, const std::string& url, const std::string& fileName, int w, int h) {
    return vantor::formatString(
        "start Static InterfaceJNI::%s():[upload_php_url:%s png_file_name:%s, image_max_width:%d, image_max_height:%d]",
        method, url.c_str(), fileName.c_str(), w, h);
}

std::string thumbLine(const char* method, const std::string& url, const std::string& fileName, int size) {
    return vantor::formatString("start Static InterfaceJNI::%s():[upload_php_url:%s png_file_name:%s, thumb_size:%d]",
                                method, url.c_str(), fileName.c_str(), size);
}

void startSized(const char* method, ImageUploaderNativeBridge::Callback onSuccess,
                ImageUploaderNativeBridge::Callback onFailed, const std::string& url, const std::string& fileName,
                int maxWidth, int maxHeight, const void* owner) {
    // The callbacks are moved on, since start stores them, while url and fileName are only read:
    // once for the log line and once for the Java arguments.
    start(method, kSizeSignature, std::move(onSuccess), std::move(onFailed),
          sizeLine(method, url, fileName, maxWidth, maxHeight), {url, fileName, maxWidth, maxHeight}, owner);
}

void startThumb(const char* method, ImageUploaderNativeBridge::Callback onSuccess,
                ImageUploaderNativeBridge::Callback onFailed, const std::string& url, const std::string& fileName,
                int thumbSize, const void* owner) {
    start(method, kThumbSignature, std::move(onSuccess), std::move(onFailed),
          thumbLine(method, url, fileName, thumbSize), {url, fileName, thumbSize}, owner);
}

} // namespace

void ImageUploaderNativeBridge::startImageUploadByLibrary(Callback onSuccess, Callback onFailed, std::string url,
                                                          std::string fileName, int maxWidth, int maxHeight,
                                                          const void* owner) {
    startSized("startImageUploadByLibrary", std::move(onSuccess), std::move(onFailed), url, fileName, maxWidth,
               maxHeight, owner);
}

void ImageUploaderNativeBridge::startImageUploadByCamera(Callback onSuccess, Callback onFailed, std::string url,
                                                         std::string fileName, int maxWidth, int maxHeight,
                                                         const void* owner) {
    startSized("startImageUploadByCamera", std::move(onSuccess), std::move(onFailed), url, fileName, maxWidth,
               maxHeight, owner);
}

void ImageUploaderNativeBridge::startMovieUploadByLibrary(Callback onSuccess, Callback onFailed, std::string url,
                                                          std::string fileName, int maxWidth, int maxHeight,
                                                          const void* owner) {
    startSized("startMovieUploadByLibrary", std::move(onSuccess), std::move(onFailed), url, fileName, maxWidth,
               maxHeight, owner);
}

void ImageUploaderNativeBridge::startMovieUploadByCamera(Callback onSuccess, Callback onFailed, std::string url,
                                                         std::string fileName, int maxWidth, int maxHeight,
                                                         const void* owner) {
    startSized("startMovieUploadByCamera", std::move(onSuccess), std::move(onFailed), url, fileName, maxWidth,
               maxHeight, owner);
}

void ImageUploaderNativeBridge::startImageUploadByLibraryForThumb(Callback onSuccess, Callback onFailed,
                                                                  std::string url, std::string fileName,
                                                                  int thumbSize, const void* owner) {
    startThumb("startImageUploadByLibraryForThumb", std::move(onSuccess), std::move(onFailed), url, fileName,
               thumbSize, owner);
}

void ImageUploaderNativeBridge::startImageUploadByCameraForThumb(Callback onSuccess, Callback onFailed,
                                                                 std::string url, std::string fileName,
                                                                 int thumbSize, const void* owner) {
    startThumb("startImageUploadByCameraForThumb", std::move(onSuccess), std::move(onFailed), url, fileName,
               thumbSize, owner);
}

// Each slot compares owners for itself. If screen A starts an upload, screen B starts another and
// A then leaves, both slots name B and A's call changes nothing. An upload started without an
// owner cannot be withdrawn this way; its callbacks stay until the next start replaces them. When
// a delivery is running on another thread, this waits for it to end.
void ImageUploaderNativeBridge::removeCallbacks(const void* owner) {
    _onSuccessImageUpload.withdraw(owner);
    _onFailedImageUpload.withdraw(owner);
}

// Runs the stored callback on the calling thread and returns after it has finished, so a slow
// callback holds up the Java thread and anyone waiting for the slot.
void ImageUploaderNativeBridge::onSuccessImageUpload(std::string text) {
    QelConsoleUtil::Log("onSuccessImageUpload()");
    if (!_onSuccessImageUpload.deliver(std::move(text)))
        QelConsoleUtil::Log("onSuccessImageUpload(): nobody waits for the upload; the result is dropped");
}

void ImageUploaderNativeBridge::onFailedImageUpload(std::string text) {
    QelConsoleUtil::Log("onFailedImageUpload()");
    if (!_onFailedImageUpload.deliver(std::move(text)))
        QelConsoleUtil::Log("onFailedImageUpload(): nobody waits for the upload; the result is dropped");
}

// The uploader's answers, on its own thread.
extern "C" {

// The Java runtime finds this function by its name, which spells out the package, class and
// method. Renaming or moving the Java class, or dropping extern "C", breaks the link. The text is
// converted here because env and the jstring are valid only on this thread during this call.
JNIEXPORT void JNICALL Java_jp_zolt_quillmoor_util_imageUploader_ImageUploader_onSuccessImageUpload(JNIEnv* env,
                                                                                                 jclass,
                                                                                                 jstring text) {
    ImageUploaderNativeBridge::onSuccessImageUpload(JavaBridge::textOf(env, text));
}

// Bound by name in the same way; it reaches the failure slot, so the success callback of the same
// upload stays stored but is not run.
JNIEXPORT void JNICALL Java_jp_zolt_quillmoor_util_imageUploader_ImageUploader_onFailedImageUpload(JNIEnv* env,
                                                                                                jclass,
                                                                                                jstring text) {
    ImageUploaderNativeBridge::onFailedImageUpload(JavaBridge::textOf(env, text));
}

} // extern "C"
