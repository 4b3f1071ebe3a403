#include "Scene/Talk/Layer/Friend/DeleteFriendLayer.h"

#include "Scene/Talk/Layer/Friend/FriendMessage.h"

DeleteFriendLayer::CheckBlockSprite* DeleteFriendLayer::CheckBlockSprite::create() {
    auto* row = new CheckBlockSprite();
    if (row->init()) {
        row->autorelease();
        return row;
    }
    delete row;
    return nullptr;
}

DeleteFriendLayer* DeleteFriendLayer::create() {
    auto* layer = new DeleteFriendLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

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
