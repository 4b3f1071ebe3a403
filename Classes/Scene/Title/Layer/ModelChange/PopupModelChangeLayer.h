// The device transfer of the title's transfer button (added to the title at z 8): it only
// takes a code from the old device. The frame "init/Common/popup_620_400.png" (z 2, tag 2)
// holds the prompt, the code box (z 5, tag 0: 12 characters at most, numeric, this layer
// its delegate), the OK button and the close button (top right). No shade; every touch is
// swallowed, so the title does not react while it is open.
//
// OK asks PopupStayButtonLayer (on this layer, z 10, tag 1); yes redeems the code
// ("user/new_models.php") with the id stored at that moment. Accepted (see
// ModelChangeRequests.h): the new credentials are stored, "tutorialStatus" becomes 1 and
// every tutorial explanation counts as seen, then "user/finish_code.php" for the new id,
// whose reply (whatever it holds) shows "引き継ぎに成功しました。" on the title; its OK goes
// to a new title scene. Refused: the reply's "message" in a self-closing popup (z 9999999),
// the confirmation goes and the code box can be used again.
//
// While the keyboard is open a layer (z 11, tag 3) takes the next touch only to close it.
//
// Main thread only. The credentials are never logged.
#pragma once

#include <string>

#include "2d/Layer.h"
#include "base/Ref.h"
#include "ui/EditBox.h"

namespace vantor {
class HttpClient;
class HttpResponse;
class Sprite;
}

class PopupModelChangeLayer : public vantor::Layer, public vantor::EditBoxDelegate {
public:
    static constexpr int kFrameTag = 2, kFrameZ = 2;
    static constexpr int kCodeBoxTag = 0, kCodeBoxZ = 5;
    static constexpr int kConfirmTag = 1, kConfirmZ = 10;
    static constexpr int kKeyboardCloseTag = 3, kKeyboardCloseZ = 11;
    static constexpr int kNoticeZ = 9999999;
    static constexpr int kPopupZ = 1000000;
    static constexpr const char* kSuccessText = "引き継ぎに成功しました。";
    /// Node names of the buttons, for tests and scripts.
    static constexpr const char* kOkItemName = "ok";
    static constexpr const char* kCloseItemName = "close";

    /// A new autoreleased popup keeping parent (the title, not owned); null when init fails.
    static PopupModelChangeLayer* create(vantor::Node* parent);

    virtual bool init(vantor::Node* parent);
    void onEnter() override;

    void createBg();
    void createMessage();
    void createEditBox();
    void createButton();
    void deleteAction();
    void recreateKeyboardCloseDetectLayer(vantor::EditBox* editBox, bool swallow);

    std::string getTextID();
    void modelchangeCheckRequest();
    void modelchangeCallback(vantor::HttpClient* client, vantor::HttpResponse* response);
    void modelchangeFinishRequest(const std::string& userMasterId);
    void modelchangeFinishCallback(vantor::HttpClient* client, vantor::HttpResponse* response);
    void moveTitle();

    void editBoxEditingDidBegin(vantor::EditBox* editBox) override;

    vantor::Sprite* getFrame() const { return _frame; }
    vantor::EditBox* getCodeBox() const;

protected:
    PopupModelChangeLayer() = default;

private:
    void onOk();

    vantor::WeakRef<vantor::Node> _parent_node;  // the title, not owned
    vantor::Sprite* _frame = nullptr;            // a child
};
