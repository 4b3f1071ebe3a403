/*
 * Shows this device's transfer code and redeems one typed in from another device, as a chain of
 * requests in which each callback decides whether the next is sent. Entering the scene builds the
 * children and sends the issue request, whose reply only adds labels. OK starts the second chain:
 * confirmation, redeem request, storing of the new account, finish request, closing popup. Popups
 * go on the parent node, which is held weakly and tested before use, because they may outlive this
 * layer. A failed request ends its chain without changing the layer.
 */
#include "Scene/Title/Layer/ModelChange/ModelchangeLayer.h"

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "Common/PopupOk.h"
#include "Common/PopupParts.h"
#include "Common/PopupStayButtonLayer.h"
#include "Scene/Title/Layer/ModelChange/ModelChangeRequests.h"
#include "Scene/Title/TitleScene.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "Tools/Utility.h"
#include "base/Director.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "json11.hpp"
#include "net/HttpConnect.h"
#include "ui/EditBox.h"

using model_change::failed;
using model_change::playButton;
using model_change::url;

ModelchangeLayer* ModelchangeLayer::create(vantor::Node* parent) {
    auto* layer = new ModelchangeLayer();
    return vantor::autoreleaseIfInit(layer, layer->init(parent));
}

bool ModelchangeLayer::init(vantor::Node* parent) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("ModelchangeLayer::init()");
    _parent_node.reset(parent);
    // Read once and used for both the issue and the redeem request. Saving new credentials later
    // does not change this copy.
    _user_master_id = SaveData::loadString("user_master_id");
    popup_parts::swallowAllTouches(this, nullptr, [this](vantor::Touch* touch, vantor::Event*) {
        // The frame is looked up at touch time because it is only added in onEnter. With a 620 x
        // 500 frame centred on (360, 640) the inside runs from x 50 to 670 and y 390 to 890, so a
        // touch ending at (20, 640) closes the layer and one at (100, 640) does not.
        if (!Utility::containsPoint(getChildByTag(kFrameTag), touch->getLocation())) removeFromParent();
    });
    return true;
}

void ModelchangeLayer::onEnter() {
    Layer::onEnter();
    setupImage();
}

void ModelchangeLayer::setupImage() {
    // The shade is optional and simply left out when its picture can't be loaded, unlike the frame
    // below.
    if (vantor::Sprite* shade = vantor::Sprite::create("init/Common/back_shadow50.png")) {
        shade->setScale(10.f);
        shade->setPosition(360.f, 640.f);
        addChild(shade, 1);
    }
    vantor::Sprite* frame = vantor::Sprite::create("init/Common/popup_620_500.png");
    // An empty sprite of the picture's size takes its place, since the touch test in init needs a
    // node with an area under kFrameTag.
    if (!frame) {
        frame = vantor::Sprite::create();
        frame->setContentSize(vantor::Size(620, 500));
    }
    frame->setPosition(360.f, 640.f);
    addChild(frame, 2, kFrameTag);

    vantor::Label* prompt = QELFontUtil::createWithTTFBySystemFontArgument("機種変更コードを入力してください", "Helvetica", 30);
    prompt->setTextColor(vantor::Color4B::BLACK);
    prompt->setPosition(360.f, 700.f);
    addChild(prompt, 3, kPromptTag);

    vantor::EditBox* box = model_change::makeCodeBox();
    box->setPosition(vantor::Vec2(360.f, 780.f));
    addChild(box, 5, kCodeBoxTag);

    vantor::MenuItemImage* ok = vantor::MenuItemImage::create("init/Common/bt_ok.png", "init/Common/bt_ok.png",
                                                              [this](vantor::Ref* sender) { onModelChangeButton(sender); });
    ok->setTag(kOkItemTag);
    // Kept as a pointer because kOkMenuTag and kCodeTextTag are both 10: once the labels are
    // added, the tag no longer names the menu alone.
    _ok_menu = vantor::Menu::create(ok, nullptr);
    _ok_menu->setPosition(360.f, 620.f);
    addChild(_ok_menu, 3, kOkMenuTag);

    modelchangecodeCheckRequest();
}

std::string ModelchangeLayer::getTextID() {
    auto* box = dynamic_cast<vantor::EditBox*>(getChildByTag(kCodeBoxTag));
    // The cast gives null when no child has the tag or it is not an edit box; the code is then
    // empty.
    return box ? box->getText() : std::string();
}

void ModelchangeLayer::modelchangecodeCheckRequest() {
    HttpConnect::sendHttpRequest(this, url(model_change::kIssuePath), &ModelchangeLayer::modelchangecodeCallback,
                                 model_change::idBody(_user_master_id));
}

