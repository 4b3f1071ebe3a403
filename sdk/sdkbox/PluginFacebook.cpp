/*
 * Keeps the whole plug-in state in one process-wide record that the static methods read and
 * change. Game-facing requests are logged there and change at most that state; answers come only
 * when a hook runs a callback on the registered listener. There is no locking in it.
 */
#include "sdkbox/PluginFacebook.h"

#include <algorithm>

#include "base/MainThreadQueue.h"

namespace sdkbox {

namespace {
struct State {
    bool initialized = false;
    bool loggedIn = false;
    FacebookListener* listener = nullptr;
    std::vector<std::string> permissions;
    std::vector<PluginFacebook::Call> calls;
};

State& state() {
    static State s;
    return s;
}

void record(const char* name, std::vector<std::string> args = {}) {
    state().calls.push_back(PluginFacebook::Call{name, std::move(args)});
}

// Keeps the order of first request; read and publish permissions share this one list.
void addPermissions(const std::vector<std::string>& permissions) {
    auto& list = state().permissions;
    for (const auto& p : permissions)
        if (std::find(list.begin(), list.end(), p) == list.end()) list.push_back(p);
}
} // namespace

FacebookListener::~FacebookListener() { PluginFacebook::listenerDestroyed(this); }

void PluginFacebook::init() {
    record("init");
    state().initialized = true;
}

bool PluginFacebook::isInitialized() { return state().initialized; }

void PluginFacebook::setListener(FacebookListener* listener) {
    record("setListener", {listener ? "listener" : "null"});
    state().listener = listener;
}

FacebookListener* PluginFacebook::getListener() { return state().listener; }

void PluginFacebook::removeListener() {
    record("removeListener");
    state().listener = nullptr;
}

// Leaves the login state alone; simulateLogin() is what completes the attempt.
void PluginFacebook::login() { record("login"); }

void PluginFacebook::logout() {
    record("logout");
    state().loggedIn = false;
}

bool PluginFacebook::isLoggedIn() { return state().loggedIn; }

void PluginFacebook::requestReadPermissions(const std::vector<std::string>& permissions) {
    record("requestReadPermissions", permissions);
    addPermissions(permissions);
}

void PluginFacebook::requestPublishPermissions(const std::vector<std::string>& permissions) {
    record("requestPublishPermissions", permissions);
    addPermissions(permissions);
}

std::vector<std::string> PluginFacebook::getPermissionList() { return state().permissions; }

const std::vector<PluginFacebook::Call>& PluginFacebook::calls() { return state().calls; }

bool PluginFacebook::fireListener(const std::function<void(FacebookListener&)>& fn) {
    FacebookListener* listener = state().listener;
    if (!listener || !fn) return false;
    fn(*listener);
    return true;
}

void PluginFacebook::postToListener(std::function<void(FacebookListener&)> fn) {
    // The listener is looked up when the task runs, not now. fn is moved into the task, so
    // anything it captures by reference must live until then.
    vantor::MainThreadQueue::instance().post([fn = std::move(fn)] { fireListener(fn); });
}

bool PluginFacebook::simulateLogin(bool success, const std::string& message) {
    // Set before the callback, so isLoggedIn() already agrees inside onLogin, and set even when no
    // listener is there and the result is false.
    state().loggedIn = success;
    return fireListener([&](FacebookListener& l) { l.onLogin(success, message); });
}

void PluginFacebook::reset() { state() = State(); }

void PluginFacebook::listenerDestroyed(FacebookListener* listener) {
    // Compares first, so destroying a listener that was already replaced does not clear its
    // successor.
    if (state().listener == listener) state().listener = nullptr;
}

} // namespace sdkbox
