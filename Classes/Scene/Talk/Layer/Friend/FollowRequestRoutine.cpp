/*
 * Holds a friend request back until the device location arrives, then sends it with that location.
 * request() stores the ids and waits; onSuccess() hops to the main thread, where answered() sends
 * at most once per request.
 */
#include "Scene/Talk/Layer/Friend/FollowRequestRoutine.h"

#include "Scene/Talk/Layer/Friend/FriendMessage.h"
#include "Tools/QelConsoleUtil.h"
#include "platform/GpsManager.h"

FollowRequestRoutine* FollowRequestRoutine::create() {
    auto* routine = new FollowRequestRoutine();
    routine->autorelease();
    return routine;
}

void FollowRequestRoutine::request(const std::string& idText) {
    _pending = true;
    // A second call before the answer replaces the ids of the first.
    _id_text = idText;
    GpsManager::setDelegate(this);
    GpsManager::requestLocation();
}

void FollowRequestRoutine::withdraw() {
    _pending = false;
    GpsManager::removeDelegate(this);
}

void FollowRequestRoutine::onSuccess(std::string location) {
    _main_thread.post([location](FollowRequestRoutine* self) { self->answered(location); });
}

void FollowRequestRoutine::answered(const std::string& location) {
    if (!_pending) {
        QelConsoleUtil::Log("FollowRequestRoutine: a location with no request pending is ignored");
        return;
    }
    // Cleared before onSent runs, so a request() made from that callback keeps its own pending
    // flag.
    _pending = false;
    const std::string payload = FriendMessage::followRequest(location, _id_text).dump();
    FriendMessage::send(FriendMessage::kFollowRequest, FriendMessage::followRequest(location, _id_text));
    if (onSent) onSent(payload);
}
