/*
 * Runs the block list as a loop of requests and rebuilds. onEnter asks for the list, and
 * getNgUserListCallback turns the reply into records, a fresh NgUserScrollLayer, the tabs and, the
 * first time, the title bar. The search box sends new requests that end in the same callback,
 * while the tabs only re-sort the records already held. A tap on a row's release button leads
 * through a PopupNoYes to unregistNgUserRequest, whose successful reply ends in a new list
 * request. _list_shown, set by each parsed list reply, decides whether a tap on the shade may
 * close the screen.
 */
#include "Scene/Common/Layer/NgUserList/NgUserListLayer.h"

#include <vector>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Common/HeaderData.h"
#include "Common/HeaderLayer.h"
#include "Common/PopupNoYes.h"
#include "Common/PopupOk.h"
#include "Scene/Common/Layer/NgUserList/NgUserCellData.h"
#include "Scene/Common/Layer/NgUserList/NgUserScrollLayer.h"
#include "Tools/Helpers.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "Tools/Utility.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "json11.hpp"
#include "net/HostManager.h"
#include "net/HttpConnectNew.h"

using json11::Json;

namespace {

constexpr const char* kTitle = "ブロック設定";
constexpr const char* kPlaceholder = "名前検索";
constexpr const char* kUnblockQuestion = "ブロックを解除しますか？";

// Numbers are not converted: the JSON text "12" gives 12, but the JSON number 12, like null or a
// missing key, gives an empty text.
std::string textOf(const Json& value) { return value.is_string() ? value.string_value() : std::string(); }

} // namespace

NgUserListLayer* NgUserListLayer::create() {
    auto* layer = new NgUserListLayer();
    return vantor::autoreleaseIfInit(layer, layer->init());
}

bool NgUserListLayer::init() {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("NgUserListLayer::init()");
    return true;
}

void NgUserListLayer::onEnter() {
    Layer::onEnter();
    initEventListener();
    // The empty search word is also what onEndSearch and a finished unblock send.
    getNgUserListRequest("");
    createBackShadow();
}

void NgUserListLayer::onExit() {
    Layer::onExit();
    // The reply callbacks capture this, so open requests are withdrawn as the layer leaves;
    // otherwise a late reply could reach a destroyed screen.
    HttpConnectNew::removeRequestByRequestedRefPointer(this);
}

void NgUserListLayer::createBackShadow() {
    if (_back_shadow != nullptr) return;
    _back_shadow = vantor::Sprite::create("init/Common/blur_back.png");
    if (_back_shadow == nullptr) return;
    _back_shadow->setAnchorPoint(vantor::Vec2(0.5f, 0));
    _back_shadow->setPosition(vantor::Vec2(360, 0));
    addChild(_back_shadow, 0, TAG_BACK_SHADOW);
}

void NgUserListLayer::initEventListener() {
    if (_touch_listener != nullptr) return;
    _touch_listener = vantor::EventListenerTouchOneByOne::create();
    _touch_listener->setSwallowTouches(true);
    _touch_listener->onTouchBegan = [this](vantor::Touch* touch, vantor::Event*) { return onTouchBeganScreen(touch); };
    vantor::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_touch_listener, this);
}

bool NgUserListLayer::onTouchBeganScreen(vantor::Touch* touch) {
    const vantor::Vec2 at = touch->getLocation();
    // The tabs react when the finger goes down, not when it lifts. They are looked up by tag on
    // each touch because updateTabImage replaces the sprites, and before the first parsed reply
    // there are none.
    if (vantor::Node* tab = getChildByTag(TAG_TAB_NEW); tab != nullptr && Utility::containsPoint(tab, at)) {
        sortByTabTag(TAG_TAB_NEW);
    } else if (vantor::Node* old = getChildByTag(TAG_TAB_OLD); old != nullptr && Utility::containsPoint(old, at)) {
        sortByTabTag(TAG_TAB_OLD);
    } else if (!_list_shown && Utility::containsPoint(_back_shadow, at)) {
        // Reached only while no list is shown; with a list up, the title bar's return button is
        // the way out.
        removeDisplay();
    } else {
        QelConsoleUtil::Log("touch NgUserListLayer!");
    }
    return true;
}

void NgUserListLayer::getNgUserListRequest(std::string search_word) {
    const std::string url = HostManager::getInstance()->getHostName() + "ng_user/get_ng_user_list.php?";
    // The search word is free text, so it is encoded; a raw & in it would end the field and start
    // another.
    const std::string body =
        "search_word=" + URLEncode(search_word) + "&user_master_id=" + SaveData::loadString("user_master_id");
    HttpConnectNew::sendHttpRequest(this, url, body, [this](const std::string& reply) { getNgUserListCallback(reply); },
                                    true);
}

