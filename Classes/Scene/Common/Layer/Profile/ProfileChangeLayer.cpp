/*
 * Shows a popup in which the player edits a profile comment and saves it to the server. Entering
 * the scene builds the frame; when its opening animation ends the stored comment is requested, and
 * that reply creates the edit box. Saving checks the text, posts it, and on success shows a
 * message whose button runs the caller's callback and closes the layer. Child nodes are looked up
 * by tag when needed and not kept as pointers, so a missing frame or edit box shows up as null. A
 * touch-blocking layer covers the popup while a request is running.
 */
#include "Scene/Common/Layer/Profile/ProfileChangeLayer.h"

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/NineSliceSprite.h"
#include "2d/Sprite.h"
#include "Common/HeaderData.h"
#include "Common/HeaderLayer.h"
#include "Common/PopupOk.h"
#include "Common/PopupParts.h"
#include <cctype>

#include "Tools/EditBoxUtil.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "Tools/Utility.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "json11.hpp"
#include "net/HostManager.h"
#include "net/HttpConnectNew.h"
#include "ui/Button.h"

namespace {

constexpr const char* kFramePicture = "init/Common/popup_620_600.png";
constexpr const char* kTitlePicture = "init/Profile/Edit/profile_title.png";
constexpr const char* kFormPicture = "init/Profile/Edit/form.png";

vantor::Layer* touchTakingLayer() {
    vantor::Layer* layer = vantor::Layer::create();
    popup_parts::swallowAllTouches(layer);
    return layer;
}

} // namespace

// onChanged may be empty; it is tested before the call. It runs after a successful save, not on
// cancel or on a tap outside.
ProfileChangeLayer* ProfileChangeLayer::create(std::function<void()> onChanged) {
    auto* layer = new ProfileChangeLayer();
    return vantor::autoreleaseIfInit(layer, layer->init(std::move(onChanged)));
}

bool ProfileChangeLayer::init(std::function<void()> onChanged) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("ProfileChangeLayer::init()");
    _on_changed = std::move(onChanged);
    _touch_listener = popup_parts::routeTouchesToLayer(this);
    return true;
}

// Frame and header are replaced on every entry, so coming back does not stack a second set. The
// edit box goes with the old frame, so unsaved text is lost and the comment is fetched again.
void ProfileChangeLayer::onEnter() {
    Layer::onEnter();
    setPopup();
    HeaderData* data = HeaderData::create();
    data->setTitle("プロフィール変更");
    data->setOnTouchReturnButton([this] { removeFromParent(); });
    removeChildByTag(TAG_HEADER);
    if (HeaderLayer* header = HeaderLayer::create(data, HeaderLayer::WOOD)) addChild(header, TAG_HEADER, TAG_HEADER);
}

// The reply lambdas hold a bare this, and the layer can be closed before a reply arrives, so its
// requests are withdrawn here.
void ProfileChangeLayer::onExit() {
    Layer::onExit();
    HttpConnectNew::removeRequestByRequestedRefPointer(this);
}

vantor::Sprite* ProfileChangeLayer::getFrame() const { return dynamic_cast<vantor::Sprite*>(getChildByTag(TAG_FRAME)); }

// Null until the comment has been received, and also when the frame is missing.
// updateCommentRequest depends on this: before the stored text is loaded there is nothing to save,
// so an early press cannot overwrite it with an empty comment.
vantor::EditBox* ProfileChangeLayer::getEditBox() const {
    vantor::Sprite* frame = getFrame();
    return frame ? dynamic_cast<vantor::EditBox*>(frame->getChildByTag(TAG_EDIT_BOX)) : nullptr;
}

