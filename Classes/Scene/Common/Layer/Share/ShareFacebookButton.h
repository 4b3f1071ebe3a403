// The Facebook share button (ShareButton.h has what the four share buttons share): type
// Link shares text and link through the Java side's "openFaceBookWithLink", any other type
// shares the picture through "openFaceBookWithImage", both with the current picture path.
// A share inside the town scene clears a running town event of the button's event type.
//
// It is also the Facebook plug-in's listener: the button created last receives the plug-in's
// callbacks, and a button withdraws as the listener when it is destroyed while it is the
// current one. A login asks for the read permissions "public_profile" and "user_friends",
// then for "publish_actions"; the other callbacks only log. The button never logs in or
// shares through the plug-in itself.
#pragma once

#include <string>

#include "Scene/Common/Layer/Share/ShareButton.h"
#include "sdkbox/PluginFacebook.h"

class ShareFacebookButton : public ShareButton, public sdkbox::FacebookListener {
public:
    enum ShareType : int { Picture = 0, Link = 1 };

    /// Shares the picture file imagePath (" " for none, "" to capture the screen).
    static ShareFacebookButton* createWithImage(std::string eventType, const std::string& text, const std::string& link,
                                                const std::string& imagePath, const std::string& buttonImage);
    /// Shares a capture of the screen taken at every tap.
    static ShareFacebookButton* createWithScreenShot(std::string eventType, const std::string& text, const std::string& link,
                                                     const std::string& buttonImage);
    /// Shares the text and the link, without a picture.
    static ShareFacebookButton* createWithLink(std::string eventType, const std::string& text, const std::string& link,
                                               const std::string& buttonImage);
    static ShareFacebookButton* createWithLink(std::string eventType, const std::string& text, const std::string& link,
                                               Precondition precondition, const std::string& buttonImage);

    ~ShareFacebookButton() override;

    virtual bool init(std::string eventType, const ShareType& shareType, const std::string& text, const std::string& link,
                      const std::string& image, Precondition precondition, const std::string& buttonImage);
    void setup(std::string eventType, const ShareType& shareType, const std::string& text, const std::string& link,
               const std::string& image, Precondition precondition);
    void openSns(int shareType, const std::string& text, const std::string& link) override;
    void shareFacebookWithLink(const std::string& text, const std::string& link);
    void shareFacebookWithImage(const std::string& text, const std::string& link);

    // sdkbox::FacebookListener
    void onLogin(bool isLogin, const std::string& msg) override;
    void onSharedSuccess(const std::string& message) override;
    void onSharedFailed(const std::string& message) override;
    void onSharedCancel() override;
    void onAPI(const std::string& key, const std::string& jsonData) override;
    void onPermission(bool isLogin, const std::string& msg) override;
    void onFetchFriends(bool ok, const std::string& msg) override;
    void onRequestInvitableFriends(const sdkbox::FacebookInvitableFriends& friends) override;
    void onInviteFriendsWithInviteIdsResult(bool result, const std::string& msg) override;
    void onInviteFriendsResult(bool result, const std::string& msg) override;
    void onGetUserInfo(const sdkbox::FacebookUser& userInfo) override;

protected:
    ShareFacebookButton() = default;

private:
    static ShareFacebookButton* make(std::string eventType, ShareType shareType, const std::string& text,
                                     const std::string& link, const std::string& image, Precondition precondition,
                                     const std::string& buttonImage);
};
