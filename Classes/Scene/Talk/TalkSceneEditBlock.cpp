// The talk drawer's two input bars: the room bar and the area bar (see TalkScene.h).
#include "Scene/Talk/TalkScene.h"

#include <algorithm>

#include "2d/Label.h"
#include "2d/Layer.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "Scene/Common/Layer/Footer/FooterLayer.h"
#include "Scene/Home/Layer/ThreadWrite/UploadButtonLayer.h"
#include "Scene/Talk/Layer/ChatRoom/ChatRoomScrollLayer.h"
#include "Scene/Talk/Layer/Stamp/StampChoiceLayer.h"
#include "Scene/Talk/Layer/TalkPopups.h"
#include "Tools/EditBoxUtil.h"
#include "Tools/Helpers.h"
#include "Tools/KeyboardCloseLayer.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "Tools/Utility.h"
#include "base/Director.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "net/HostManager.h"
#include "net/TalkSocket.h"
#include "net/TalkSocketArea.h"
#include "platform/ImageUploaderNativeBridge.h"

namespace {

constexpr const char* kFormPicture = "init/Talk/bk_form.png";
constexpr const char* kBoxPicture = "init/Talk/form60.png";
constexpr const char* kSendPicture = "init/Talk/bt_send.png";
constexpr const char* kPlusPicture = "init/Talk/new_talk/upload_button/bt_plus.png";
constexpr const char* kStampPicture = "init/Talk/bt_stamp.png";
constexpr const char* kPictureUploadPath = "upload/upload_chat_picture.php?user_master_id=";
constexpr const char* kMovieUploadPath = "upload/upload_chat_movie.php?user_master_id=";

vantor::Sprite* formSprite() {
    vantor::Sprite* sprite = vantor::Sprite::create(kFormPicture);
    if (sprite == nullptr) sprite = vantor::Sprite::create();
    sprite->setAnchorPoint(vantor::Vec2(0.5f, 0.f));
    sprite->setPosition(vantor::Vec2(0, -40));
    return sprite;
}

FooterLayer* footerOf(vantor::Node* node) {
    return dynamic_cast<FooterLayer*>(Utility::searchNodeByName(node, "FooterLayer"));
}

ChatRoomScrollLayer* openRoomOf(vantor::Node* node) {
    return dynamic_cast<ChatRoomScrollLayer*>(Utility::searchNodeByName(node, "ChatRoomScrollLayer"));
}

} // namespace

// --- The shared base ---

void TalkScene::EditBlockNodeBase::buildBar(vantor::EditBoxDelegate* delegate) {
    _background = formSprite();
    addChild(_background, 0);
    _background_height = _background->getContentSize().height;
    // The unscaled copy: the bar's hit area and the base the panels are placed from.
    _reference_background = formSprite();
    _reference_background->setVisible(false);
    addChild(_reference_background, 0);

    _edit_box = vantor::EditBox::create(vantor::Size(435, 46), kBoxPicture);
    _edit_box->setContentSize(vantor::Size(435, static_cast<float>(_min_box_height)));
    _edit_box->setAnchorPoint(vantor::Vec2(0.5f, 0.f));
    _edit_box->setPosition(vantor::Vec2(15, -16));
    _edit_box->setInputMode(vantor::EditBox::InputMode::ANY);
    _edit_box->setFont("Helvetica", 30);
    _edit_box->setFontColor(vantor::Color3B(0, 0, 0));
    _edit_box->setMaxLength(60);
    _edit_box->setReturnType(vantor::EditBox::KeyboardReturnType::DONE);
    _edit_box->setDelegate(delegate);
    addChild(_edit_box, 200);

    const float buttonY = _background_height / 2 - 40;
    auto button = [this, buttonY](const char* picture, float x, void (EditBlockNodeBase::*handler)(), vantor::Menu** menuOut) {
        auto* item = vantor::MenuItemImage::create(picture, picture, [this, handler](vantor::Ref*) { (this->*handler)(); });
        item->setAnchorPoint(vantor::Vec2(0.5f, 0.5f));
        vantor::Menu* menu = vantor::Menu::create(item, nullptr);
        menu->setPosition(vantor::Vec2(x, buttonY));
        addChild(menu, 100);
        if (menuOut != nullptr) *menuOut = menu;
        return item;
    };
    _send_button = button(kSendPicture, 300, &EditBlockNodeBase::onSend, &_send_menu);
    _plus_button = button(kPlusPicture, -322, &EditBlockNodeBase::onPlus, nullptr);
    _stamp_button = button(kStampPicture, -246, &EditBlockNodeBase::onStamp, nullptr);
}

void TalkScene::EditBlockNodeBase::onExit() {
    // An answer that arrives after the bar has left goes nowhere.
    ImageUploaderNativeBridge::removeCallbacks(this);
    Node::onExit();
}

void TalkScene::EditBlockNodeBase::storeText(const std::string& text) {
    _text = text;
    adjuestEditBoxSize();
}

