// The device transfer of the main menu (opened at z 10, tag 7 with the menu's parent node,
// which it keeps as parentNode): it issues this device's transfer code as soon as it opens
// ("user/new_code.php") and shows it, and it takes a code from another device.
//
// Children: the shade (z 1), the frame "init/Common/popup_620_500.png" (z 2, tag 1), the
// prompt (z 3, tag 4), the code box (z 5, tag 15: 12 characters at most, numeric), the OK
// menu (z 3, tag 10) and, once the issue reply came, five labels at z 10, tag 10 (heading,
// code, "next_time", explanation, validity). A touch that ends outside the frame closes
// the layer; every touch is swallowed.
//
// OK asks PopupStayButtonLayer (on parentNode, z 1000000) whether to give up this device's
// data; yes redeems the code ("user/new_models.php") with the id stored when the layer was
// made. The reply disables the box and OK. Accepted (see ModelChangeRequests.h): the new
// credentials are stored, "user/finish_code.php" is sent for the new id, and its reply
// (whatever it holds) shows "引き継ぎに成功しました。\nタイトル画面に戻ります。" on parentNode,
// whose OK goes to a new title scene. Refused: the reply's "message" on parentNode; box
// and OK stay disabled until the layer is opened again.
//
// Main thread only. The credentials are never logged.
#pragma once

#include <string>

#include "2d/Layer.h"
#include "base/Ref.h"

namespace vantor {
class HttpClient;
class HttpResponse;
class Menu;
class Ref;
}

class ModelchangeLayer : public vantor::Layer {
public:
    static constexpr int kFrameTag = 1, kPromptTag = 4, kCodeBoxTag = 15, kOkMenuTag = 10, kOkItemTag = 10;
    static constexpr int kCodeTextTag = 10, kCodeTextZ = 10;
    static constexpr int kPopupZ = 1000000;
    static constexpr const char* kSuccessText = "引き継ぎに成功しました。\nタイトル画面に戻ります。";

    /// A new autoreleased screen keeping parent (not owned); null when init fails.
    static ModelchangeLayer* create(vantor::Node* parent);

    virtual bool init(vantor::Node* parent);
    void onEnter() override;

    vantor::Node* getParentNode() const { return _parent_node.get(); }

    void setupImage();
    std::string getTextID();
    void onModelChangeButton(vantor::Ref* sender);
    void modelchangecodeCheckRequest();
    void modelchangecodeCallback(vantor::HttpClient* client, vantor::HttpResponse* response);
    void modelchangeCheckRequest();
    void modelchangeCallback(vantor::HttpClient* client, vantor::HttpResponse* response);
    void modelchangeFinishRequest(const std::string& userMasterId);
    void modelchangeFinishCallback(vantor::HttpClient* client, vantor::HttpResponse* response);
    void moveTitle();

protected:
    ModelchangeLayer() = default;

private:
    vantor::WeakRef<vantor::Node> _parent_node;  // not owned
    std::string _user_master_id;
    vantor::Menu* _ok_menu = nullptr;  // a child
};
