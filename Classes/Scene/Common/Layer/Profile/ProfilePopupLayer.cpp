/*
 * Runs the popup from entry to removal: it registers for socket events, grows an empty card and
 * then loads the profile, whose reply fills both the card and the avatar. The card only reports
 * taps; the callbacks set here turn them into confirmations, socket messages or HTTP requests. A
 * server result does not patch the card: the OK of its message requests the profile again, as a
 * missing socket does at once, and that reply replaces the buttons. setup() and onExit() are a
 * pair, so what one registers the other withdraws.
 */
#include "Scene/Common/Layer/Profile/ProfilePopupLayer.h"

#include <set>

#include "2d/Sprite.h"
#include "Common/PopupNoYes.h"
#include "Common/PopupOk.h"
#include "Common/PopupParts.h"
#include "Scene/Common/Layer/Profile/ProfileChangeLayer.h"
#include "Scene/Common/Layer/Profile/ProfilePopupSprite.h"
#include "Scene/Home/Layer/Town/TownLayer.h"
#include "Scene/Home/TownScene.h"
#include "Scene/Talk/Layer/Friend/FollowRequestRoutine.h"
#include "Scene/Talk/Layer/Friend/FriendMessage.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "Tools/Utility.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "mesh2d_app/Mesh2DAppModel.h"
#include "net/HostManager.h"
#include "net/HttpConnectNew.h"
#include "net/TalkSocket.h"
#include "net/TalkSocketArea.h"
#include "platform/GpsManager.h"
#include "ui/Button.h"

using json11::Json;

ProfilePopupLayer* ProfilePopupLayer::create(int to_user_master_id) {
    auto* layer = new ProfilePopupLayer();
    return vantor::autoreleaseIfInit(layer, layer->init(to_user_master_id));
}

namespace {
// The popups that hear the room socket (between setup and leaving the scene).
std::set<const ProfilePopupLayer*>& listening() {
    // The set holds plain pointers, so a popup has to be erased before it is gone; onExit() and
    // the destructor both do it, and erasing twice does no harm.
    static std::set<const ProfilePopupLayer*> popups;
    return popups;
}
} // namespace

bool ProfilePopupLayer::isShowingBlockResults() { return !listening().empty(); }

ProfilePopupLayer::~ProfilePopupLayer() {
    listening().erase(this);
    // A popup destroyed without leaving the scene must not stay the location listener.
    if (_follow_request) _follow_request->withdraw();
    GpsManager::removeDelegate(this);
}

bool ProfilePopupLayer::init(int to_user_master_id) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("ProfilePopupLayer::init()");
    _to_user_master_id = to_user_master_id;
    _follow_request = FollowRequestRoutine::create();
    // A request dropped because the room socket went away between the tap and the
    // location answer would leave the request button disabled for good.
    vantor::WeakRef<ProfilePopupLayer> self(this);
    // The popup owns the routine and the routine owns this callback, so a strong reference would
    // form a cycle. The weak one reads as null once the popup is gone, and isRunning() also rules
    // out a popup that has left the scene. With the socket ready the callback does nothing.
    _follow_request->onSent = [self](const std::string&) {
        ProfilePopupLayer* popup = self.get();
        if (popup != nullptr && popup->isRunning() && !FriendMessage::roomSocketReady()) popup->roomSocketOrReload();
    };
    initEventListener();
    setOnEnterCallback([this] { setup(); });
    // The closing fade reaches the card, which fades its own children.
    setCascadeOpacityEnabled(true);
    return true;
}

void ProfilePopupLayer::initEventListener() {
    popup_parts::swallowAllTouches(this);
}

// Runs on each entry. Children are removed by tag before being added, so entering again builds no
// duplicates, and the registrations that onExit() withdrew are made anew.
void ProfilePopupLayer::setup() {
    TalkSocket::addDelegate(this);
    TalkSocketArea::addDelegate(this);
    listening().insert(this);

    removeChildByTag(TAG_SHADE);
    if (vantor::Sprite* shade = vantor::Sprite::create("init/Common/back_shadow50.png")) {
        shade->setScale(10.f);
        shade->setPosition(360, 640);
        addChild(shade, TAG_SHADE, TAG_SHADE);
    }
    removeChildByTag(TAG_CARD);
    if (ProfilePopupSprite* card = ProfilePopupSprite::create()) {
        card->setScale(0.f);
        card->setPosition(kCardPoint);
        addChild(card, TAG_CARD, TAG_CARD);
    }
    // The card must already be a child, because this call and the next find it by its tag; without
    // a card no callbacks are set, the growth does not start and no profile is requested.
    setPopupButtonsDelegate();
    runActionProfilePopup([this] {
        popup_parts::playSound(popup_parts::kPopupSound);
        getProfileRequest(_to_user_master_id);
    });
}

