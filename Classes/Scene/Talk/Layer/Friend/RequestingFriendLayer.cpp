#include "Scene/Talk/Layer/Friend/RequestingFriendLayer.h"

#include "Scene/Talk/Layer/Friend/FriendMessage.h"

bool RequestingFriendLayer::init() { return initCheckList("RequestingFriendLayer", "フレンド申請中"); }

std::vector<FriendCheckListLayer::BarButton> RequestingFriendLayer::barButtons() {
    return {{"init/Talk/bt_cancel.png", 360, [this] { onCancel(); }}};
}

void RequestingFriendLayer::onCancel() {
    const std::vector<int> ids = checkedIds();
    if (ids.empty()) {
        showMessage(kCancelNothingText);
        return;
    }
    if (!send(FriendMessage::kFollowRemove, FriendMessage::followRemove(ids))) return;
    removeFromFriendPage(ids);
    closeAndShow("");
}
