/*
 * Takes a transfer code in a popup and redeems it, leading to the title screen on success and back
 * to the code box on refusal. onEnter builds the frame first and then hangs the text, box and
 * buttons on it, so they move and shrink with it. OK opens a confirmation on this layer, and its
 * yes sends the redeem request. An accepted reply stores the account and sends the finish request,
 * whose callback shows the closing popup; a refused one shows the message and frees the box again.
 */
#include "Scene/Title/Layer/ModelChange/PopupModelChangeLayer.h"

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "Common/PopupOk.h"
#include "Common/PopupParts.h"
#include "Common/PopupStayButtonLayer.h"
#include "Common/TutorialExplanationLayer.h"
#include "Common/popupChangePageLayer.h"
#include "Scene/Title/Layer/ModelChange/ModelChangeRequests.h"
#include "Scene/Title/TitleScene.h"
#include "Tools/KeyboardCloseLayer.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "base/Director.h"
#include "input/EventListener.h"
#include "net/HttpConnect.h"

using model_change::failed;
using model_change::playButton;
using model_change::url;

PopupModelChangeLayer* PopupModelChangeLayer::create(vantor::Node* parent) {
    auto* layer = new PopupModelChangeLayer();
    return vantor::autoreleaseIfInit(layer, layer->init(parent));
}

bool PopupModelChangeLayer::init(vantor::Node* parent) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("PopupModelChangeLayer::init()");
    _parent_node.reset(parent);
    // No touch callback is given, so a touch beside the frame does nothing here; the close button
    // is what calls deleteAction.
    popup_parts::swallowAllTouches(this);
    return true;
}

void PopupModelChangeLayer::onEnter() {
    Layer::onEnter();
    // Has to run first: the three calls after it read the size of _frame and add their children to
    // it.
    createBg();
    createMessage();
    createEditBox();
    createButton();
}

void PopupModelChangeLayer::createBg() {
    _frame = vantor::Sprite::create("init/Common/popup_620_400.png");
    if (!_frame) {
        _frame = vantor::Sprite::create();
        _frame->setContentSize(vantor::Size(620, 400));
    }
    _frame->setPosition(360.f, 640.f);
    addChild(_frame, kFrameZ, kFrameTag);
}

void PopupModelChangeLayer::createMessage() {
    const float w = _frame->getContentSize().width;
    vantor::Label* prompt = QELFontUtil::createWithTTFBySystemFontArgument("機種変更コードを入力して下さい", "Helvetica", 29);
    prompt->setTextColor(vantor::Color4B::BLACK);
    prompt->setHorizontalAlignment(vantor::TextHAlignment::Center);
    // Positions on the frame count from its lower left corner, not the screen's: a width of 620
    // puts the prompt at x 310.
    prompt->setPosition(w / 2, 300.f);
    _frame->addChild(prompt);
}

void PopupModelChangeLayer::createEditBox() {
    const float w = _frame->getContentSize().width;
    // Passing this as the delegate is what brings editBoxEditingDidBegin into play when the player
    // starts typing.
    vantor::EditBox* box = model_change::makeCodeBox(this);
    box->setPosition(vantor::Vec2(w / 2, 175.f));
    _frame->addChild(box, kCodeBoxZ, kCodeBoxTag);
}

void PopupModelChangeLayer::createButton() {
    const float w = _frame->getContentSize().width;
    const float h = _frame->getContentSize().height;
    vantor::Sprite* normal = vantor::Sprite::create("init/Common/bt_ok.png");
    // The same picture is loaded twice because each state needs a sprite of its own: a node can
    // have just one parent, and only the pressed one is tinted grey.
    vantor::Sprite* pressed = vantor::Sprite::create("init/Common/bt_ok.png");
    if (!normal) normal = vantor::Sprite::create();
    if (!pressed) pressed = vantor::Sprite::create();
    pressed->setColor(vantor::Color3B(180, 180, 180));
    vantor::MenuItemSprite* ok = vantor::MenuItemSprite::create(normal, pressed, [this](vantor::Ref*) { onOk(); });
    ok->setName(kOkItemName);
    vantor::Menu* okMenu = vantor::Menu::create(ok, nullptr);
    okMenu->setPosition(w / 2, 70.f);
    _frame->addChild(okMenu);

    vantor::MenuItemImage* close = vantor::MenuItemImage::create("init/Common/bt_close.png", "init/Common/bt_close.png",
                                                                 [this](vantor::Ref*) { deleteAction(); });
    close->setName(kCloseItemName);
    vantor::Menu* closeMenu = vantor::Menu::create(close, nullptr);
    // On a 620 x 400 frame this is (600, 380), with the button centred just inside the upper right
    // corner.
    closeMenu->setPosition(w - 20.f, h - 20.f);
    _frame->addChild(closeMenu, 1);
}

