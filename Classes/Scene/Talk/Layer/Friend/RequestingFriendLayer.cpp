/*
 * Gives the shared check-list its title and a single cancel button, which unfollows the ticked
 * users through the base class.
 */
#include "Scene/Talk/Layer/Friend/RequestingFriendLayer.h"


bool RequestingFriendLayer::init() { return initCheckList("RequestingFriendLayer", "フレンド申請中"); }

std::vector<FriendCheckListLayer::BarButton> RequestingFriendLayer::barButtons() {
    return {{"init/Talk/bt_cancel.png", 360, [this] { onCancel(); }}};
}

void RequestingFriendLayer::onCancel() { unfollowChecked(kCancelNothingText, "", ""); }
