/*
 * Builds a button that passes text, link and picture to the system share sheet in a single
 * launcher call. It follows the same route as the other share buttons, from factory through make
 * and init to an on-enter setup, but has no event type or share type to carry along.
 */
#include "Scene/Common/Layer/Share/ShareOtherButton.h"

#include "platform/SnsLauncher.h"

ShareOtherButton* ShareOtherButton::make(const std::string& text, const std::string& link, const std::string& image,
                                         Precondition precondition, const std::string& buttonImage) {
    auto* button = new ShareOtherButton();
    return vantor::autoreleaseIfInit(button, button->init(text, link, image, std::move(precondition), buttonImage));
}

ShareOtherButton* ShareOtherButton::create(const std::string& text, const std::string& link, const std::string& imagePath,
                                           const std::string& buttonImage) {
    return make(text, link, imagePath, nullptr, buttonImage);
}

ShareOtherButton* ShareOtherButton::createWithScreenShot(const std::string& text, const std::string& link,
                                                         const std::string& buttonImage) {
    return make(text, link, "", nullptr, buttonImage);
}

// The two create overloads are told apart by their third argument: a string is a picture path, a
// Precondition means a share without a picture.
ShareOtherButton* ShareOtherButton::create(const std::string& text, const std::string& link, Precondition precondition,
                                           const std::string& buttonImage) {
    return make(text, link, kNoPicture, std::move(precondition), buttonImage);
}

bool ShareOtherButton::init(const std::string& text, const std::string& link, const std::string& image, Precondition precondition,
                            const std::string& buttonImage) {
    if (!initShareButton(buttonImage, image, "ShareOtherButton::init()")) return false;
    // Text, link and precondition are copied into the callback, since the references given to init
    // may be gone when it runs.
    setOnEnterCallback([this, text, link, precondition] { setup(text, link, shareImagePath, precondition); });
    return true;
}

void ShareOtherButton::setup(const std::string& text, const std::string& link, const std::string& image, Precondition precondition) {
    // The empty event type and the 0 only fill the base class's parameters; openSns below ignores
    // its share type.
    setupShareButton("", 0, text, link, image, precondition);
}

void ShareOtherButton::openSns(int, const std::string& text, const std::string& link) {
    SnsLauncher::openOther(text, link, shareImagePath);
    afterNetworkCall(false);
}
