// The first sign-up step ("name_layer", tag 101): a nickname of at most 8 characters in an
// edit box and the man or woman picture. The next button checks the nickname on the device
// (EditBoxUtil::checkEditBox, label "ニックネーム", 8) and then on the server
// ("user/check_user_data.php", older requester, body user_name (percent-encoded) and sex);
// an empty "error_message" moves on to the face step, any other is shown in an OK popup
// (z 1000000). Choosing a sex resets hair, eye and mouth to 1 in the record.
//
// Children (z, tag): 0 back, 1 step header / title bars / icons / labels, 2 man and woman
// buttons, 2 next button (103), 1 input form (105) holding the edit box (z 1, tag 104),
// 2 the sex check mark (102), 3 the keyboard-close layer (106) while editing. The hint
// "最大８文字まで" shows while the record's nickname is empty and the box is not edited.
//
// The record (RegistrationScene) is the one truth: the box writes every keystroke into it
// and the checks read it back from there. Acts on touches only at its own step.
#pragma once

#include <string>

#include "Scene/SignUp/Layer/RegistrationStepLayer.h"
#include "ui/EditBox.h"

namespace vantor {
class Label;
class Sprite;
class HttpClient;
class HttpResponse;
}

class RegistrationInputNameLayer : public RegistrationStepLayer, public vantor::EditBoxDelegate {
public:
    static constexpr int kCheckTag = 102, kNextTag = 103, kEditBoxTag = 104, kFormTag = 105, kKeyboardCloseTag = 106;
    static constexpr int kMaxLength = 8;
    static constexpr const char* kHint = "最大８文字まで";

    VANTOR_CREATE_FUNC(RegistrationInputNameLayer)
    void onEnter() override;

    void setup();
    void setupSexButton();
    void updateForm();
    void recreateKeyboardCloseDetectLayer(vantor::EditBox* box, bool swallow);
    void checkDataRequest();
    void checkDataCallback(vantor::HttpClient* client, vantor::HttpResponse* response);

    void editBoxEditingDidBegin(vantor::EditBox* box) override;
    void editBoxEditingDidEnd(vantor::EditBox* box) override;
    void editBoxTextChanged(vantor::EditBox* box, const std::string& text) override;
    void editBoxReturn(vantor::EditBox* box) override;

    // For tests and the host's scripts.
    vantor::EditBox* getEditBox() const;
    vantor::Sprite* getNextButton() const { return nextButton; }
    vantor::Sprite* getManButton() const { return manButton; }
    vantor::Sprite* getWomanButton() const { return womanButton; }
    vantor::Label* getHint() const { return hint; }

protected:
    RegistrationInputNameLayer() : RegistrationStepLayer("name_layer", "RegistrationInputNameLayer") {}

private:
    void onStepTouch(vantor::Touch* touch) override;
    void chooseSex(int sex);

    vantor::Sprite* nextButton = nullptr;
    vantor::Sprite* manButton = nullptr;
    vantor::Sprite* womanButton = nullptr;
    vantor::Label* hint = nullptr;
};