ProfilePopupSprite* ProfilePopupLayer::getCard() const {
    return dynamic_cast<ProfilePopupSprite*>(getChildByTag(TAG_CARD));
}

bool ProfilePopupLayer::isLocationPending() const { return _follow_request && _follow_request->isPending(); }

void ProfilePopupLayer::runActionProfilePopup(std::function<void()> done) {
    vantor::Node* card = getChildByTag(TAG_CARD);
    if (card == nullptr) return;
    card->runAction(vantor::Sequence::create(vantor::ScaleTo::create(kGrowSeconds, 1.0f),
                                             vantor::CallFunc::create([done] {
                                                 if (done) done();
                                             }),
                                             nullptr));
}

// --- The card's callbacks ---

void ProfilePopupLayer::setPopupButtonsDelegate() {
    ProfilePopupSprite* card = getCard();
    if (card == nullptr) return;
    card->setOnTouchClose([this] { close(); });
    card->setOnTouchNgUnregist([this](std::string message) {
        confirm(message, TAG_NG_CONFIRM, [this] { unregisterNgUserRequest(_to_user_master_id); });
    });
    card->setOnTouchNgRegist([this](std::string message) {
        confirm(message, TAG_NG_CONFIRM, [this] { registerNgUserRequest(_to_user_master_id); });
    });
    card->setOnTouchTalk([this] {
        if (!roomSocketOrReload()) return;
        FriendMessage::send(FriendMessage::kStartTalk1on1, FriendMessage::startTalk1on1(_to_user_master_id));
        close();
    });
    card->setOnTouchTalkInvalid([this](std::string message) { showMessage(message, nullptr); });
    // The old editor is removed only once a new one exists, so a failed create leaves the children
    // as they were, and there is at most one editor.
    card->setOnTouchProfileChange([this] {
        if (ProfileChangeLayer* editor = ProfileChangeLayer::create([this] { getProfileRequest(_to_user_master_id); })) {
            removeChildByTag(TAG_EDITOR);
            addChild(editor, TAG_EDITOR, TAG_EDITOR);
        }
    });
    card->setOnTouchApplication([this] {
        // The card has disabled its button; a request that cannot go out gives it back.
        if (!roomSocketOrReload()) return;
        // Nothing is emitted yet: the routine waits for the location that onSuccess() hands it.
        _follow_request->request(FriendMessage::joinIds({_to_user_master_id}));
    });
    card->setOnTouchApplicationInvalid([this](std::string message) { showMessage(message, nullptr); });
    // The socket is tested inside the Yes callback, because it may go away while the confirmation
    // is open. The button is disabled only after the message is sent; it comes back when a profile
    // reply rebuilds the buttons.
    card->setOnTouchApplicationCancel([this] {
        confirm(kApplicationCancelText, -1, [this] {
            if (!roomSocketOrReload()) return;
            FriendMessage::send(FriendMessage::kFollowRemove, FriendMessage::followRemove({_to_user_master_id}));
            if (ProfilePopupSprite* c = getCard())
                if (vantor::Button* button = c->getApplicationCancelButton()) button->setEnabled(false);
        });
    });
    card->setOnTouchFriendRemove([this] {
        confirm(kFriendRemoveText, -1, [this] {
            if (!roomSocketOrReload()) return;
            FriendMessage::send(FriendMessage::kFollowRemove, FriendMessage::followRemove({_to_user_master_id}));
            if (ProfilePopupSprite* c = getCard())
                if (vantor::Button* button = c->getFriendRemoveButton()) button->setEnabled(false);
        });
    });
}

// _closing is never set back, so a second tap during the fade starts no second removal. RemoveSelf
// takes the popup out of the scene, which brings onExit() and its withdrawals.
void ProfilePopupLayer::close() {
    if (_closing) return;
    _closing = true;
    runAction(vantor::Sequence::create(vantor::FadeOut::create(kFadeSeconds), vantor::RemoveSelf::create(true), nullptr));
}

