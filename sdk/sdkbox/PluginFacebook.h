// Stand-in for the social plug-in the game talks to for Facebook: start-up, one
// listener, login state and permission requests. Nothing leaves the process; every
// call is recorded, and tests answer as the plug-in would by firing listener callbacks.
//
// The plug-in has one listener slot: setListener() replaces it (null clears it). A
// listener that is destroyed while registered withdraws itself, so no callback can
// reach a dead listener. Callbacks run on the main thread: the test hooks call them
// on the calling thread, and postToListener() hands them over through the engine's
// main-thread queue.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace sdkbox {

/// A user as the plug-in reports it.
struct FacebookUser {
    std::string userId;
    std::string name;
    std::string firstName;
    std::string lastName;
    std::string email;
    std::string pictureUrl;
    bool isInstalled = false;
};

/// The friends that can be invited, as the plug-in reports them.
struct FacebookInvitableFriends {
    std::vector<FacebookUser> friends;
    std::string nextCursor;
    std::string previousCursor;
};

/// The plug-in's listener. The callbacks, in this order.
class FacebookListener {
public:
    virtual ~FacebookListener();
    virtual void onLogin(bool isLogin, const std::string& msg) = 0;
    virtual void onSharedSuccess(const std::string& message) = 0;
    virtual void onSharedFailed(const std::string& message) = 0;
    virtual void onSharedCancel() = 0;
    virtual void onAPI(const std::string& key, const std::string& jsonData) = 0;
    virtual void onPermission(bool isLogin, const std::string& msg) = 0;
    virtual void onFetchFriends(bool ok, const std::string& msg) = 0;
    virtual void onRequestInvitableFriends(const FacebookInvitableFriends& friends) = 0;
    virtual void onInviteFriendsWithInviteIdsResult(bool result, const std::string& msg) = 0;
    virtual void onInviteFriendsResult(bool result, const std::string& msg) = 0;
    virtual void onGetUserInfo(const FacebookUser& userInfo) = 0;
};

class PluginFacebook {
public:
    /// One recorded call: its name and its arguments as texts.
    struct Call {
        std::string name;
        std::vector<std::string> args;
        bool operator==(const Call& o) const { return name == o.name && args == o.args; }
    };

    static void init();
    static bool isInitialized();
    /// Sets the one listener (the last call wins; null clears it).
    static void setListener(FacebookListener* listener);
    static FacebookListener* getListener();
    static void removeListener();

    static void login();
    static void logout();
    static bool isLoggedIn();
    static void requestReadPermissions(const std::vector<std::string>& permissions);
    static void requestPublishPermissions(const std::vector<std::string>& permissions);
    /// The permissions asked for so far, in order, without repeats.
    static std::vector<std::string> getPermissionList();

    // Test hooks.
    /// Every call since the last reset, in order.
    static const std::vector<Call>& calls();
    /// Calls fn with the current listener on this thread. False when there is none.
    static bool fireListener(const std::function<void(FacebookListener&)>& fn);
    /// Queues fn for the main thread; it reaches whichever listener is current then.
    static void postToListener(std::function<void(FacebookListener&)> fn);
    /// Completes a login as the plug-in would: sets the login state and fires onLogin.
    static bool simulateLogin(bool success, const std::string& message);
    /// Back to the start: not initialised, no listener, logged out, nothing recorded.
    static void reset();

private:
    friend class FacebookListener;
    static void listenerDestroyed(FacebookListener* listener);
};

} // namespace sdkbox
