// The player's own open friend requests (node name "RequestingFriendLayer", title
// "フレンド申請中"): a check-list (FriendCheckListLayer.h) with cancel (360, 142) on
// "RequestingFriendLayer_node". Cancel: nothing ticked -> the nothing-ticked text; else at
// once, with no confirmation, "follow_remove" [ids as numbers in display order], the users
// off the friend page and closing, with no popup after.
//
// Main thread only.
#pragma once

#include <vector>

#include "Scene/Talk/Layer/Friend/FriendCheckListLayer.h"

class RequestingFriendLayer : public FriendCheckListLayer {
public:
    static constexpr const char* kCancelNothingText =
        "申請を取り消したいユーザにチェックを\n入れてから取り消しボタンを押してください";

    class CheckBlockSprite : public CheckRow {
    public:
        VANTOR_CREATE_FUNC(CheckBlockSprite)

    protected:
        CheckBlockSprite() = default;
    };

    VANTOR_CREATE_FUNC(RequestingFriendLayer)
    bool init() override;

    /// The cancel button.
    void onCancel();
    /// Takes the row and record of this id out (nothing calls it).
    void removeBlock(int id) { removeRows({id}); }

protected:
    RequestingFriendLayer() = default;
    CheckRow* makeRow() override { return CheckBlockSprite::create(); }
    std::vector<BarButton> barButtons() override;
};