// Callers send only on true. On false they just return: the message is up and the profile request
// is already out, and its reply replaces a button that was disabled by the tap with a new one.
bool ProfilePopupLayer::roomSocketOrReload() {
    if (FriendMessage::roomSocketReady()) return true;
    QelConsoleUtil::Log("ProfilePopupLayer: the room socket is not in; nothing sent");
    showMessage(TalkSocket::kErrorMessage, nullptr);
    getProfileRequest(_to_user_master_id);
    return false;
}

void ProfilePopupLayer::showMessage(const std::string& text, const std::function<void()>& onOk) {
    PopupOk* popup = PopupOk::create();
    if (popup == nullptr) return;
    popup->setPopup(text, onOk, false);
    addChild(popup, TAG_MESSAGE, TAG_MESSAGE);
}

// A tag other than TAG_NG_CONFIRM, such as the -1 passed for the friend actions, puts the popup at
// z 4 without a tag, so it cannot be found under TAG_MESSAGE. No runs an empty function.
void ProfilePopupLayer::confirm(const std::string& text, int tag, const std::function<void()>& onYes) {
    PopupNoYes* popup = PopupNoYes::create();
    if (popup == nullptr) return;
    popup->setPopup(text, [] {}, onYes);
    if (tag == TAG_NG_CONFIRM) {
        addChild(popup, TAG_NG_CONFIRM, TAG_NG_CONFIRM);
    } else {
        addChild(popup, TAG_MESSAGE);
    }
}

// --- The profile ---

void ProfilePopupLayer::getProfileRequest(int to_user_master_id) {
    const std::string url = HostManager::getInstance()->getHostName() + kProfilePath;
    const std::string body =
        "user_master_id=" + SaveData::loadString("user_master_id") + "&to_user_master_id=" + std::to_string(to_user_master_id);
    // The callback holds a plain this; onExit() removes the popup's requests by that same pointer,
    // so the first argument must stay this.
    HttpConnectNew::sendHttpRequest(
        this, url, body, [this](const std::string& text) { getProfileCallback(text); }, true);
}

void ProfilePopupLayer::getProfileCallback(std::string text) {
    std::string error;
    // Used as it comes: what does not parse reads as null members (part 0, no buttons).
    const Json reply = Json::parse(text, error);
    // json11 gives a null value for a missing key or a non-object, so neither lookup needs a
    // check.
    addModel(reply["avatar_data"]);
    if (ProfilePopupSprite* card = getCard()) card->setProfileData(reply["profile_popup_data"]);
}

// --- Blocks ---

void ProfilePopupLayer::registerNgUserRequest(int to_user_master_id) {
    if (!roomSocketOrReload()) return;
    FriendMessage::send(FriendMessage::kRegisterNg, FriendMessage::registerNg(to_user_master_id));
}

void ProfilePopupLayer::unregisterNgUserRequest(int to_user_master_id) {
    if (!roomSocketOrReload()) return;
    FriendMessage::send(FriendMessage::kUnregisterNg, FriendMessage::unregisterNg(to_user_master_id));
}

bool ProfilePopupLayer::readNgResult(const std::string& data, Json& out) const {
    std::string error;
    out = Json::parse(data, error);
    // Text can parse and still be no object, such as [] or 5, so both tests are needed.
    if (!error.empty() || !out.is_object()) {
        QelConsoleUtil::Log("ProfilePopupLayer: a block result that does not parse is ignored: %s", data.c_str());
        return false;
    }
    return true;
}

TownLayer* ProfilePopupLayer::answerNgResult(const std::string& data) {
    Json result;
    if (!readNgResult(data, result)) return nullptr;
    const std::string refusal = result["error_message"].string_value();
    // Only a non-empty error_message counts as a refusal; a result without that key is taken as
    // accepted.
    if (!refusal.empty()) {
        showMessage(refusal, nullptr);
        return nullptr;
    }
    showMessage(result["message"].string_value(), [this] { getProfileRequest(_to_user_master_id); });
    auto* town = dynamic_cast<TownScene*>(Utility::searchNodeByName(this, "TownScene"));
    return town != nullptr ? town->getTownLayer() : nullptr;
}

