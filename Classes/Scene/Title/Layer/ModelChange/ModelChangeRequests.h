// What the two transfer layers (ModelchangeLayer, PopupModelChangeLayer) share: the button
// sound, the code box, the three requests' paths and bodies, the reading of the redeem reply and the way
// to the title screen once the transfer is finished.
//
// Every value goes into a body percent-encoded. A redeem counts as accepted only when
// "err" is "true" and the reply carries a non-empty id and password: a reply that says yes
// without them would otherwise overwrite this device's account with nothing.
#pragma once

#include <string>

namespace vantor {
class EditBox;
class EditBoxDelegate;
class Node;
}

namespace model_change {

constexpr const char* kIssuePath = "user/new_code.php";
constexpr const char* kRedeemPath = "user/new_models.php";
constexpr const char* kFinishPath = "user/finish_code.php";
constexpr const char* kConfirmText = "このユーザーデータは破棄されますが、\nよろしいですか？";
/// Shown for a refusal whose reply has no "message" of its own.
constexpr const char* kRefusedText = "機種変更コードを確認できませんでした。";
constexpr int kCodeMaxLength = 12;

struct RedeemReply {
    bool accepted = false;
    std::string userMasterId;
    std::string password;
    std::string message;  // the refusal text (never empty when refused)
};

/// The button sound of the two layers.
void playButton();
/// The box the transfer code is typed into: 400 x 80 on the entry column picture, white
/// digits (the number keyboard, "done" as its return key), at most kCodeMaxLength of them;
/// its notices go to delegate when one is given. The caller places and adds it.
vantor::EditBox* makeCodeBox(vantor::EditBoxDelegate* delegate = nullptr);
/// The server's address for path.
std::string url(const char* path);
/// True for a request that got no usable reply.
bool failed(const std::string& text);
/// "user_master_id=" + id (encoded).
std::string idBody(const std::string& userMasterId);
/// "user_master_id=" + id + "&handling_code=" + code, both encoded.
std::string redeemBody(const std::string& userMasterId, const std::string& code);
/// Reads a redeem reply body (anything that is not JSON is a refusal).
RedeemReply readRedeemReply(const std::string& text);
/// Stores an accepted account: "user_master_id", then "password" (protected).
void saveCredentials(const RedeemReply& reply);
/// The title screen in place of the running scene.
void moveToTitle();
/// The finished transfer's popup with text on parent at z, whose OK goes to the title
/// screen. The popup outlives the layer that asked for it when the player closes that
/// first: the move needs nothing of it.
void showFinished(vantor::Node* parent, const char* text, int z);

} // namespace model_change