void TalkScene::EditBlockNodeBase::adjuestEditBoxSize() {
    if (_measuring_label != nullptr) {
        _measuring_label->setString(_text);
    } else {
        _measuring_label = QELFontUtil::createWithTTFBySystemFontArgument(_text, "Helvetica", 30);
        _measuring_label->setVisible(false);
        _measuring_label->setTextColor(vantor::Color4B(0, 0, 0, 255));
        _measuring_label->setPositionY(200);
        _measuring_label->setAnchorPoint(vantor::Vec2(0.5f, 1.f));
        addChild(_measuring_label, 200);
    }
    _measuring_label->setMaxLineWidth(static_cast<float>(_max_line_width));
    if (_measuring_label->getContentSize().width > _max_line_width) {
        _measuring_label->setWidth(static_cast<float>(_max_line_width));
    }
    _measured_height = static_cast<int>(_measuring_label->getContentSize().height);
    if (_measured_height == 0) _measured_height = 50;
    if (_edit_box == nullptr) return;
    const int h = std::max(std::min(_measured_height, _max_box_height), _min_box_height);
    _edit_box->setContentSize(vantor::Size(static_cast<float>(_max_line_width + 15), static_cast<float>(h)));
    const float scale = ((static_cast<float>(h) / 60.f) - 1.f) / 2.f + 1.f;
    _background->setScaleY(scale);
    placeFooterPanel(scale);
}

void TalkScene::EditBlockNodeBase::placeFooterPanel(float backgroundScale) {
    FooterLayer* footer = footerOf(this);
    if (footer == nullptr) return;
    vantor::Node* panel = footer->getFooterContents(kStampPickerTag);
    if (panel == nullptr) panel = footer->getFooterContents(kUploadPanelTag);
    if (panel == nullptr) return;
    const float r = _reference_background->getContentSize().height;
    const float b = _background_height;
    panel->setPosition(vantor::Vec2(360, r + 75 - 6 + (b * backgroundScale - b)));
}

void TalkScene::EditBlockNodeBase::resetSize() {
    _text.clear();
    _edit_box->setContentSize(vantor::Size(_edit_box->getContentSize().width, static_cast<float>(_min_box_height)));
    _background->setScaleY(1.0f);
    placeFooterPanel(1.0f);
}

void TalkScene::EditBlockNodeBase::recreateKeyboardCloseDetectLayer(vantor::EditBox* box, bool swallow) {
    keyboard_close::recreateLayer(this, box, swallow, 0, kKeyboardCloseTag, [this](const vantor::Vec2& at) {
        return !Utility::containsPoint(_reference_background, at);
    });
}

void TalkScene::EditBlockNodeBase::showPopup(const std::string& text) {
    vantor::Node* town = Utility::searchNodeByName(this, "TownScene");
    if (town == nullptr) {
        QelConsoleUtil::Log("%s", text.c_str());
        return;
    }
    talk_popups::showOk(town, text, kPopupZ);
}

void TalkScene::EditBlockNodeBase::onSend() {
    const std::string text = _edit_box != nullptr ? _edit_box->getText() : std::string();
    if (text.empty() || !canSendText()) return;
    if (EditBoxUtil::isNgwordInText(text)) {
        showPopup(kNgWordText);
        return;
    }
    if (!emitMessage(json11::Json::object{{"comment", text}})) {
        // Nothing went out: the player keeps the text to send again.
        showPopup(TalkSocket::kErrorMessage);
        return;
    }
    QelConsoleUtil::Log("入力：%s", text.c_str());
    _edit_box->setText("");
    afterTextSent();
    resetSize();
}

void TalkScene::EditBlockNodeBase::onPlus() {
    FooterLayer* footer = footerOf(this);
    if (footer == nullptr || !footer->createFlgFooterContents(kUploadPanelTag)) return;
    UploadButtonLayer* panel = UploadButtonLayer::create(_reference_background);
    if (panel == nullptr) return;
    panel->setPosition(vantor::Vec2(360, _reference_background->getContentSize().height + 75 - 6));
    footer->addChild(panel, kPanelZ, kUploadPanelTag);
    panel->setUploadPictureFunc([this] { startUpload(false); });
    panel->setUploadMovieFunc([this] { startUpload(true); });
    adjuestEditBoxSize();
}

std::string TalkScene::EditBlockNodeBase::uploadFileName(const std::string& userMasterId, int epochSeconds) {
    return userMasterId + "_" + std::to_string(epochSeconds);
}

void TalkScene::EditBlockNodeBase::startUpload(bool movie) {
    const std::string userId = SaveData::loadString("user_master_id");
    const std::string url = HostManager::getInstance()->getHostName() + (movie ? kMovieUploadPath : kPictureUploadPath) + userId;
    const std::string fileName = uploadFileName(userId, getNowTime());
    // The answer comes on a Java thread; the receiver takes it to the main thread while
    // the bar lives.
    auto answer = _main_thread.callback(movie ? &EditBlockNodeBase::uploadedMovie : &EditBlockNodeBase::uploadedPicture);
    auto failure = [](std::string) {};
    if (movie) {
        ImageUploaderNativeBridge::startMovieUploadByLibrary(answer, failure, url, fileName, kUploadMaxSide, kUploadMaxSide, this);
    } else {
        ImageUploaderNativeBridge::startImageUploadByLibrary(answer, failure, url, fileName, kUploadMaxSide, kUploadMaxSide, this);
    }
}

