/*
 * Drives the static PluginFacebook interface with a listener that turns callbacks into text lines,
 * then compares those lines and the plugin's own call log with exact lists. A callback takes one
 * of two routes: fireListener runs it at once on the registered listener, while postToListener
 * leaves it in the main thread queue until drain. The listener slot, login flag, permissions and
 * call log are static and the queue is a singleton, so the fixture has to empty them between
 * tests. The tests cover the order of callbacks and requests, and how the slot behaves when
 * listeners are replaced or destroyed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "base/MainThreadQueue.h"
#include "sdkbox/PluginFacebook.h"

using sdkbox::FacebookInvitableFriends;
using sdkbox::FacebookListener;
using sdkbox::FacebookUser;
using sdkbox::PluginFacebook;

namespace {

// Writes every callback it receives as one line; on a successful login asks for the
// permissions, as the game's share button does.
class RecordingListener : public FacebookListener {
public:
    // The tag goes in front of each recorded line, so two listeners that get the same callback
    // leave different text, such as "first:onSharedSuccess(x)" and "second:onSharedSuccess(x)".
    explicit RecordingListener(std::string tag = "") : tag_(std::move(tag)) {}
    std::vector<std::string> seen;

    // Calls back into the plugin while the plugin is still delivering this callback. The line is
    // recorded before the requests go out, so anything they reported synchronously would come
    // after it in seen.
    void onLogin(bool isLogin, const std::string& msg) override {
        add("onLogin", isLogin, msg);
        if (isLogin) {
            PluginFacebook::requestReadPermissions({"public_profile", "user_friends"});
            PluginFacebook::requestPublishPermissions({"publish_actions"});
        }
    }
    void onSharedSuccess(const std::string& m) override { add("onSharedSuccess", m); }
    void onSharedFailed(const std::string& m) override { add("onSharedFailed", m); }
    void onSharedCancel() override { add("onSharedCancel"); }
    void onAPI(const std::string& key, const std::string& json) override { add("onAPI", key + "|" + json); }
    void onPermission(bool ok, const std::string& m) override { add("onPermission", ok, m); }
    void onFetchFriends(bool ok, const std::string& m) override { add("onFetchFriends", ok, m); }
    void onRequestInvitableFriends(const FacebookInvitableFriends& f) override {
        add("onRequestInvitableFriends", std::to_string(f.friends.size()) + " " + f.nextCursor);
    }
    void onInviteFriendsWithInviteIdsResult(bool ok, const std::string& m) override {
        add("onInviteFriendsWithInviteIdsResult", ok, m);
    }
    void onInviteFriendsResult(bool ok, const std::string& m) override { add("onInviteFriendsResult", ok, m); }
    void onGetUserInfo(const FacebookUser& u) override { add("onGetUserInfo", u.userId + " " + u.name); }

private:
    // A callback without arguments gives empty parentheses, as in "onSharedCancel()".
    void add(const std::string& what, const std::string& arg = "") { seen.push_back(tag_ + what + "(" + arg + ")"); }
    void add(const std::string& what, bool ok, const std::string& arg) {
        seen.push_back(tag_ + what + "(" + (ok ? "true" : "false") + ", " + arg + ")");
    }
    std::string tag_;
};

class FacebookPluginTest : public ::testing::Test {
protected:
    // Both objects outlive a single test. Without clearing the queue, a callback left over from
    // another test could run at this test's drain and add to its count.
    void SetUp() override {
        PluginFacebook::reset();
        vantor::MainThreadQueue::instance().clear();
    }
    void TearDown() override { PluginFacebook::reset(); }
};

} // namespace

TEST_F(FacebookPluginTest, EveryCallbackReachesTheCurrentListenerInOrder) {
    RecordingListener listener;
    PluginFacebook::init();
    PluginFacebook::setListener(&listener);

    FacebookInvitableFriends invitable;
    invitable.friends.push_back(FacebookUser{"7", "Aki", "", "", "", "", false});
    invitable.nextCursor = "c2";
    // The listener records just the id and the name of a user, which is why "42 Mei" is expected
    // below and the other fields can stay empty.
    const FacebookUser me{"42", "Mei", "", "", "", "", true};
    // One hook per callback of the interface, in its order.
    const std::vector<std::function<void(FacebookListener&)>> fires = {
        [](FacebookListener& l) { l.onLogin(false, "cancelled"); },
        [](FacebookListener& l) { l.onSharedSuccess("post 1"); },
        [](FacebookListener& l) { l.onSharedFailed("no network"); },
        [](FacebookListener& l) { l.onSharedCancel(); },
        [](FacebookListener& l) { l.onAPI("me", "{\"id\":\"42\"}"); },
        [](FacebookListener& l) { l.onPermission(true, "granted"); },
        [](FacebookListener& l) { l.onFetchFriends(false, "denied"); },
        [&](FacebookListener& l) { l.onRequestInvitableFriends(invitable); },
        [](FacebookListener& l) { l.onInviteFriendsWithInviteIdsResult(true, "sent"); },
        [](FacebookListener& l) { l.onInviteFriendsResult(false, "none"); },
        [&](FacebookListener& l) { l.onGetUserInfo(me); },
    };
    // The result tells whether a listener was there to receive the hook, so it has to be true for
    // all of them here.
    for (const auto& fire : fires) EXPECT_TRUE(PluginFacebook::fireListener(fire));
    // Comparing the whole vector also catches a callback that is delivered twice or forwarded to
    // the wrong method.
    EXPECT_EQ(listener.seen, (std::vector<std::string>{
                                 "onLogin(false, cancelled)",
                                 "onSharedSuccess(post 1)",
                                 "onSharedFailed(no network)",
                                 "onSharedCancel()",
                                 "onAPI(me|{\"id\":\"42\"})",
                                 "onPermission(true, granted)",
                                 "onFetchFriends(false, denied)",
                                 "onRequestInvitableFriends(1 c2)",
                                 "onInviteFriendsWithInviteIdsResult(true, sent)",
                                 "onInviteFriendsResult(false, none)",
                                 "onGetUserInfo(42 Mei)",
                             }));
    // The onLogin(false) hook went straight to the listener and left the plugin's login state
    // alone. That state changes through simulateLogin, as checked next.
    EXPECT_FALSE(PluginFacebook::isLoggedIn());

    // A reported login: the listener asks for the read permissions, then the publish one.
    EXPECT_TRUE(PluginFacebook::simulateLogin(true, "ok"));
    EXPECT_TRUE(PluginFacebook::isLoggedIn());
    // The login line is still the last one although the listener made two permission requests
    // after adding it, so those requests report nothing back synchronously.
    EXPECT_EQ(listener.seen.back(), "onLogin(true, ok)");
    using Call = PluginFacebook::Call;
    // The log holds outgoing calls with their arguments. The fired hooks, simulateLogin and the
    // state queries add no entry, and a listener is logged as the word "listener", not as an
    // address.
    EXPECT_EQ(PluginFacebook::calls(), (std::vector<Call>{
                                           {"init", {}},
                                           {"setListener", {"listener"}},
                                           {"requestReadPermissions", {"public_profile", "user_friends"}},
                                           {"requestPublishPermissions", {"publish_actions"}},
                                       }));
    // Read and publish permissions end up in one list, in the order they were asked for.
    EXPECT_EQ(PluginFacebook::getPermissionList(),
              (std::vector<std::string>{"public_profile", "user_friends", "publish_actions"}));
    EXPECT_TRUE(PluginFacebook::isInitialized());
}

TEST_F(FacebookPluginTest, OneListenerSlotLastWinsAndDeadListenersAreNeverCalled) {
    RecordingListener first("first:");
    auto second = std::make_unique<RecordingListener>("second:");
    const auto share = [](FacebookListener& l) { l.onSharedSuccess("x"); };

    EXPECT_FALSE(PluginFacebook::fireListener(share));  // no listener yet
    PluginFacebook::setListener(&first);
    PluginFacebook::setListener(second.get());
    // Setting a second listener replaces the first without any unregistering, and the next hook
    // reaches just the new one.
    EXPECT_EQ(PluginFacebook::getListener(), second.get());
    EXPECT_TRUE(PluginFacebook::fireListener(share));
    EXPECT_TRUE(first.seen.empty());
    EXPECT_EQ(second->seen, std::vector<std::string>{"second:onSharedSuccess(x)"});

    // A callback queued from another thread runs at the drain, on the listener current then.
    std::thread([&] { PluginFacebook::postToListener(share); }).join();
    // The hook was queued while second was registered. Switching before the drain shows that the
    // listener is looked up when the hook runs, not when it is posted. The join above guarantees
    // that the hook is already in the queue.
    PluginFacebook::setListener(&first);
    vantor::MainThreadQueue::instance().drain();
    EXPECT_EQ(first.seen, std::vector<std::string>{"first:onSharedSuccess(x)"});

    // The registered listener dies without unregistering: the slot empties.
    PluginFacebook::setListener(second.get());
    PluginFacebook::postToListener(share);
    // Destroyed with a hook still waiting, so the drain below would touch a dead object if the
    // queue kept the listener's pointer.
    second.reset();
    EXPECT_EQ(PluginFacebook::getListener(), nullptr);
    // Counts queue entries that ran, not listeners reached: the entry is used up although the slot
    // is empty.
    EXPECT_EQ(vantor::MainThreadQueue::instance().drain(), 1u);
    EXPECT_FALSE(PluginFacebook::fireListener(share));
    // Still the single line from the earlier drain: an emptied slot does not fall back to the
    // previous listener.
    EXPECT_EQ(first.seen.size(), 1u);

    // Destroying a listener that is not the current one leaves the slot alone.
    PluginFacebook::setListener(&first);
    { RecordingListener other; }
    EXPECT_EQ(PluginFacebook::getListener(), &first);
    PluginFacebook::setListener(nullptr);
    EXPECT_EQ(PluginFacebook::getListener(), nullptr);
    // Clearing the slot by hand is logged too, with "null" as its argument.
    EXPECT_EQ(PluginFacebook::calls().back(), (PluginFacebook::Call{"setListener", {"null"}}));

    PluginFacebook::simulateLogin(true, "ok");
    PluginFacebook::logout();
    EXPECT_FALSE(PluginFacebook::isLoggedIn());
}
