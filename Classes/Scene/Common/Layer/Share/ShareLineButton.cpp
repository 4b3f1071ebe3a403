/*
 * Builds a LINE share button that sends either a picture or a text with a link, never both. The
 * factories fill the unused half with empty strings or kNoPicture and go through make to init,
 * which defers setup to an on-enter callback. openSns then chooses the launcher call from the
 * share type, taking the picture from the inherited shareImagePath and the text and link from its
 * arguments.
 */
#include "Scene/Common/Layer/Share/ShareLineButton.h"

#include "platform/SnsLauncher.h"

ShareLineButton* ShareLineButton::make(std::string eventType, ShareType shareType, const std::string& text,
                                       const std::string& link, const std::string& image, Precondition precondition,
                                       const std::string& buttonImage) {
    auto* button = new ShareLineButton();
    return vantor::autoreleaseIfInit(button, button->init(std::move(eventType), shareType, text, link, image, std::move(precondition), buttonImage));
}

// Text and link can stay empty because the Picture branch of openSns hands over nothing but
// shareImagePath.
ShareLineButton* ShareLineButton::createWithImage(std::string eventType, const std::string& imagePath,
                                                  const std::string& buttonImage) {
    return make(std::move(eventType), Picture, "", "", imagePath, nullptr, buttonImage);
}

ShareLineButton* ShareLineButton::createWithScreenShot(std::string eventType, const std::string& buttonImage) {
    return make(std::move(eventType), Picture, "", "", "", nullptr, buttonImage);
}

ShareLineButton* ShareLineButton::createWithText(std::string eventType, const std::string& text, const std::string& link,
                                                 const std::string& buttonImage) {
    return make(std::move(eventType), Text, text, link, kNoPicture, nullptr, buttonImage);
}

// Differs from the overload above only in passing on a precondition where that one passes nullptr.
ShareLineButton* ShareLineButton::createWithText(std::string eventType, const std::string& text, const std::string& link,
                                                 Precondition precondition, const std::string& buttonImage) {
    return make(std::move(eventType), Text, text, link, kNoPicture, std::move(precondition), buttonImage);
}

bool ShareLineButton::init(std::string eventType, const ShareType& shareType, const std::string& text, const std::string& link,
                           const std::string& image, Precondition precondition, const std::string& buttonImage) {
    // A failed base setup stops here, before an on-enter callback is installed.
    if (!initShareButton(buttonImage, image, "ShareLineButton::init()")) return false;
    const ShareType type = shareType;
    setOnEnterCallback([this, eventType, type, text, link, precondition] {
        setup(eventType, type, text, link, shareImagePath, precondition);
    });
    return true;
}

void ShareLineButton::setup(std::string eventType, const ShareType& shareType, const std::string& text,
                            const std::string& link, const std::string& image, Precondition precondition) {
    setupShareButton(eventType, shareType, text, link, image, precondition);
}

// Picture is the tested case and everything else counts as text, the reverse of the Facebook
// button, where everything but Link counts as a picture. A new type numbered 2 would therefore go
// out as text here and as a picture there.
void ShareLineButton::openSns(int shareType, const std::string& text, const std::string& link) {
    if (shareType == Picture) {
        SnsLauncher::openLineWithImage(shareImagePath);
    } else {
        SnsLauncher::openLineWithText(text, link);
    }
    afterNetworkCall(false);
}
