// The location-then-request routine of a friend request: every "follow_request" that
// carries the device location is preceded by one location query, and goes out when the
// answer comes.
//
//   _follow_request = FollowRequestRoutine::create();           // a RefPtr member
//   _follow_request->request(FriendMessage::joinIds({id}));     // on the player's tap
//   ...
//   _follow_request->withdraw();                                // in onExit
//
// request() sets the pending flag, makes the routine the location listener and asks the
// platform for the location. The answer (GpsDelegate::onSuccess, on any thread) is handed
// to the main thread; there an answer with nothing pending is ignored, and otherwise the
// flag is cleared first and "follow_request" {"gps_data": answer, "user_master_id": ids}
// goes out on the room socket. So a second answer sends nothing, and with no answer the
// flag stays set until one comes. A cancelled query sends nothing.
#pragma once

#include <functional>
#include <string>

#include "base/Ref.h"
#include "platform/GpsDelegate.h"
#include "platform/MainThreadReceiver.h"

class FollowRequestRoutine : public vantor::Ref, public GpsDelegate {
public:
    static FollowRequestRoutine* create();

    /// Asks for the location, then sends the request for idText ("12" or "12_345").
    void request(const std::string& idText);
    /// Forgets the pending request and leaves the location slot.
    void withdraw();
    bool isPending() const { return _pending; }
    const std::string& getIdText() const { return _id_text; }

    /// Any thread: the location answer.
    void onSuccess(std::string location) override;
    /// Called with the payload after each request that went out (tests, screens that react).
    std::function<void(const std::string& payload)> onSent;

protected:
    FollowRequestRoutine() = default;

private:
    void answered(const std::string& location);

    MainThreadReceiver<FollowRequestRoutine> _main_thread{this};
    bool _pending = false;
    std::string _id_text;
};