void NgUserListLayer::addErrorPanel(const std::string& text) {
    vantor::Sprite* panel = vantor::Sprite::create("init/Common/popup_620_300.png");
    if (panel == nullptr) return;
    panel->setPosition(vantor::Vec2(360, 640));
    // The panel starts at scale 0 and grows to full size in 0.1 s; the sound follows in sequence,
    // once the growth is done.
    panel->setScale(0.f);
    vantor::Label* label = QELFontUtil::createWithTTFBySystemFontArgument(text, "Helvetica", 30);
    label->setTextColor(vantor::Color4B::BLACK);
    label->enableOutline(vantor::Color4B::WHITE, 2);
    label->setHorizontalAlignment(vantor::TextHAlignment::Center);
    const vantor::Size size = panel->getContentSize();
    label->setPosition(vantor::Vec2(size.width / 2, size.height / 2));
    panel->addChild(label, 1, 1);
    addChild(panel, 1);
    panel->runAction(vantor::Sequence::create(vantor::ScaleTo::create(0.1f, 1.f), vantor::CallFunc::create([] {
        vantor::AudioEngine::instance().playEffect("init/SE/popup.mp3", false, 1.0f, 0.0f, 1.0f);
    })));
}

void NgUserListLayer::getNgUserListCallback(std::string reply) {
    // An empty or unparsable reply leaves the rows, the tabs and _list_shown as they were.
    if (reply.empty()) return;
    std::string err;
    const Json json = Json::parse(reply, err);
    if (!err.empty()) return;
    removeChildByTag(1);
    _list_shown = true;
    const std::string error_message = textOf(json["error_message"]);
    if (!error_message.empty()) {
        // The rest of the method still runs after an error: the rows are replaced, and the title
        // bar with its return button is made if it is missing.
        _list_shown = false;
        addErrorPanel(error_message);
    }

    std::vector<NgUserCellData*> records;
    const Json& list = json["ng_user_list"];
    const int count = countJsonData(list);
    for (int i = 0; i < count; ++i) {
        // The entries are looked up by text keys counting from 0, so the list is read as a JSON
        // object, not an array. A missing entry reads as null and yields a record with four empty
        // texts.
        const Json& entry = list[toString(i)];
        NgUserCellData* record = NgUserCellData::create();
        record->setNgUserId(textOf(entry["ng_user_id"]));
        record->setNgUserName(textOf(entry["ng_user_name"]));
        record->setLastUpdateDate(textOf(entry["last_update_date"]));
        record->setToUserMasterId(textOf(entry["to_user_master_id"]));
        records.push_back(record);
    }
    // The old list goes first so that a single child carries TAG_LIST, the one sortByTabTag looks
    // up. Its records are its children and go with it, so a record pointer must not be kept across
    // replies.
    removeChildByTag(TAG_LIST);
    if (NgUserScrollLayer* rows = NgUserScrollLayer::create(
            records, [this](NgUserCellData* data, bool on_release) { onTouchNgUserCellSprite(data, on_release); })) {
        addChild(rows, TAG_LIST, TAG_LIST);
    }
    // A new NgUserScrollLayer sorts newest first when it enters, so the tabs return to that state
    // even if the oldest-first tab was lit before the reply.
    updateTabImage(TAG_TAB_NEW);

    // Later replies keep the existing bar, and with it the search box the player may still be
    // typing in.
    if (getChildByTag(TAG_HEADER) == nullptr) {
        HeaderData* data = HeaderData::create();
        data->setTitle(kTitle);
        data->setSearchPlaceholderText(kPlaceholder);
        data->setOnTouchReturnButton([this] {
            HttpConnectNew::removeRequestByTag(HttpConnectNew::TAG_THUMBNAIL);
            removeFromParent();
        });
        data->setOnInputSearchBox([this](std::string text) { onInputSearchBox(std::move(text)); });
        data->setOnEndSearch([this] { onEndSearch(); });
        addChild(HeaderLayer::create(data, HeaderLayer::WOOD), TAG_HEADER, TAG_HEADER);
    }
}

void NgUserListLayer::onInputSearchBox(std::string text) {
    // The rows shown now will be replaced by the reply, so their thumbnail requests are dropped
    // before the new search goes out.
    HttpConnectNew::removeRequestByTag(HttpConnectNew::TAG_THUMBNAIL);
    getNgUserListRequest(std::move(text));
}

