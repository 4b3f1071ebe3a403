/*
 * Builds a Twitter share button with one kind of share, so the picture path alone decides between
 * a given file, a screen capture and no picture. The factories lead through make to init, which
 * defers setup to an on-enter callback. openSns adds the hash tag only at the moment of launching,
 * takes the picture from the inherited shareImagePath and ends with afterNetworkCall.
 */
#include "Scene/Common/Layer/Share/ShareTwitterButton.h"

#include "platform/SnsLauncher.h"

ShareTwitterButton* ShareTwitterButton::make(std::string eventType, const std::string& text, const std::string& link,
                                             const std::string& image, Precondition precondition, const std::string& buttonImage) {
    auto* button = new ShareTwitterButton();
    return vantor::autoreleaseIfInit(button, button->init(std::move(eventType), text, link, image, std::move(precondition), buttonImage));
}

ShareTwitterButton* ShareTwitterButton::create(std::string eventType, const std::string& text, const std::string& link,
                                               const std::string& imagePath, const std::string& buttonImage) {
    return make(std::move(eventType), text, link, imagePath, nullptr, buttonImage);
}

ShareTwitterButton* ShareTwitterButton::createWithScreenShot(std::string eventType, const std::string& text,
                                                             const std::string& link, const std::string& buttonImage) {
    // The empty path is what asks for a screen capture; the precondition overload below passes
    // kNoPicture instead.
    return make(std::move(eventType), text, link, "", nullptr, buttonImage);
}

ShareTwitterButton* ShareTwitterButton::create(std::string eventType, const std::string& text, const std::string& link,
                                               Precondition precondition, const std::string& buttonImage) {
    return make(std::move(eventType), text, link, kNoPicture, std::move(precondition), buttonImage);
}

bool ShareTwitterButton::init(std::string eventType, const std::string& text, const std::string& link, const std::string& image,
                              Precondition precondition, const std::string& buttonImage) {
    if (!initShareButton(buttonImage, image, "ShareTwitterButton::init()")) return false;
    // Holds copies of the texts and the precondition, but reads shareImagePath only when it runs.
    setOnEnterCallback([this, eventType, text, link, precondition] { setup(eventType, text, link, shareImagePath, precondition); });
    return true;
}

void ShareTwitterButton::setup(std::string eventType, const std::string& text, const std::string& link, const std::string& image,
                               Precondition precondition) {
    // Twitter has a single kind of share, so the type is a fixed 0, which openSns ignores.
    setupShareButton(eventType, 0, text, link, image, precondition);
}

void ShareTwitterButton::openSns(int, const std::string& text, const std::string& link) {
    // The sum is a temporary and text itself stays untouched, so repeated taps do not pile up
    // tags. "Hi" goes out as "Hi #クイルモア"; the separating space belongs to the tag.
    SnsLauncher::openTwitter(text + hashTag, link, shareImagePath);
    afterNetworkCall(true);
}
