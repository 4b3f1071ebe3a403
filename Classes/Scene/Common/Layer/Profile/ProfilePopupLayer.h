// The profile popup of one player: the player's Mesh2D avatar in front of the profile card
// (ProfilePopupSprite) with the buttons the server allows this viewer. The main menu opens
// it for the player's own profile (z 9, tag 6 on the menu); every action works for any
// target, since the server picks the buttons.
//
// Children (z / tag): 0/0 shade, 1/1 card at (360, 660), 2/2 avatar (standing at design
// (360, 520)), 3/3 block and unblock confirmations, 4/4 message popups, 4/- request-cancel
// and friend-remove confirmations, 5/5 the comment editor (ProfileChangeLayer).
//
// On entering: registers with both sockets, builds the shade and the card, grows the card
// in 0.1 s, plays "init/SE/popup.mp3" and asks "user/get_profile.php?a=a" (resent on
// failure); each reply rebuilds the avatar and refills the card. Card actions:
//   close, talk         fade out in 0.15 s and leave (talk first emits "start_talk_1on1")
//   block / unblock     confirmation, then "register_ng" / "unregister_ng"; a successful
//                       result updates the town's block list at once and OK reloads
//   request             the location query, then "follow_request" (FollowRequestRoutine)
//   cancel / remove     confirmation, then "follow_remove" [id]; the card's button disables
//   comment             the editor; a saved comment reloads the profile
// "follow_action" shows what happened 0.1 s later; OK reloads. An action that would emit
// while the room socket is not in shows the socket error and reloads, so no button is left
// disabled. A block result that does not parse is logged and changes nothing.
//
// Leaving the scene withdraws it from both sockets, its requests and the location query;
// a location answer after that (or after its destruction) reaches nothing.
//
// Main thread only; the location answer comes on a Java thread and is handed over.
#pragma once

#include <string>

#include "2d/Layer.h"
#include "base/Ref.h"
#include "json11.hpp"
#include "mesh2d_app/AvatarPreviewGuard.h"
#include "net/TalkSocketDelegate.h"
#include "platform/GpsDelegate.h"

class FollowRequestRoutine;
class Mesh2DAppModel;
class ProfilePopupSprite;
class TownLayer;

class ProfilePopupLayer : public vantor::Layer, public TalkSocketDelegate, public GpsDelegate {
public:
    enum Tag : int { TAG_SHADE = 0, TAG_CARD = 1, TAG_MODEL = 2, TAG_NG_CONFIRM = 3, TAG_MESSAGE = 4, TAG_EDITOR = 5 };
    static constexpr const char* kProfilePath = "user/get_profile.php?a=a";
    static constexpr const char* kApplicationCancelText = "申請をキャンセルします\nよろしいですか？";
    static constexpr const char* kFriendRemoveText = "フレンドを解除します\nよろしいですか？";
    static constexpr const char* kAddText = "フレンド申請しました";
    static constexpr const char* kAddedText = "フレンド申請が承認されました";
    static constexpr const char* kRemoveText = "フレンドを解除しました";
    static constexpr float kGrowSeconds = 0.1f;
    static constexpr float kFadeSeconds = 0.15f;
    static constexpr float kFollowActionDelay = 0.1f;
    static constexpr float kModelScale = 0.8f;
    const vantor::Vec2 kModelPoint{360.f, 520.f};
    const vantor::Vec2 kCardPoint{360.f, 660.f};

    /// A new autoreleased popup of the user to_user_master_id; null when init fails.
    static ProfilePopupLayer* create(int to_user_master_id);
    ~ProfilePopupLayer() override;

    virtual bool init(int to_user_master_id);
    /// Any thread: the location answer, handed to the pending friend request.
    void onSuccess(std::string location) override;
    void receiveRegisterNgResult(std::string data) override;
    void receiveUnregisterNgResult(std::string data) override;
    void receiveFollowAction(std::string data) override;
    void onExit() override;

    void initEventListener();
    void setup();
    void setPopupButtonsDelegate();
    void runActionProfilePopup(std::function<void()> done);
    void getProfileRequest(int to_user_master_id);
    void getProfileCallback(std::string text);
    void registerNgUserRequest(int to_user_master_id);
    void unregisterNgUserRequest(int to_user_master_id);
    void addModel(json11::Json avatar_data);
    void addModelCallback();
    void removeModel();
    /// Design point to Mesh2D view units at the avatar scale: (360, 520) -> (-1, 0.765625).
    vantor::Vec2 convertFromLayerToMesh2D(const vantor::Vec2& point) const;

    /// True while a profile popup hears the room socket's block results: it shows them
    /// itself, so the chat drawer does not show a second popup for the same result.
    static bool isShowingBlockResults();

    int getToUserMasterId() const { return _to_user_master_id; }
    bool isLocationPending() const;
    ProfilePopupSprite* getCard() const;
    Mesh2DAppModel* getModel() const { return _model.get(); }

protected:
    ProfilePopupLayer() = default;

private:
    /// Fades the popup out and removes it (once).
    void close();
    /// False (after the socket error and a reload) when the room socket is not in.
    bool roomSocketOrReload();
    void showMessage(const std::string& text, const std::function<void()>& onOk);
    void confirm(const std::string& text, int tag, const std::function<void()>& onYes);
    /// A block result as parsed; false (logged) when it does not parse.
    bool readNgResult(const std::string& data, json11::Json& out) const;
    /// Answers a block or unblock result: a refusal shows its text; an accepted one shows
    /// the message (its OK reloads the profile) and gives the town's layer whose blocked
    /// users follow the change (null without a town, or when nothing changed).
    TownLayer* answerNgResult(const std::string& data);
    void handleFollowAction(const json11::Json& action);

    int _to_user_master_id = 0;
    vantor::WeakRef<Mesh2DAppModel> _model;
    float _model_scale = kModelScale;
    vantor::RefPtr<FollowRequestRoutine> _follow_request;
    AvatarPreviewGuard _preview_guard{this};
    bool _closing = false;
};