void NgUserListLayer::onEndSearch() {
    HttpConnectNew::removeRequestByTag(HttpConnectNew::TAG_THUMBNAIL);
    getNgUserListRequest("");
}

// Replaces both tab sprites, lighting the one whose tag matches: TAG_TAB_OLD gives bt_old.png and
// bt_new_gray.png. The two stand 180 to either side of x 360, with their upper edges at 1172. A
// tab whose picture does not load is left out and so cannot be touched.
void NgUserListLayer::updateTabImage(int tag) {
    struct Tab {
        int tag;
        const char* lit;
        const char* gray;
        float x;
    };
    static const Tab kTabs[] = {
        {TAG_TAB_NEW, "init/Footer/Menu/NgUserList/bt_new.png", "init/Footer/Menu/NgUserList/bt_new_gray.png", 180},
        {TAG_TAB_OLD, "init/Footer/Menu/NgUserList/bt_old.png", "init/Footer/Menu/NgUserList/bt_old_gray.png", 540},
    };
    for (const Tab& tab : kTabs) {
        removeChildByTag(tab.tag);
        vantor::Sprite* image = vantor::Sprite::create(tab.tag == tag ? tab.lit : tab.gray);
        if (image == nullptr) continue;
        image->setAnchorPoint(vantor::Vec2(0.5f, 1));
        image->setPosition(vantor::Vec2(tab.x, 1172));
        addChild(image, tab.tag, tab.tag);
    }
}

void NgUserListLayer::sortByTabTag(int tag) {
    HttpConnectNew::removeRequestByTag(HttpConnectNew::TAG_THUMBNAIL);
    auto* rows = dynamic_cast<NgUserScrollLayer*>(getChildByTag(TAG_LIST));
    // Without a list the tabs keep their pictures, so the lit tab does not claim an order that was
    // never applied.
    if (rows == nullptr) return;
    updateTabImage(tag);
    rows->createNgUserCellBySortCondition(tag == TAG_TAB_OLD ? NgUserScrollLayer::OLDEST_FIRST
                                                             : NgUserScrollLayer::NEWEST_FIRST);
}

void NgUserListLayer::removeDisplay() {
    // Further taps during the 0.1 s delay must not queue a second removal. The flag is never
    // cleared, so a list reply that arrives in that time does not stop the closing.
    if (_closing) return;
    _closing = true;
    runAction(vantor::Sequence::create(vantor::DelayTime::create(0.1f), vantor::RemoveSelf::create(true)));
}

void NgUserListLayer::onTouchNgUserCellSprite(NgUserCellData* data, bool on_release_button) {
    if (data == nullptr) return;
    data->echoData();
    if (!on_release_button) return;
    // The id is copied because a list reply may free the record while the question is still open;
    // the popup's callback then works from the copy.
    const std::string to_user_master_id = data->getToUserMasterId();
    auto* popup = PopupNoYes::create();
    popup->setPopup(
        kUnblockQuestion, [] {}, [this, to_user_master_id] { unregistNgUserRequest(to_user_master_id); });
    addChild(popup, TAG_POPUP, TAG_POPUP);
}

void NgUserListLayer::unregistNgUserRequest(std::string to_user_master_id) {
    const std::string url = HostManager::getInstance()->getHostName() + "ng_user/unregist_ng_user.php?";
    const std::string body =
        "user_master_id=" + SaveData::loadString("user_master_id") + "&to_user_master_id=" + to_user_master_id;
    HttpConnectNew::sendHttpRequest(this, url, body,
                                    [this](const std::string& reply) { unregistNgUserListCallback(reply); }, true);
}

void NgUserListLayer::unregistNgUserListCallback(std::string reply) {
    std::string err;
    const Json json = Json::parse(reply, err);
    // A reply that does not parse says nothing about the unblock: showing it as a success
    // would reload a list that may still hold the user.
    if (!err.empty() || !json.is_object()) {
        QelConsoleUtil::Log("NgUserListLayer: unblock reply does not parse: %s", err.c_str());
        return;
    }
    auto* popup = PopupOk::create();
    const std::string error_message = textOf(json["error_message"]);
    if (!error_message.empty()) {
        popup->setPopup(error_message, [] {}, false);
    } else {
        // The reload waits for the popup's callback, so the unblocked player's row stays in the
        // list until then. An error message gets an empty callback and leaves the list alone.
        popup->setPopup(textOf(json["message"]), [this] { getNgUserListRequest(""); }, false);
    }
    addChild(popup, TAG_POPUP, TAG_POPUP);
}