void ProfileChangeLayer::setPopup() {
    removeChildByTag(TAG_SHADE);
    if (vantor::Sprite* shade = vantor::Sprite::create("init/Common/back_shadow50.png")) {
        shade->setScale(10.f);
        shade->setPosition(360, 640);
        addChild(shade, TAG_SHADE, TAG_SHADE);
    }
    removeChildByTag(TAG_FRAME);
    vantor::Sprite* frame = vantor::Sprite::create(kFramePicture);
    // Without the frame picture the setup stops here: no buttons and no comment request, just the
    // shade and the header with its return button.
    if (frame == nullptr) return;
    frame->setScale(0.f);
    frame->setPosition(360, 640);
    addChild(frame, TAG_FRAME, TAG_FRAME);

    if (vantor::Sprite* title = vantor::Sprite::create(kTitlePicture)) {
        title->setPosition(310, 540);
        frame->addChild(title, 0, TAG_TITLE);
    }
    // The number shown is the same _max_length that limits the edit box and is checked before
    // saving, so the three cannot drift apart. The label hangs by its right edge at x 570, so a
    // longer number grows to the left.
    vantor::Label* limit =
        QELFontUtil::createWithTTFBySystemFontArgument(std::to_string(_max_length) + "文字以内", "Helvetica", 27);
    limit->setHorizontalAlignment(vantor::TextHAlignment::Right);
    limit->setTextColor(vantor::Color4B::BLACK);
    limit->enableOutline(vantor::Color4B::WHITE, 2);
    limit->setAnchorPoint(vantor::Vec2(1.f, 0.5f));
    limit->setPosition(570, 195);
    frame->addChild(limit, 1, TAG_LIMIT);

    auto addButton = [frame](const char* image, float x, int z, int tag, std::function<void()> onTap) {
        vantor::Button* button = vantor::Button::create(image);
        if (button == nullptr) return;
        button->setAnchorPoint(vantor::Vec2(0.5f, 0.f));
        button->setPosition(vantor::Vec2(x, 75));
        // The sound comes before onTap because cancel removes the whole layer, this button
        // included.
        button->addTouchEventListener([onTap](vantor::Ref*, vantor::Widget::TouchEventType type) {
            if (type != vantor::Widget::TouchEventType::ENDED) return;
            popup_parts::playSound(popup_parts::kButtonSound);
            onTap();
        });
        frame->addChild(button, z, tag);
    };
    addButton("init/Common/bt_save.png", 440, 3, TAG_SAVE, [this] { updateCommentRequest(); });
    addButton("init/Common/bt_cancel.png", 180, 4, TAG_CANCEL, [this] { removeFromParent(); });

    // The request waits for the end of the growth, so the edit box created by its reply is added
    // to a frame at full size. The blocker goes up at that moment too, not during the animation.
    frame->runAction(vantor::Sequence::create(vantor::ScaleTo::create(kGrowSeconds, 1.0f),
                                              vantor::CallFunc::create([this] { getCommentRequest(); }), nullptr));
}

// A touch outside the frame closes the layer as soon as the finger goes down. Without a frame
// there is no outside, and the header's button is left as the way out. Removal may release the
// layer, so no member is used after it.
bool ProfileChangeLayer::onTouchBegan(vantor::Touch* touch, vantor::Event*) {
    vantor::Sprite* frame = getFrame();
    if (frame != nullptr && !Utility::containsPoint(frame, touch->getLocation())) removeFromParent();
    return true;
}

// --- Requests ---

void ProfileChangeLayer::getCommentRequest() {
    createModalLayer();
    const std::string url = HostManager::getInstance()->getHostName() + kGetCommentPath;
    const std::string body = "&user_master_id=" + SaveData::loadString("user_master_id");
    HttpConnectNew::sendHttpRequest(
        this, url, body, [this](const std::string& text) { getCommentCallback(text); }, true);
}

// The blocker is removed before anything can return, so a failed load still leaves cancel and the
// header usable. No edit box is made in that case, and save then does nothing. "error" counts just
// as a JSON true: json11 gives false for a missing key or for a value of another type.
void ProfileChangeLayer::getCommentCallback(std::string text) {
    removeModalLayer();
    std::string error;
    const json11::Json reply = json11::Json::parse(text, error);
    if (!error.empty() || reply["error"].bool_value()) {
        QelConsoleUtil::Log("ProfileChangeLayer: no comment to edit");
        return;
    }
    createEditBoxProfile(reply["comment"].string_value());
}

void ProfileChangeLayer::updateCommentRequest() {
    vantor::EditBox* edit = getEditBox();
    if (edit == nullptr) return;
    const std::string text = edit->getText();
    // An empty result means the text passed. Otherwise the result is the message for the player:
    // nothing is sent, and the typed text stays in the box for correction.
    const std::string message = EditBoxUtil::checkEditBox(text, kItemName, _max_length);
    if (!message.empty()) {
        if (PopupOk* popup = PopupOk::create()) {
            popup->setPopup(message, nullptr, false);
            addChild(popup, TAG_MESSAGE, TAG_MESSAGE);
        }
        return;
    }
    createModalLayer();
    const std::string url = HostManager::getInstance()->getHostName() + kUpdateCommentPath;
    const std::string body =
        "&user_master_id=" + SaveData::loadString("user_master_id") + "&comment=" + encodeFormValue(text);
    HttpConnectNew::sendHttpRequest(
        this, url, body, [this](const std::string& reply) { updateCommentCallback(reply); }, true);
}