void TalkScene::EditBlockNodeBase::uploadedPicture(std::string text) { onUploadAnswer(text, "picture"); }
void TalkScene::EditBlockNodeBase::uploadedMovie(std::string text) { onUploadAnswer(text, "movie"); }

void TalkScene::EditBlockNodeBase::onUploadAnswer(const std::string& text, const std::string& talkType) {
    QelConsoleUtil::Log("success upload!!");
    QelConsoleUtil::Log("%s", text.c_str());
    std::string error;
    const json11::Json answer = json11::Json::parse(text, error);
    if (!error.empty() || !answer["upload_success"].is_bool() || !answer["upload_success"].bool_value()) return;
    const std::string id = answer["upload_image_reference_id"].string_value();
    emitMessage(json11::Json::object{{"talk_type", talkType}, {"comment", id}});
}

void TalkScene::EditBlockNodeBase::onStamp() {
    FooterLayer* footer = footerOf(this);
    if (footer == nullptr || !footer->createFlgFooterContents(kStampPickerTag)) return;
    StampChoiceLayer* picker = StampChoiceLayer::create(_reference_background);
    if (picker == nullptr) return;
    picker->stampChosenCallback = [this](int stampId) { onStampChosen(stampId); };
    picker->setCloseKeyBoardFunc([this] {
        if (_edit_box != nullptr) _edit_box->closeKeyboard();
    });
    picker->setPosition(vantor::Vec2(360, _reference_background->getContentSize().height + 75 - 6));
    footer->addChild(picker, kPanelZ, kStampPickerTag);
    adjuestEditBoxSize();
}

void TalkScene::EditBlockNodeBase::onStampChosen(int stampId) {
    emitMessage(json11::Json::object{{"talk_type", "stamp"}, {"comment", std::to_string(stampId)}});
}

// --- The room bar ---

bool TalkScene::EditBlockNodeChat::init() {
    if (!EditBlockNodeBase::init()) return false;
    buildBar(this);
    return true;
}

bool TalkScene::EditBlockNodeChat::canSendText() const {
    ChatRoomScrollLayer* room = openRoomOf(const_cast<EditBlockNodeChat*>(this));
    return room != nullptr && room->getTalkGroupId() >= 0;
}

bool TalkScene::EditBlockNodeChat::emitMessage(json11::Json::object fields) {
    // The room open at this moment; an answer or a stamp with no room open goes nowhere.
    ChatRoomScrollLayer* room = openRoomOf(this);
    if (room == nullptr || room->getTalkGroupId() < 0) return false;
    fields["talk_group_id"] = room->getTalkGroupId();
    return TalkSocket::emit("talk", json11::Json(fields).dump());
}

void TalkScene::EditBlockNodeChat::afterTextSent() {
    ChatRoomScrollLayer* room = openRoomOf(this);
    if (room == nullptr || room->getIsFriendMeToYou()) return;
    TalkSocket::emit("follow_request",
                     json11::Json(json11::Json::object{{"gps_data", ""},
                                                       {"user_master_id", std::to_string(room->getPairToUserMasterId())}})
                         .dump());
}

void TalkScene::EditBlockNodeChat::editBoxEditingDidBegin(vantor::EditBox* box) { recreateKeyboardCloseDetectLayer(box, false); }
void TalkScene::EditBlockNodeChat::editBoxEditingDidEnd(vantor::EditBox* box) { storeText(box->getText()); }
void TalkScene::EditBlockNodeChat::editBoxTextChanged(vantor::EditBox*, const std::string& text) { storeText(text); }
void TalkScene::EditBlockNodeChat::editBoxReturn(vantor::EditBox*) {}

// --- The area bar ---

bool TalkScene::EditBlockNodeArea::init() {
    if (!EditBlockNodeBase::init()) return false;
    buildBar(this);
    return true;
}

bool TalkScene::EditBlockNodeArea::emitMessage(json11::Json::object fields) {
    fields["town_id"] = SaveData::loadInt("town_id");
    fields["channel_no"] = SaveData::loadInt("channel_no");
    return TalkSocketArea::emit("area_chat", json11::Json(fields).dump());
}

void TalkScene::EditBlockNodeArea::editBoxEditingDidBegin(vantor::EditBox* box) { recreateKeyboardCloseDetectLayer(box, false); }
void TalkScene::EditBlockNodeArea::editBoxEditingDidEnd(vantor::EditBox* box) { storeText(box->getText()); }
void TalkScene::EditBlockNodeArea::editBoxTextChanged(vantor::EditBox*, const std::string& text) { storeText(text); }
void TalkScene::EditBlockNodeArea::editBoxReturn(vantor::EditBox*) {}