void PopupModelChangeLayer::onOk() {
    playButton();
    // The callback reaches the layer through a weak reference, so a yes that arrives after the
    // layer is gone only plays the sound.
    vantor::WeakRef<PopupModelChangeLayer> self(this);
    addChild(PopupStayButtonLayer::create(
                 [self] {
                     playButton();
                     if (PopupModelChangeLayer* layer = self.get()) layer->modelchangeCheckRequest();
                 },
                 [] { playButton(); }, model_change::kConfirmText),
             kConfirmZ, kConfirmTag);
}

// Gives null before createBg has run or when the tagged child is not an edit box, so callers have
// to test the result.
vantor::EditBox* PopupModelChangeLayer::getCodeBox() const {
    return _frame ? dynamic_cast<vantor::EditBox*>(_frame->getChildByTag(kCodeBoxTag)) : nullptr;
}

std::string PopupModelChangeLayer::getTextID() {
    vantor::EditBox* box = getCodeBox();
    return box ? box->getText() : std::string();
}

void PopupModelChangeLayer::modelchangeCheckRequest() {
    // The stored id is read at the moment of sending, before an accepted reply can replace it; the
    // code is likewise whatever the box holds now.
    HttpConnect::sendHttpRequest(this, url(model_change::kRedeemPath), &PopupModelChangeLayer::modelchangeCallback,
                                 model_change::redeemBody(SaveData::loadString("user_master_id"), getTextID()));
}

void PopupModelChangeLayer::modelchangeCallback(vantor::HttpClient* client, vantor::HttpResponse* response) {
    const std::string text = HttpConnect::getHttpResponse(client, response);
    // After a failed request nothing is changed: the box stays enabled and the confirmation is not
    // removed from here.
    if (failed(text)) return;
    const model_change::RedeemReply reply = model_change::readRedeemReply(text);
    vantor::EditBox* box = getCodeBox();
    // Locks the box for both outcomes. Only the refusal path below unlocks it; after an accepted
    // code it stays locked while the finish request runs.
    if (box) box->setEnabled(false);
    if (reply.accepted) {
        // The account and the tutorial marks are written before the finish request is sent, so
        // they stay in place whatever becomes of that request.
        model_change::saveCredentials(reply);
        SaveData::saveInt("tutorialStatus", 1);
        TutorialExplanationLayer::setTutorialExplanationAllClear();
        modelchangeFinishRequest(reply.userMasterId);
        return;
    }
    addChild(popupChangePageLayer::create(reply.message, "SubMenu", popupChangePageLayer::SIZE_620_300), kNoticeZ);
    // Takes away the confirmation that onOk added under this tag, so that with the box enabled
    // again the player can correct the code and press OK once more.
    removeChildByTag(kConfirmTag);
    if (box) box->setEnabled(true);
}

// The id comes from the accepted reply, so the server is told about the new account, not the one
// this device had before.
void PopupModelChangeLayer::modelchangeFinishRequest(const std::string& userMasterId) {
    playButton();
    HttpConnect::sendHttpRequest(this, url(model_change::kFinishPath), &PopupModelChangeLayer::modelchangeFinishCallback,
                                 model_change::idBody(userMasterId));
}

void PopupModelChangeLayer::modelchangeFinishCallback(vantor::HttpClient* client, vantor::HttpResponse* response) {
    const std::string text = HttpConnect::getHttpResponse(client, response);
    if (failed(text)) return;
    vantor::Node* parent = _parent_node.get();
    // Falls back to this layer when the parent no longer exists, so the popup always has a node to
    // hang on.
    model_change::showFinished(parent != nullptr ? parent : this, kSuccessText, kPopupZ);
}

void PopupModelChangeLayer::moveTitle() { model_change::moveToTitle(); }

// Shrinks the frame, which carries the text, box and buttons with it, and then removes the whole
// layer.
void PopupModelChangeLayer::deleteAction() {
    for (vantor::Node* child : getChildren()) {
        if (child->getTag() == kFrameTag) child->runAction(vantor::ScaleTo::create(0.1f, 0.f));
    }
    // The frame needs 0.1 seconds to shrink and the layer waits 0.2, so the animation can finish
    // before its node is removed.
    runAction(vantor::Sequence::create(vantor::DelayTime::create(0.2f), vantor::RemoveSelf::create(true), nullptr));
}

void PopupModelChangeLayer::editBoxEditingDidBegin(vantor::EditBox* editBox) {
    // Passes true for swallow, and the edit box itself, so the helper knows which box the keyboard
    // belongs to.
    recreateKeyboardCloseDetectLayer(editBox, true);
}

void PopupModelChangeLayer::recreateKeyboardCloseDetectLayer(vantor::EditBox* editBox, bool swallow) {
    keyboard_close::recreateLayer(this, editBox, swallow, kKeyboardCloseZ, kKeyboardCloseTag);
}