// Adds the same five labels whether or not a code was issued. The reply only decides which of them
// have text.
void ModelchangeLayer::modelchangecodeCallback(vantor::HttpClient* client, vantor::HttpResponse* response) {
    const std::string text = HttpConnect::getHttpResponse(client, response);
    if (failed(text)) return;
    std::string error;
    const json11::Json reply = json11::Json::parse(text, error);
    // The issue reply says yes with "1", while the redeem reply says it with "true", so the two
    // checks can't be shared.
    const bool issued = reply["err"].string_value() == "1";
    // The two-line explanation is centred 42 points above the one-line validity note: the
    // three lines fit only 28 apart, closer than our font's own spacing (about 39 at this
    // size), which would run the explanation's second line into the note.
    constexpr float kExplanationY = 472.f, kNoteY = 430.f;
    // Works out as 42 * 2 / 3 = 28. Centred on 472, the explanation's lines then lie at 486 and
    // 458, and the note follows at 430, another 28 down.
    constexpr float kExplanationLineHeight = (kExplanationY - kNoteY) * 2.f / 3.f;
    // Without an issued code only the "next_time" row has text; with one, that row is the empty
    // one.
    const struct {
        std::string text;
        float size;
        vantor::Color4B colour;
        float y;
        float lineHeight;  // 0: the font's own
    } labels[] = {
        {issued ? "あなたの機種変更コード" : "", 28, vantor::Color4B::BLACK, 560.f, 0},
        {issued ? reply["code"].string_value() : "", 30, vantor::Color4B::BLACK, 530.f, 0},
        {issued ? "" : reply["next_time"].string_value(), 30, vantor::Color4B::BLACK, 510.f, 0},
        {issued ? "上記コードを引継ぎ先の端末の「機種変更」で\n入力する事でデータの引継ぎが行えます。" : "", 27,
         vantor::Color4B::BLACK, kExplanationY, kExplanationLineHeight},
        {issued ? "※機種変更コードは発行日から7日間有効です。" : "", 27, vantor::Color4B::RED, kNoteY, 0},
    };
    for (const auto& l : labels) {
        vantor::Label* label = QELFontUtil::createWithTTFBySystemFontArgument(l.text, "Helvetica", l.size);
        label->setTextColor(l.colour);
        label->setHorizontalAlignment(vantor::TextHAlignment::Center);
        label->setLineHeight(l.lineHeight);
        label->setPosition(360.f, l.y);
        addChild(label, kCodeTextZ, kCodeTextTag);
    }
}

void ModelchangeLayer::onModelChangeButton(vantor::Ref*) {
    vantor::Node* parent = _parent_node.get();
    if (!parent) return;
    // The confirmation hangs on the parent and can still be open after this layer is gone. The
    // callback therefore holds a weak reference, and a late yes plays the sound but sends nothing.
    vantor::WeakRef<ModelchangeLayer> self(this);
    parent->addChild(PopupStayButtonLayer::create(
                         [self] {
                             if (ModelchangeLayer* layer = self.get()) layer->modelchangeCheckRequest();
                             playButton();
                         },
                         [] {}, model_change::kConfirmText),
                     kPopupZ);
}

// The code is read from the box at this point, after the yes, not when OK was pressed.
void ModelchangeLayer::modelchangeCheckRequest() {
    HttpConnect::sendHttpRequest(this, url(model_change::kRedeemPath), &ModelchangeLayer::modelchangeCallback,
                                 model_change::redeemBody(_user_master_id, getTextID()));
}

void ModelchangeLayer::modelchangeCallback(vantor::HttpClient* client, vantor::HttpResponse* response) {
    const std::string text = HttpConnect::getHttpResponse(client, response);
    // Returning before the controls are disabled leaves the box and OK usable, so the player can
    // try again after a failed connection.
    if (failed(text)) return;
    const model_change::RedeemReply reply = model_change::readRedeemReply(text);
    if (auto* box = dynamic_cast<vantor::EditBox*>(getChildByTag(kCodeBoxTag))) box->setEnabled(false);
    if (_ok_menu) _ok_menu->setEnabled(false);
    if (reply.accepted) {
        // Stored before the finish request goes out, so the new account is kept even if that
        // request fails.
        model_change::saveCredentials(reply);
        modelchangeFinishRequest(reply.userMasterId);
        return;
    }
    if (vantor::Node* parent = _parent_node.get()) {
        PopupOk* popup = PopupOk::create();
        popup->setPopup(reply.message, [] {}, false);
        parent->addChild(popup, kPopupZ);
    }
}

// Takes the new id as an argument because _user_master_id still holds the one from before the
// transfer.
void ModelchangeLayer::modelchangeFinishRequest(const std::string& userMasterId) {
    playButton();
    HttpConnect::sendHttpRequest(this, url(model_change::kFinishPath), &ModelchangeLayer::modelchangeFinishCallback,
                                 model_change::idBody(userMasterId));
}

void ModelchangeLayer::modelchangeFinishCallback(vantor::HttpClient* client, vantor::HttpResponse* response) {
    const std::string text = HttpConnect::getHttpResponse(client, response);
    if (failed(text)) return;
    vantor::Node* parent = _parent_node.get();
    // When the parent is gone the popup goes on this layer, so the player still gets the way to
    // the title screen.
    model_change::showFinished(parent != nullptr ? parent : this, kSuccessText, kPopupZ);
}

void ModelchangeLayer::moveTitle() { model_change::moveToTitle(); }
