// The received friend requests (node name "AddFriendLayer", title "フレンド承認"): a
// check-list (FriendCheckListLayer.h) of the players whose requests wait for the player,
// with deny (240, 142) and approve (480, 142) on "AddFriendLayer_node".
//
// Deny: nothing ticked -> the nothing-ticked text; else the confirmation, then
// "follow_remove" [ids as numbers], the users off the friend page, closing and
// "フレンド申請を拒否しました".
//
// Approve asks for the device location first and looks at the ticks only when it comes
// (onSuccess, any thread, handed to the main thread): nothing ticked -> the nothing-ticked
// text; else the confirmation, then "follow_request" {"gps_data", "user_master_id":
// "345_12"} (the ids in display order), closing and "フレンド申請を承認しました"; the friend
// page is left alone. A second approve while waiting asks again; the first answer runs the
// approval once and later ones are ignored. With no answer the screen waits. Leaving the
// scene (and the destructor) withdraws the screen from GpsManager, so an answer that comes
// after closing reaches nothing.
//
// Main thread only (onSuccess: any thread).
#pragma once

#include <string>
#include <vector>

#include "Scene/Talk/Layer/Friend/FriendCheckListLayer.h"
#include "platform/GpsDelegate.h"
#include "platform/MainThreadReceiver.h"

class AddFriendLayer : public FriendCheckListLayer, public GpsDelegate {
public:
    static constexpr const char* kDenyNothingText = "拒否したいユーザにチェックを入れてから\n拒否ボタンを押してください";
    static constexpr const char* kDenyConfirmText = "選択したユーザからの申請を拒否します\nよろしいですか？";
    static constexpr const char* kDenyDoneText = "フレンド申請を拒否しました";
    static constexpr const char* kApproveNothingText = "承認したいユーザにチェックを入れてから\n承認ボタンを押してください";
    static constexpr const char* kApproveConfirmText = "選択したユーザからの申請を承認します\nよろしいですか？";
    static constexpr const char* kApproveDoneText = "フレンド申請を承認しました";

    class CheckBlockSprite : public CheckRow {
    public:
        VANTOR_CREATE_FUNC(CheckBlockSprite)

    protected:
        CheckBlockSprite() = default;
    };

    VANTOR_CREATE_FUNC(AddFriendLayer)
    bool init() override;
    void onExit() override;

    /// The deny button.
    void onDeny();
    /// The approve button: asks for the location.
    void onApprove();
    /// Any thread: the location answer.
    void onSuccess(std::string location) override;
    /// Takes the rows and records of these ids out (nothing calls it).
    void removeBlock(const std::vector<int>& ids) { removeRows(ids); }

    bool isRequestingLocationNow() const { return isRequestingLocation; }
    const std::string& getGpsData() const { return gpsData; }

protected:
    AddFriendLayer() = default;
    ~AddFriendLayer() override;
    CheckRow* makeRow() override { return CheckBlockSprite::create(); }
    std::vector<BarButton> barButtons() override;

private:
    void located(const std::string& location);

    std::string gpsData;
    bool isRequestingLocation = false;
    MainThreadReceiver<AddFriendLayer> _main_thread{this};
};
