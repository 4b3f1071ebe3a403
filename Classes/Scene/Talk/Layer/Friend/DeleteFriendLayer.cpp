/*
 * Sets up a check-list whose single button, at x 360, runs the shared unfollow steps with this
 * screen's own texts.
 */
#include "Scene/Talk/Layer/Friend/DeleteFriendLayer.h"

bool DeleteFriendLayer::init() { return initCheckList("DeleteFriendLayer", "フレンド解除"); }

std::vector<FriendCheckListLayer::BarButton> DeleteFriendLayer::barButtons() {
    return {{"init/Talk/bt_release.png", 360, [this] { onRelease(); }}};
}

void DeleteFriendLayer::onRelease() { unfollowChecked(kReleaseNothingText, kReleaseConfirmText, kReleaseDoneText); }