void ProfilePopupLayer::receiveRegisterNgResult(std::string data) {
    if (TownLayer* layer = answerNgResult(data)) layer->addNgUser(_to_user_master_id);
}

void ProfilePopupLayer::receiveUnregisterNgResult(std::string data) {
    if (TownLayer* layer = answerNgResult(data)) layer->deleteNgUser(_to_user_master_id);
}

// --- Friends ---

void ProfilePopupLayer::receiveFollowAction(std::string data) {
    std::string error;
    const Json action = Json::parse(data, error);
    // The parsed value is copied into the action, which runs after this method has returned. The
    // delay is an action of this popup, so removing the popup with cleanup drops the message too.
    runAction(vantor::Sequence::create(vantor::DelayTime::create(kFollowActionDelay),
                                       vantor::CallFunc::create([this, action] { handleFollowAction(action); }), nullptr));
}

void ProfilePopupLayer::handleFollowAction(const Json& action) {
    std::string message;
    // The tests are not exclusive and the last match wins: an action with both "add" and "added"
    // shows kAddedText, and "remove" outranks both.
    if (!action["add"].is_null()) message = kAddText;
    if (!action["added"].is_null()) message = kAddedText;
    if (!action["remove"].is_null()) message = kRemoveText;
    showMessage(message, [this] { getProfileRequest(_to_user_master_id); });
}

void ProfilePopupLayer::onSuccess(std::string location) {
    // The routine hands the answer to the main thread and sends only while a request waits.
    if (_follow_request) _follow_request->onSuccess(std::move(location));
}

// --- The avatar ---

void ProfilePopupLayer::addModel(Json avatar_data) {
    removeModel();
    AvatarPartList parts;
    for (const char* key : {"avatar_no_hair", "avatar_no_eye", "avatar_no_mouth", "avatar_no_head", "avatar_no_upper_body",
                            "avatar_no_lower_body"})
        parts.insert(avatar_data[key].int_value());
    const int sex = avatar_data["sex"].int_value();
    // Every profile goes into the popup's own slot -1; only the newest look may show.
    Mesh2DAppModel::ReadyCallback ready = _preview_guard.wrap([this] { addModelCallback(); });
    // A true result means the look is ready now and the callback is run here; otherwise it is left
    // to ready. addModelCallback() removes the avatar once more, so a callback that comes later
    // replaces one instead of adding a second.
    if (Mesh2DAppModel::prepare(-1, sex, parts, ready)) addModelCallback();
}

void ProfilePopupLayer::addModelCallback() {
    removeModel();
    Mesh2DAppModel* model = Mesh2DAppModel::create();
    if (model == nullptr) return;
    addChild(model, TAG_MODEL, TAG_MODEL);
    model->setup(-1, "", "forward1", _model_scale, "ProfilePopupLayer");
    model->setMotion("pause");
    model->setNowPoint(convertFromLayerToMesh2D(kModelPoint));
    model->setMatrix(_model_scale);
    _model.reset(model);
}

void ProfilePopupLayer::removeModel() {
    if (Mesh2DAppModel* model = _model.get()) model->removeFromParentAndCleanup(true);
    _model.reset();
}

vantor::Vec2 ProfilePopupLayer::convertFromLayerToMesh2D(const vantor::Vec2& p) const {
    // For (360, 520) and scale 0.8, x is 720 / 720 - 2 = -1; y is 1040 / 1280 - 1 = -0.1875, which
    // divided by 0.8 gives -0.234375, and plus 1 gives 0.765625. Only y depends on the scale,
    // which must not be zero.
    return vantor::Vec2(2.f * p.x / 720.f - 2.f, (2.f * p.y / 1280.f - 1.f) / _model_scale + 1.f);
}

// --- Leaving ---

void ProfilePopupLayer::onExit() {
    // Undoes setup() and stops what is still under way, so a late socket event, reply or location
    // finds no popup. isShowingBlockResults() turns false once the last popup is erased here.
    Layer::onExit();
    TalkSocket::deleteTalkSocket(this);
    TalkSocketArea::deleteTalkSocket(this);
    listening().erase(this);
    HttpConnectNew::removeRequestByRequestedRefPointer(this);
    if (_follow_request) _follow_request->withdraw();
    GpsManager::removeDelegate(this);
}
