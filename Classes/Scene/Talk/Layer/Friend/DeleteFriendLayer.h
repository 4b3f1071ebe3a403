// The player's friends to dissolve (node name "DeleteFriendLayer", title "フレンド解除"): a
// check-list (FriendCheckListLayer.h) with release (360, 142) on "DeleteFriendLayer_node".
// Release: nothing ticked -> the nothing-ticked text; else the confirmation, then
// "follow_remove" [ids as numbers in display order], the users off the friend page,
// closing and "フレンドを解除しました".
//
// Main thread only.
#pragma once

#include <vector>

#include "Scene/Talk/Layer/Friend/FriendCheckListLayer.h"

class DeleteFriendLayer : public FriendCheckListLayer {
public:
    static constexpr const char* kReleaseNothingText =
        "フレンドを解除したいユーザにチェックを\n入れてから解除ボタンを押してください";
    static constexpr const char* kReleaseConfirmText = "選択したフレンドを解除します\nよろしいですか？";
    static constexpr const char* kReleaseDoneText = "フレンドを解除しました";

    class CheckBlockSprite : public CheckRow {
    public:
        VANTOR_CREATE_FUNC(CheckBlockSprite)

    protected:
        CheckBlockSprite() = default;
    };

    VANTOR_CREATE_FUNC(DeleteFriendLayer)
    bool init() override;

    /// The release button.
    void onRelease();
    /// Takes the rows and records of these ids out (nothing calls it).
    void removeBlock(const std::vector<int>& ids) { removeRows(ids); }

protected:
    DeleteFriendLayer() = default;
    CheckRow* makeRow() override { return CheckBlockSprite::create(); }
    std::vector<BarButton> barButtons() override;
};