// A reply that does not parse leaves the layer open with the typed text, so the player can press
// save again. A refusal by the server does the same but shows its message. Just a success closes
// the layer.
void ProfileChangeLayer::updateCommentCallback(std::string text) {
    removeModalLayer();
    std::string error;
    const json11::Json reply = json11::Json::parse(text, error);
    if (!error.empty()) {
        QelConsoleUtil::Log("ProfileChangeLayer: a save reply that does not parse");
        return;
    }
    PopupOk* popup = PopupOk::create();
    if (popup == nullptr) return;
    if (reply["error"].bool_value()) {
        popup->setPopup(reply["message"].string_value(), nullptr, false);
    } else {
        // The popup's own callback refers to the popup, so it holds a weak reference; a strong one
        // would let the popup keep itself alive. The order inside matters: the popup's actions are
        // stopped while it still exists, then the caller is told, and removal comes last because
        // it can release this layer and _on_changed with it.
        vantor::WeakRef<PopupOk> weak(popup);
        popup->setPopup(reply["message"].string_value(),
                        [this, weak] {
                            if (PopupOk* p = weak.get()) p->stopAllActions();
                            if (_on_changed) _on_changed();
                            removeFromParent();
                        },
                        false);
    }
    addChild(popup, TAG_MESSAGE, TAG_MESSAGE);
}

// Percent-encodes the comment byte by byte, so a "&" typed by the player cannot start a new form
// field: "a b&" becomes "a%20b%26". Letters outside ASCII are several bytes in UTF-8 and give one
// group per byte. For the byte 0xE3, c >> 4 is 14 and c & 15 is 3, which gives "%E3". The loop
// variable must be unsigned: a negative char would be invalid for isalnum and would index before
// the start of kHex.
std::string ProfileChangeLayer::encodeFormValue(const std::string& text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// --- The edit box ---

void ProfileChangeLayer::createEditBoxProfile(std::string comment) {
    vantor::Sprite* frame = getFrame();
    if (frame == nullptr) return;
    vantor::EditBox* edit = createEditBox(kFormPicture, _max_length, vantor::EditBox::InputMode::ANY);
    if (edit == nullptr) return;
    // Replaces the one-line height of 46 given by createEditBox. Centred at y 340, the 260-high
    // box covers 210 to 470, between the limit text at 195 and the title at 540.
    edit->setContentSize(vantor::Size(532, 260));
    edit->setAnchorPoint(vantor::Vec2(0.5f, 0.5f));
    edit->setPosition(310, 340);
    edit->setText(comment);
    // The old box is dropped once its successor is ready, so a failed creation leaves the existing
    // one in place. The frame then holds one box under this tag, which getEditBox relies on.
    frame->removeChildByTag(TAG_EDIT_BOX);
    frame->addChild(edit, 5, TAG_EDIT_BOX);
}

vantor::EditBox* ProfileChangeLayer::createEditBox(const std::string& background, int maxLength,
                                                   vantor::EditBox::InputMode mode) {
    auto* back = vantor::NineSliceSprite::create(background);
    auto* edit = vantor::EditBox::create(vantor::Size(532, 46), back);
    if (edit == nullptr) return nullptr;
    edit->setInputMode(mode);
    edit->setFontColor(vantor::Color3B::BLACK);
    edit->setFont("Helvetica", 30.f);
    edit->setDelegate(this);
    edit->setMaxLength(maxLength);
    return edit;
}

// --- Touch layers ---

void ProfileChangeLayer::createModalLayer() {
    removeChildByTag(TAG_MODAL);
    addChild(touchTakingLayer(), TAG_MODAL, TAG_MODAL);
}

void ProfileChangeLayer::removeModalLayer() { removeChildByTag(TAG_MODAL); }

// The condition is false for a touch inside the blocker and true otherwise, also when there is no
// blocker. The blocker is looked up at each touch and not captured, because it comes and goes with
// the requests while this layer may stay.
void ProfileChangeLayer::recreateKeyboardCloseDetectLayer(vantor::EditBox* editBox, bool swallow) {
    popup_parts::replaceKeyboardCloser(this, TAG_KEYBOARD_CLOSE, TAG_KEYBOARD_CLOSE, editBox, swallow,
                                       [this](vantor::Touch* touch) {
                                           vantor::Node* modal = getChildByTag(TAG_MODAL);
                                           return !(modal != nullptr && Utility::containsPoint(modal, touch->getLocation()));
                                       });
}

void ProfileChangeLayer::editBoxEditingDidBegin(vantor::EditBox* editBox) {
    recreateKeyboardCloseDetectLayer(editBox, true);
}
// Editing events are just logged. No copy of the text is kept, since updateCommentRequest reads it
// from the box when save is pressed.
void ProfileChangeLayer::editBoxEditingDidEnd(vantor::EditBox*) { QelConsoleUtil::Log("ProfileChangeLayer: editing ended"); }
void ProfileChangeLayer::editBoxTextChanged(vantor::EditBox*, const std::string&) {
    QelConsoleUtil::Log("ProfileChangeLayer: text changed");
}
void ProfileChangeLayer::editBoxReturn(vantor::EditBox*) { QelConsoleUtil::Log("ProfileChangeLayer: return"); }
