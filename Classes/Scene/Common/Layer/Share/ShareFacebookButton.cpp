/*
 * Builds a Facebook share button in two stages: the factories reduce their arguments to one make
 * call, and init prepares the base button at once but leaves the share data to an on-enter
 * callback that runs setup. openSns later picks the launcher call by share type and finishes with
 * afterNetworkCall. The picture path reaches the launcher through the inherited shareImagePath,
 * not through openSns's arguments. The plug-in callbacks at the end stand apart from this path,
 * because a share started here goes out through SnsLauncher.
 */
#include "Scene/Common/Layer/Share/ShareFacebookButton.h"

#include "Tools/QelConsoleUtil.h"
#include "platform/SnsLauncher.h"

ShareFacebookButton* ShareFacebookButton::make(std::string eventType, ShareType shareType, const std::string& text,
                                               const std::string& link, const std::string& image, Precondition precondition,
                                               const std::string& buttonImage) {
    auto* button = new ShareFacebookButton();
    return vantor::autoreleaseIfInit(button, button->init(std::move(eventType), shareType, text, link, image, std::move(precondition), buttonImage));
}

ShareFacebookButton* ShareFacebookButton::createWithImage(std::string eventType, const std::string& text, const std::string& link,
                                                          const std::string& imagePath, const std::string& buttonImage) {
    // The path goes through unchanged, so an empty imagePath gives the same button as
    // createWithScreenShot.
    return make(std::move(eventType), Picture, text, link, imagePath, nullptr, buttonImage);
}

ShareFacebookButton* ShareFacebookButton::createWithScreenShot(std::string eventType, const std::string& text,
                                                               const std::string& link, const std::string& buttonImage) {
    return make(std::move(eventType), Picture, text, link, "", nullptr, buttonImage);
}

ShareFacebookButton* ShareFacebookButton::createWithLink(std::string eventType, const std::string& text, const std::string& link,
                                                         const std::string& buttonImage) {
    // kNoPicture has to be passed explicitly: an empty string here would ask for a screen capture.
    return make(std::move(eventType), Link, text, link, kNoPicture, nullptr, buttonImage);
}

ShareFacebookButton* ShareFacebookButton::createWithLink(std::string eventType, const std::string& text, const std::string& link,
                                                         Precondition precondition, const std::string& buttonImage) {
    return make(std::move(eventType), Link, text, link, kNoPicture, std::move(precondition), buttonImage);
}

// With button A created before button B, B is the listener: destroying A fails the comparison and
// leaves B registered, while destroying B clears the registration and does not give it back to A.
ShareFacebookButton::~ShareFacebookButton() {
    // The plug-in is not told when its listener goes; a later callback must reach nothing.
    if (sdkbox::PluginFacebook::getListener() == static_cast<sdkbox::FacebookListener*>(this))
        sdkbox::PluginFacebook::removeListener();
}

bool ShareFacebookButton::init(std::string eventType, const ShareType& shareType, const std::string& text,
                               const std::string& link, const std::string& image, Precondition precondition,
                               const std::string& buttonImage) {
    if (!initShareButton(buttonImage, image, "ShareFacebookButton::init()")) return false;
    // Registered only after the base setup has succeeded, so a button whose init failed never
    // displaces the current listener.
    sdkbox::PluginFacebook::setListener(this);
    const ShareType type = shareType;
    // The callback runs after init has returned, so it keeps its own copies of the event type,
    // type, texts and precondition. shareImagePath is the exception: it is read from the button
    // when the callback runs.
    setOnEnterCallback([this, eventType, type, text, link, precondition] {
        setup(eventType, type, text, link, shareImagePath, precondition);
    });
    return true;
}

void ShareFacebookButton::setup(std::string eventType, const ShareType& shareType, const std::string& text,
                                const std::string& link, const std::string& image, Precondition precondition) {
    setupShareButton(eventType, shareType, text, link, image, precondition);
}

void ShareFacebookButton::openSns(int shareType, const std::string& text, const std::string& link) {
    if (shareType == Link) {
        shareFacebookWithLink(text, link);
    } else {
        shareFacebookWithImage(text, link);
    }
    // Runs straight after either launcher call. LINE and the system share sheet pass false here
    // and leave a town event alone; Facebook and Twitter pass true.
    afterNetworkCall(true);
}

void ShareFacebookButton::shareFacebookWithLink(const std::string& text, const std::string& link) {
    // The picture path goes along even for a link share; the link factories start from kNoPicture.
    SnsLauncher::openFaceBookWithLink(text, link, shareImagePath);
}

void ShareFacebookButton::shareFacebookWithImage(const std::string& text, const std::string& link) {
    SnsLauncher::openFaceBookWithImage(text, link, shareImagePath);
}

// A failed login ends here without asking for anything. After a successful one both requests go
// out in a row, read before publish, without waiting for onPermission, which only logs.
void ShareFacebookButton::onLogin(bool isLogin, const std::string&) {
    if (!isLogin) return;
    QelConsoleUtil::Log("ログインしました");
    sdkbox::PluginFacebook::requestReadPermissions({"public_profile", "user_friends"});
    sdkbox::PluginFacebook::requestPublishPermissions({"publish_actions"});
}

// The handlers from here on ignore their arguments and change no state, so a result reported by
// the plug-in does not influence the button or its afterNetworkCall.
void ShareFacebookButton::onSharedSuccess(const std::string&) { QelConsoleUtil::Log("シェア成功"); }
void ShareFacebookButton::onSharedFailed(const std::string&) { QelConsoleUtil::Log("シェア失敗"); }
void ShareFacebookButton::onSharedCancel() { QelConsoleUtil::Log("シェア中断"); }
void ShareFacebookButton::onAPI(const std::string&, const std::string&) { QelConsoleUtil::Log("onAPI"); }
void ShareFacebookButton::onPermission(bool, const std::string&) { QelConsoleUtil::Log("onPermission"); }
void ShareFacebookButton::onFetchFriends(bool, const std::string&) { QelConsoleUtil::Log("onfetch"); }
void ShareFacebookButton::onRequestInvitableFriends(const sdkbox::FacebookInvitableFriends&) { QelConsoleUtil::Log("onrequest"); }
void ShareFacebookButton::onInviteFriendsWithInviteIdsResult(bool, const std::string&) { QelConsoleUtil::Log("oninviteidresult"); }
void ShareFacebookButton::onInviteFriendsResult(bool, const std::string&) { QelConsoleUtil::Log("oninviteresult"); }
void ShareFacebookButton::onGetUserInfo(const sdkbox::FacebookUser&) { QelConsoleUtil::Log("ongetuserinfo"); }
