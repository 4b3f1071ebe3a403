/*
 * Forwards share requests to static methods of the app's activity and keeps no state. Each request
 * is one bridge call, except openFaceBook, which makes none. The bridge's Result is not passed on,
 * so the caller cannot tell a missing Java method from a call that went through.
 */
#include "platform/SnsLauncher.h"

#include "platform/JavaBridge.h"

namespace {

constexpr const char* kActivity = "org/vantor/cpp/AppActivity";
// JNI signature of three strings and a void result; the argument list of each call that uses it
// must hold three texts.
constexpr const char* kThreeTexts = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";

} // namespace

void SnsLauncher::openTwitter(std::string text, std::string link, std::string imagePath) {
    JavaBridge::callStaticVoid(kActivity, "openTwitter", kThreeTexts, {text, link, imagePath});
}

void SnsLauncher::openFaceBookWithLink(std::string text, std::string link, std::string imagePath) {
    JavaBridge::callStaticVoid(kActivity, "openFaceBookWithLink", kThreeTexts, {text, link, imagePath});
}

void SnsLauncher::openFaceBookWithImage(std::string text, std::string link, std::string imagePath) {
    JavaBridge::callStaticVoid(kActivity, "openFaceBookWithImage", kThreeTexts, {text, link, imagePath});
}

void SnsLauncher::openLineWithText(std::string text, std::string link) {
    // JNI finds a method by its name and exact signature, so the two must change together with the
    // Java side.
    JavaBridge::callStaticVoid(kActivity, "openLineWithText", "(Ljava/lang/String;Ljava/lang/String;)V", {text, link});
}

void SnsLauncher::openLineWithImage(std::string imagePath) {
    JavaBridge::callStaticVoid(kActivity, "openLineWithImage", "(Ljava/lang/String;)V", {imagePath});
}

void SnsLauncher::openOther(std::string text, std::string link, std::string imagePath) {
    JavaBridge::callStaticVoid(kActivity, "openOther", kThreeTexts, {text, link, imagePath});
}

void SnsLauncher::openFaceBook(std::string, std::string, std::string) {}
