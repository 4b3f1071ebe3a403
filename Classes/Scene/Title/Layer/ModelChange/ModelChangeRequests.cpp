/*
 * Builds the addresses and form bodies of the transfer requests, judges the redeem reply, and does
 * the closing steps the two layers have in common. Nothing here keeps state: a layer sends what
 * url and redeemBody return, tests the answer with failed, and passes it to readRedeemReply.
 * saveCredentials does not look at accepted itself, so its caller must have checked that first.
 */
#include "Scene/Title/Layer/ModelChange/ModelChangeRequests.h"

#include "Common/PopupOk.h"
#include "Common/PopupParts.h"
#include "Scene/Title/TitleScene.h"
#include "Tools/Helpers.h"
#include "Tools/SaveData.h"
#include "base/Director.h"
#include "json11.hpp"
#include "net/HostManager.h"
#include "net/HttpConnect.h"
#include "ui/EditBox.h"

namespace model_change {

void playButton() { popup_parts::playSound(popup_parts::kButtonSound); }

std::string url(const char* path) { return HostManager::getInstance()->getHostName() + path; }

// Compares the whole text with the two marker strings, so a refusal sent as JSON is not a failure
// here and goes on to readRedeemReply.
bool failed(const std::string& text) { return text == HttpConnect::kNotConnect || text == HttpConnect::kResponseNG; }

std::string idBody(const std::string& userMasterId) { return "user_master_id=" + URLEncode(userMasterId); }

std::string redeemBody(const std::string& userMasterId, const std::string& code) {
    return idBody(userMasterId) + "&handling_code=" + URLEncode(code);
}

RedeemReply readRedeemReply(const std::string& text) {
    std::string error;
    const json11::Json json = json11::Json::parse(text, error);
    RedeemReply reply;
    // After a parse error json is null, and a missing key or a value that is not a string reads as
    // "", so error needs no check of its own.
    reply.userMasterId = json["user_master_id"].string_value();
    reply.password = json["password"].string_value();
    reply.message = json["message"].string_value();
    // "err" has to be the string "true"; a JSON boolean true reads as "" and is refused. A reply
    // with "err" "true", id "5" and an empty password is refused too, and its id is cleared below.
    reply.accepted = json["err"].string_value() == "true" && !reply.userMasterId.empty() && !reply.password.empty();
    if (reply.accepted) {
        reply.message.clear();
    } else {
        reply.userMasterId.clear();
        reply.password.clear();
        if (reply.message.empty()) reply.message = kRefusedText;
    }
    return reply;
}

void saveCredentials(const RedeemReply& reply) {
    SaveData::saveString("user_master_id", reply.userMasterId);
    SaveData::saveString("password", reply.password);
}

void moveToTitle() { vantor::Director::getInstance()->replaceScene(TitleScene::createScene()); }

void showFinished(vantor::Node* parent, const char* text, int z) {
    PopupOk* popup = PopupOk::create();
    popup->setPopup(text, [] { moveToTitle(); }, false);
    parent->addChild(popup, z);
}

vantor::EditBox* makeCodeBox(vantor::EditBoxDelegate* delegate) {
    vantor::EditBox* box = vantor::EditBox::create(vantor::Size(400, 80), "init/Home/Friend/entry_column.png");
    box->setFontColor(vantor::Color3B::WHITE);
    box->setMaxLength(kCodeMaxLength);
    box->setInputMode(vantor::EditBox::InputMode::NUMERIC);
    box->setReturnType(vantor::EditBox::KeyboardReturnType::DONE);
    if (delegate != nullptr) box->setDelegate(delegate);
    return box;
}

} // namespace model_change
