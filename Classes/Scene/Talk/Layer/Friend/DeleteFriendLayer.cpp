#include "Scene/Talk/Layer/Friend/DeleteFriendLayer.h"

#include "Scene/Talk/Layer/Friend/FriendMessage.h"

bool DeleteFriendLayer::init() { return initCheckList("DeleteFriendLayer", "フレンド解除"); }

std::vector<FriendCheckListLayer::BarButton> DeleteFriendLayer::barButtons() {
    return {{"init/Talk/bt_release.png", 360, [this] { onRelease(); }}};
}

void DeleteFriendLayer::onRelease() {
    const std::vector<int> ids = checkedIds();
    if (ids.empty()) {
        showMessage(kReleaseNothingText);
        return;
    }
    confirm(kReleaseConfirmText, [this, ids] {
        if (!send(FriendMessage::kFollowRemove, FriendMessage::followRemove(ids))) return;
        removeFromFriendPage(ids);
        closeAndShow(kReleaseDoneText);
    });
}
