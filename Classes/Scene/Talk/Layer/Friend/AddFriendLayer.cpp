/*
 * Handles received friend requests on a check-list: denying goes straight to the shared unfollow
 * steps, while approving first waits for a location. onApprove raises isRequestingLocation and
 * registers the screen as delegate, onSuccess passes the answer to the main thread, and located
 * lowers the flag before it reads the ticks.
 */
#include "Scene/Talk/Layer/Friend/AddFriendLayer.h"

#include "Scene/Talk/Layer/Friend/FriendMessage.h"
#include "Tools/QelConsoleUtil.h"
#include "platform/GpsManager.h"

AddFriendLayer::~AddFriendLayer() { GpsManager::removeDelegate(this); }

bool AddFriendLayer::init() { return initCheckList("AddFriendLayer", "フレンド承認"); }

void AddFriendLayer::onExit() {
    // A location that comes after the screen has left must find nobody.
    isRequestingLocation = false;
    GpsManager::removeDelegate(this);
    FriendCheckListLayer::onExit();
}

std::vector<FriendCheckListLayer::BarButton> AddFriendLayer::barButtons() {
    return {{"init/Talk/bt_denial.png", 240, [this] { onDeny(); }},
            {"init/Talk/bt_approval.png", 480, [this] { onApprove(); }}};
}

void AddFriendLayer::onDeny() { unfollowChecked(kDenyNothingText, kDenyConfirmText, kDenyDoneText); }

void AddFriendLayer::onApprove() {
    isRequestingLocation = true;
    // Registered before the request, so that an answer arriving at once finds its receiver.
    GpsManager::setDelegate(this);
    GpsManager::requestLocation();
}

void AddFriendLayer::onSuccess(std::string location) {
    _main_thread.post([location](AddFriendLayer* self) { self->located(location); });
}

void AddFriendLayer::located(const std::string& location) {
    if (!isRequestingLocation) {
        QelConsoleUtil::Log("AddFriendLayer: a location with no approval waiting is ignored");
        return;
    }
    isRequestingLocation = false;
    gpsData = location;
    QelConsoleUtil::Log("gps_data=%s", gpsData.c_str());
    const std::vector<int> ids = checkedIds();
    if (ids.empty()) {
        showMessage(kApproveNothingText);
        return;
    }
    // The ids are fixed before the popup opens, so ticks changed later do not alter the request.
    const std::string idText = FriendMessage::joinIds(ids);
    confirm(kApproveConfirmText, [this, idText] {
        // When send returns false the screen stays open and no done text appears.
        if (!send(FriendMessage::kFollowRequest, FriendMessage::followRequest(gpsData, idText))) return;
        closeAndShow(kApproveDoneText);
    });
}
