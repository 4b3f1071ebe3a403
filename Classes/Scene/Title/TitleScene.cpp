/*
 * Runs the title as a chain of steps, each started by the reply, tap or download end that finishes
 * the one before. onEnter builds the screen and then starts the account check; the reply callbacks
 * fill _needs_download and _resource_version, which setupResource and onCompleteDownload use.
 * _is_new_user is read once in init and picks the path at every fork, so it keeps its value for
 * this layer even if the saved status changes. A reply of kNotConnect or kResponseNG ends the
 * chain where it is.
 */
#include "Scene/Title/TitleScene.h"

#include <cmath>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "2d/Transition.h"
#include "Analysis/SankeyDiagramDataPoster.h"
#include "Common/PopupOk.h"
#include "Common/PopupParts.h"
#include "Common/PopupStay.h"
#include "Common/WebViewLoadLayer.h"
#include "Scene/AllTown/AllTownScene.h"
#include "Scene/Home/TownScene.h"
#include "Scene/SignUp/RegistrationScene.h"
#include "Scene/Title/Layer/ModelChange/PopupModelChangeLayer.h"
#include "Scene/Title/Layer/Terms/TermsYesNoLayer.h"
#include "Scene/Title/TouchScreenSprite.h"
#include "Tools/EditBoxUtil.h"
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
#include "net/DownloadScene.h"
#include "net/HostManager.h"
#include "net/HttpConnect.h"
#include "platform/AppsFlyerJni.h"
#include "platform/FileUtils.h"
#include "platform/NativeBridge.h"
#include "platform/SmartBeatSetUid.h"
#include "ss/SS5Player.h"
#include "ui/Button.h"

namespace {
constexpr const char* kStorePageUrl = "market://details?id=org.vantor.cpp";
constexpr const char* kOpening1 = "init/Title/animation/opening1.ssbp";
constexpr const char* kOpening2 = "init/Title/animation/opening2.ssbp";
const vantor::Vec2 kCentre(360.f, 640.f);

// Text that is not JSON gives a null Json, not an exception. json11 answers lookups in it with
// null, and reads those as "", false or 0, so the callbacks need no check of error: a broken
// user-check reply, for instance, falls through to the failure text.
json11::Json parseReply(const std::string& text) {
    std::string error;
    return json11::Json::parse(text, error);
}

vantor::MenuItemSprite* imageItem(const std::string& path, const vantor::MenuCallback& callback) {
    return vantor::MenuItemSprite::create(vantor::Sprite::create(path), vantor::Sprite::create(path), callback);
}
}  // namespace

vantor::Scene* TitleScene::createScene() {
    auto* scene = vantor::Scene::create();
    auto* layer = TitleScene::create();
    const vantor::Size visible = vantor::Director::getInstance()->getVisibleSize();
    // Half of 720 x 1280 is taken from half the visible size. With 800 x 1280 visible the layer
    // sits at (40, 0), leaving 40 units free on each side.
    layer->setPosition(visible.width / 2.f - 360.f, visible.height / 2.f - 640.f);
    scene->addChild(layer);
    return scene;
}

std::string TitleScene::storePageUrl() { return kStorePageUrl; }

bool TitleScene::init() {
    if (!Layer::init()) return false;
    setName("TitleScene");
    vantor::AudioEngine::instance().preloadBackgroundMusic(kBgm);
    // Loaded before onEnter because the background, version, volume and account steps all branch
    // on these values. New player and missing credentials are separate questions: an account whose
    // tutorialStatus is still 0 goes through the user check, yet is treated as new.
    _user_master_id = SaveData::loadString("user_master_id");
    _user_password = SaveData::loadString("password");
    _is_new_user = SaveData::loadInt("tutorialStatus") == 0;
    return true;
}

// checkUserData comes last because the later steps look up the menus by tag, in touchStart and
// openInfoButton, and so need them to exist.
void TitleScene::onEnter() {
    Layer::onEnter();
    createBg();
    cutLeftAndRightVisibleSpace(this);
    createVersionCode();
    setupBgm();
    createInfoButton();
    checkUserData();
}

void TitleScene::onExit() {
    touchOFF();
    // The resource manager is shared, so this drops all of its animation data; it runs for a
    // registered player too, for whom createBg loaded none.
    ss::ResourceManager::getInstance()->removeAllData();
    Layer::onExit();
}

// --- the flow ---

void TitleScene::checkUserData() {
    AppsFlyerJni::eventTrakingLogin();
    // Registration needs both values to be empty. If just one is left, the user check is sent and
    // the stored value is not overwritten by a new account.
    if (_user_master_id.empty() && _user_password.empty()) {
        userRegistRequest();
        return;
    }
    SmartBeatSetUid::setUid(_user_master_id);
    userCheckRequest();
}

void TitleScene::userRegistRequest() {
    const std::string url = HostManager::getInstance()->getHostName() + "user/user_regist.php?a=a" + "&resource_version=" +
                            URLEncode(SaveData::loadString("resource_version"));
    HttpConnect::sendHttpRequest(this, url, &TitleScene::userRegistCallback);
}

void TitleScene::userRegistCallback(vantor::HttpClient* client, vantor::HttpResponse* response) {
    const std::string text = HttpConnect::getHttpResponse(client, response);
    // Nothing has been stored yet at this point, so the next visit to the title finds no
    // credentials and registers again.
    if (text == HttpConnect::kNotConnect || text == HttpConnect::kResponseNG) return;
    const json11::Json reply = parseReply(text);
    const std::string id = reply["user_master_id"].string_value();
    const std::string password = reply["password"].string_value();
    // An id without a password would leave this device with an account it can never
    // prove: treat it as the refusal it is, and keep nothing.
    if (id.empty() || password.empty()) {
        const std::string message = reply["check_error_message"].string_value();
        addChild(PopupStay::create(message.empty() ? kRegistFailedText : message), kPopupZ, kPopupTag);
        return;
    }
    // The members serve the later requests of this visit, the saved copies the info pages and the
    // next start. Saving before the download and the terms means that a player who quits in
    // between returns through the user check and does not get a second account.
    _user_master_id = id;
    _user_password = password;
    SaveData::saveString("user_master_id", _user_master_id);
    SaveData::saveString("password", _user_password);
    SankeyDiagramDataPoster::getInstance()->postData(1);
    // setupBgm has already run with the same 0.5 for both volumes, so the saved values first
    // matter on the next visit to the title.
    SaveData::saveFloat("bgm_volume", 0.5f);
    SaveData::saveFloat("effect_volume", 0.5f);
    SaveData::saveInt("tutorialStatus", 0);
    SaveData::saveInt("useTermsStatus", 0);
    SaveData::saveInt("ageBuyStatus", 0);
    // Has to come before setupResource, which decides by _needs_download.
    takeDownloadInfo(reply);
    saveNgWordList(reply);
    setupResource();
}

void TitleScene::userCheckRequest() {
    const std::string url = HostManager::getInstance()->getHostName() + "user/user_check.php?" + "resource_version=" +
                            URLEncode(SaveData::loadString("resource_version"));
    // The credentials travel in the request body, which keeps them out of the URL; only the
    // resource version is in the query.
    const std::string body =
        credentialBody(_user_master_id, _user_password) + "&application_version=" + kVersion + "&os=android";
    HttpConnect::sendHttpRequest(this, url, &TitleScene::userCheckCallback, body);
}

void TitleScene::userCheckCallback(vantor::HttpClient* client, vantor::HttpResponse* response) {
    const std::string text = HttpConnect::getHttpResponse(client, response);
    if (text == HttpConnect::kNotConnect || text == HttpConnect::kResponseNG) return;
    const json11::Json reply = parseReply(text);
    // Switched on before the reply is judged, so the console is also available when the title ends
    // up blocked.
    if (reply["admin_debug_flg"].bool_value() || Utility::isTest()) QelConsoleUtil::setVisibleLog(true);

    const json11::Json& info = reply["maintenance_and_version_info"];
    std::string message;
    std::string pageUrl;
    // The order of the branches is their priority: maintenance, update, ban, and only then a pass.
    // A reply with both app_version_check and check_flg true therefore shows the update popup and
    // does not go on.
    if (info["app_maintenance_check"].bool_value()) {
        message = info["app_status_detail"].string_value();
        // The text may carry a line break as the two characters ¥n, which a label would print as
        // they are: "A¥nB" becomes two lines.
        strReplace(message, "¥n", "\n");
    } else if (info["app_version_check"].bool_value()) {
        message = kUpdateText;
        pageUrl = storePageUrl();
    } else if (reply["ban_check"].bool_value()) {
        message = reply["ban_text"].string_value();
    } else if (reply["check_flg"].bool_value()) {
        takeDownloadInfo(reply);
        SankeyDiagramDataPoster::getInstance()->postData(12);
        setupResource();
    } else {
        message = reply["check_error_message"].string_value();
        if (message.empty()) message = kCheckFailedText;
    }
    // A pass leaves message empty and has already moved on through setupResource, so there is
    // nothing to show.
    if (message.empty()) return;
    showBlockingMessage(message, pageUrl);
}

// Nothing here continues the flow, so the title stops at the popup. With a page address the player
// first gets an OK button; without one the staying popup appears directly.
void TitleScene::showBlockingMessage(const std::string& message, const std::string& pageUrl) {
    if (!pageUrl.empty()) {
        auto* popup = PopupOk::create();
        vantor::WeakRef<TitleScene> self(this);
        popup->setPopup(
            message,
            [self, pageUrl, message] {
                // After the page is opened, the same message is put up again as a staying popup,
                // so a player who comes back from the store still finds the title blocked. The
                // weak reference covers a title that is gone by then.
                NativeBridge::openURL(pageUrl);
                if (TitleScene* title = self.get()) title->addChild(PopupStay::create(message), kPopupZ, kPopupTag);
            },
            false);
        addChild(popup, kPopupZ, kPopupTag);
    } else {
        addChild(PopupStay::create(message), kPopupZ, kPopupTag);
    }
    // These menus lie at z 6, above the popup at z 4, which leaves them within reach of taps.
    openInfoButton();
}

// A reply without download_info gives false and "", which means no download, although
// _needs_download starts as true.
void TitleScene::takeDownloadInfo(const json11::Json& reply) {
    _needs_download = reply["download_info"]["needs_download"].bool_value();
    _resource_version = reply["download_info"]["resource_version"].string_value();
}

void TitleScene::saveNgWordList(const json11::Json& reply) {
    const std::string list = reply["ng_word_list"].dump();
    SaveData::saveString("ng_word_list", list);
    // The copy in EditBoxUtil puts the list into effect in the running game; the saved one keeps
    // it for later.
    EditBoxUtil::ng_word_list = list;
}

void TitleScene::setupResource() {
    // Done even when no download is needed, because files fetched on an earlier start must also be
    // found from here on.
    Utility::setSearchPath(Utility::getDownloadSavePath());
    if (!_needs_download) {
        if (_is_new_user) touchStart();
        else nextStep();
        return;
    }
    DownloadScene* download = DownloadScene::create();
    // A new player is still watching the opening animation, so the download runs unseen until
    // createBgFinish shows it.
    if (_is_new_user) download->setVisible(false);
    // Set before setup, so that even a download that finishes at once is reported.
    download->setOnCompleteDownload([this] { onCompleteDownload(); });
    addChild(download, kDownloadZ, kDownloadTag);
    download->setup(!_is_new_user);
}

void TitleScene::onCompleteDownload() {
    // Stored only once the download is complete. After an interrupted one the old version stays
    // saved, and the next user check sends that one.
    SaveData::saveString("resource_version", _resource_version);
    if (_is_new_user) touchStart();
    else nextStep();
}

// Puts a new player at tap-to-start, both after the resource step and again after refused terms.
// nextStep has removed the previous picture and listener by then, so the second call does not
// double them.
void TitleScene::touchStart() {
    if (!_is_new_user) return;
    const std::pair<int, int> items[] = {{kNoticeMenuTag, kNoticeItemTag}, {kContactMenuTag, kContactItemTag},
                                         {kTransferMenuTag, kTransferItemTag}};
    for (const auto& [menuTag, itemTag] : items) {
        if (vantor::Node* menu = getChildByTag(menuTag)) {
            // The transfer item is the one created disabled, so no transfer can be opened while
            // registration or the download is still running.
            if (auto* item = dynamic_cast<vantor::MenuItem*>(menu->getChildByTag(itemTag))) item->setEnabled(true);
        }
    }
    if (TouchScreenSprite* sprite = TouchScreenSprite::create()) {
        sprite->setPosition(360.f, 165.f);
        addChild(sprite, kTouchScreenZ, kTouchScreenTag);
        // The layer owns the sprite as its child; the weak reference lets touchOFF skip a sprite
        // that has already gone.
        _touch_screen_sprite.reset(sprite);
    }
    touchON();
}

void TitleScene::touchON() {
    if (_touch_listener) return;  // one listener: a second would run nextStep twice
    // The listener belongs to the layer itself, so the info buttons, being its children, get their
    // touches first and a tap on one of them does not start the game.
    _touch_listener =
        popup_parts::swallowAllTouches(this, nullptr, [this](vantor::Touch*, vantor::Event*) { nextStep(); });
}

// May be called at any time and repeatedly, as nextStep and onExit do. Clearing the pointer
// matters: the dispatcher owns the listener, and touchON adds a new one only when the pointer is
// null.
void TitleScene::touchOFF() {
    if (_touch_listener) {
        vantor::Director::getInstance()->getEventDispatcher()->removeEventListener(_touch_listener);
        _touch_listener = nullptr;
    }
    if (TouchScreenSprite* sprite = _touch_screen_sprite.get()) sprite->removeFromParentAndCleanup(true);
    _touch_screen_sprite.reset();
}

void TitleScene::nextStep() {
    // Comes first so that a second tap cannot run this step again while the terms popup is open or
    // the request is under way.
    touchOFF();
    if (SaveData::loadInt("useTermsStatus") != 0) {
        if (_is_new_user) changeTutorialScene();
        else getStartingDataRequest();
        return;
    }
    TermsYesNoLayer* terms = TermsYesNoLayer::create();
    vantor::WeakRef<TitleScene> self(this);
    terms->setPopup(
        kTermsQuestion,
        [self] {
            if (TitleScene* title = self.get()) title->touchStart();
        },
        [self] {
            if (TitleScene* title = self.get()) title->onTermsAgreed();
        });
    terms->setAnchorPoint(vantor::Vec2(0.5f, 0.5f));
    addChild(terms, kTermsZ);
}

void TitleScene::onTermsAgreed() {
    // Saved before the next step starts, so the question is not asked again even if the start data
    // cannot be loaded.
    SaveData::saveInt("useTermsStatus", 1);
    if (_is_new_user) changeTutorialScene();
    else getStartingDataRequest();
}

void TitleScene::getStartingDataRequest() {
    const std::string url = HostManager::getInstance()->getHostName() + "user/get_starting_data.php";
    const std::string body = credentialBody(_user_master_id, _user_password);
    HttpConnect::sendHttpRequest(this, url, &TitleScene::startingDataCallback, body);
}

void TitleScene::startingDataCallback(vantor::HttpClient* client, vantor::HttpResponse* response) {
    const std::string text = HttpConnect::getHttpResponse(client, response);
    if (text == HttpConnect::kNotConnect || text == HttpConnect::kResponseNG) return;
    const json11::Json reply = parseReply(text);
    // The key is the string "0", so user_data_list has to be an object; json11 gives null for a
    // string key on an array, and name and comment would be saved empty.
    const json11::Json& user = reply["user_data_list"]["0"];
    SaveData::saveString("user_name", user["user_name"].string_value());
    SaveData::saveString("comment", user["comment"].string_value());
    const long limit = static_cast<long>(reply["avatar_delete_time_in_seconds"].number_value());
    // Runs before the scene change is started, so the next scene does not meet folders that are
    // just being deleted. A reply without the limit gives 0.
    sweepAvatarCache(vantor::FileUtils::instance().getWritablePath() + "Resources/Mesh2D/", limit, getNowTime());
    saveNgWordList(reply);
    changeScene();
}

// Walks two folder levels below base and judges each second-level folder by the time in its
// time.txt. With limit 86400 and now 1000000, a stamp of 950000 has age 50000 and stays, while
// 913600 has age 86400 and is removed. A limit of 0 keeps only folders stamped later than now.
void TitleScene::sweepAvatarCache(const std::string& base, long limit, long now) {
    vantor::FileUtils& files = vantor::FileUtils::instance();
    for (const std::string& a : Utility::getFilelistInDirectory(base)) {
        for (const std::string& b : Utility::getFilelistInDirectory(base + a)) {
            const std::string folder = base + a + "/" + b + "/";
            const std::string text = files.readString(folder + "time.txt");
            const long age = now - fromString<long>(text);
            // Empty text is tested on its own because an age computed from it has no meaning; such
            // a folder goes whatever the limit is.
            if (!text.empty() && age < limit) continue;
            files.removeDirectory(folder);
        }
    }
}

void TitleScene::changeScene() {
    vantor::AudioEngine& audio = vantor::AudioEngine::instance();
    const float volume = audio.getEffectsVolume();
    // A muted game stays muted; otherwise 0.5, for example, becomes 0.8. Only the engine's value
    // changes, and setupBgm sets it afresh on the next title, so the increase does not add up over
    // visits.
    if (volume != 0.f) audio.setEffectsVolume(volume + 0.3f);
    audio.stopBackgroundMusic();
    // As an action of this layer the wait ends with it: if the title is left within the second, no
    // scene change follows. town_id is read only after the wait.
    runAction(vantor::Sequence::create(vantor::DelayTime::create(1.0f), vantor::CallFunc::create([] {
                                           const int townId = SaveData::loadInt("town_id");
                                           vantor::Scene* next = townId <= 0 ? AllTownScene::createScene()
                                                                             : TownScene::createScene();
                                           vantor::Director::getInstance()->replaceScene(
                                               vantor::TransitionFade::create(1.0f, next));
                                       }),
                                       nullptr));
}

// Leaves at once and, unlike changeScene, touches neither the music nor the effects volume.
void TitleScene::changeTutorialScene() {
    vantor::Director::getInstance()->replaceScene(vantor::TransitionFade::create(1.0f, RegistrationScene::createScene()));
}

// --- the screen ---

void TitleScene::createBg() {
    if (_is_new_user) {
        ss::ResourceManager* resources = ss::ResourceManager::getInstance();
        // The data must be in the manager before setData asks for it by the file name without
        // folder and extension: opening1 for opening1.ssbp.
        resources->addData(kOpening1);
        resources->addData(kOpening2);
        ss::Player* first = ss::Player::create();
        first->setPosition(kCentre);
        first->setData("opening1");
        // The loop count of 1 lets the animation come to an end, without which the end callback
        // would not be called.
        first->play("opening1/anime_1", 1, 0);
        vantor::WeakRef<TitleScene> self(this);
        first->setPlayEndCallback([self](ss::Player*) {
            if (TitleScene* title = self.get()) title->createBgFinish();
        });
        addChild(first, 3);
        ss::Player* second = ss::Player::create();
        second->setPosition(kCentre);
        second->setData("opening2");
        second->play("opening2/anime_1", 1, 0);
        addChild(second, 1);
        return;
    }
    if (vantor::Sprite* logo = vantor::Sprite::create("init/Title/title_logo.png")) {
        logo->setPosition(kCentre);
        addChild(logo, 1, kLogoTag);
    }
    // There is no animation to wait for here. onEnter has not started the account check yet, so no
    // download scene exists and the call changes nothing.
    createBgFinish();
}

void TitleScene::createBgFinish() {
    // The lookup by tag finds nothing when no download was needed, and then there is nothing to
    // show.
    if (vantor::Node* download = getChildByTag(kDownloadTag)) download->setVisible(true);
}

namespace {
// position is the plate's lower right corner because of the anchor (1, 0): (710, 10) leaves 10
// units to the right edge of the 720 wide area. Null without the picture, which the callers take
// as no plate.
vantor::Sprite* versionPlate(const vantor::Vec2& position, const std::string& text, float size, bool outlined) {
    vantor::Sprite* plate = vantor::Sprite::create("init/Title/bk_version.png");
    if (!plate) return nullptr;
    plate->setAnchorPoint(vantor::Vec2(1.f, 0.f));
    plate->setPosition(position);
    vantor::Label* label = QELFontUtil::createWithTTFBySystemFontArgument(text, "Helvetica", size);
    label->setHorizontalAlignment(vantor::TextHAlignment::Center);
    label->setTextColor(vantor::Color4B::WHITE);
    if (outlined) label->enableOutline(vantor::Color4B::BLACK, 2);
    const vantor::Size& s = plate->getContentSize();
    label->setPosition(s.width / 2, s.height / 2);
    plate->addChild(label);
    return plate;
}
}  // namespace

void TitleScene::createVersionCode() {
    const std::string version = std::string("ver ") + kVersion;
    if (_is_new_user) {
        if (vantor::Sprite* plate = versionPlate(vantor::Vec2(710.f, 10.f), version, 28, false)) addChild(plate, 2);
    } else {
        vantor::Label* label = QELFontUtil::createWithTTFBySystemFontArgument(version, "Helvetica", 28);
        label->setTextColor(vantor::Color4B::BLACK);
        label->setAnchorPoint(vantor::Vec2(1.f, 0.5f));
        label->setPosition(690.f, 35.f);
        addChild(label, 2);
    }
    if (Utility::isTest()) {
        if (vantor::Sprite* plate = versionPlate(vantor::Vec2(710.f, 72.f), "テスト", 34, true)) addChild(plate, 2);
        if (vantor::Sprite* plate = versionPlate(vantor::Vec2(510.f, 10.f), "GooglePlay", 25, true)) addChild(plate, 2);
    }
}

void TitleScene::setupBgm() {
    float music = 0.5f;
    float effects = 0.5f;
    // Saved volumes count only with complete credentials, since registration is what first writes
    // them; until then both stay at 0.5. The volumes are set before playback so that the music
    // starts at the right level.
    if (!_user_master_id.empty() && !_user_password.empty()) {
        music = SaveData::loadFloat("bgm_volume");
        effects = SaveData::loadFloat("effect_volume");
    }
    vantor::AudioEngine& audio = vantor::AudioEngine::instance();
    audio.setBackgroundMusicVolume(music);
    audio.setEffectsVolume(effects);
    audio.playBackgroundMusic(kBgm, true);
}

void TitleScene::createInfoButton() {
    struct Button {
        const char* picture;
        int itemTag;
        int menuTag;
        vantor::Vec2 position;
        vantor::MenuCallback onTap;
    };
    const Button buttons[] = {
        {"init/Main/TownMenuLayer/bt_notice.png", kNoticeItemTag, kNoticeMenuTag, vantor::Vec2(646.f, 1167.f),
         [this](vantor::Ref*) {
             // The id is loaded at the tap, not when the button is made: a player without an
             // account has none at that moment, and registration stores it later.
             openWebPage("user/index.php?p=page__info&user_master_id=" + URLEncode(SaveData::loadString("user_master_id")),
                         "お知らせ");
         }},
        {"init/Title/bt_contact_us.png", kContactItemTag, kContactMenuTag, vantor::Vec2(128.f, 1185.f),
         [this](vantor::Ref*) {
             openWebPage("user/index.php?&p=page__inquiry&user_id=" + URLEncode(SaveData::loadString("user_master_id")),
                         "問い合わせ");
         }},
        {"init/Title/bt_takeover.png", kTransferItemTag, kTransferMenuTag, vantor::Vec2(375.f, 1185.f),
         [this](vantor::Ref*) {
             vantor::AudioEngine::instance().playEffect("init/SE/button.mp3", false, 1.0f, 0.0f, 1.0f);
             addChild(PopupModelChangeLayer::create(this), kTransferPopupZ);
         }},
    };
    for (const Button& b : buttons) {
        vantor::MenuItemSprite* item = imageItem(b.picture, b.onTap);
        item->setTag(b.itemTag);
        // Disabling the item and hiding the menu are independent. touchStart lifts the first for a
        // new player; openInfoButton lifts the second for notice and contact only, so transfer
        // stays hidden for a registered player.
        if (b.itemTag == kTransferItemTag) item->setEnabled(false);
        // Each button has a menu of its own, which lets it be placed, hidden and looked up by tag
        // separately from the others.
        vantor::Menu* menu = vantor::Menu::create(item, nullptr);
        menu->setPosition(b.position);
        if (!_is_new_user) menu->setVisible(false);
        addChild(menu, kInfoMenuZ, b.menuTag);
    }
}

void TitleScene::openInfoButton() {
    for (int tag : {kNoticeMenuTag, kContactMenuTag}) {
        if (vantor::Node* menu = getChildByTag(tag)) menu->setVisible(true);
    }
}

// path is joined directly to the host name, so it starts without a slash, and its query values
// must already be encoded.
void TitleScene::openWebPage(const std::string& path, const std::string& title) {
    addChild(WebViewLoadLayer::create(HostManager::getInstance()->getHostName() + path, title, ""), kWebPageZ, kWebPageTag);
}

void TitleScene::cutLeftAndRightVisibleSpace(vantor::Node* node) {
    // The cast drops the fraction: 0.8 becomes 0 and no bars are added, 40.6 counts as 40.
    const int width = static_cast<int>(getVisibleSpaceWidth());
    if (width <= 0) return;
    // The left bar is anchored by its right edge at x 0 and the right one by its left edge at x
    // 720, so both extend outwards and cover nothing of the design area. This needs a node whose
    // origin is that area's lower left corner, as createScene places the title.
    const struct {
        vantor::Vec2 anchor;
        vantor::Vec2 position;
        const char* name;
    } bars[] = {{vantor::Vec2(1.f, 0.f), vantor::Vec2(0.f, 0.f), "left_sprite"},
                {vantor::Vec2(0.f, 0.f), vantor::Vec2(720.f, 0.f), "right_sprite"}};
    for (const auto& bar : bars) {
        vantor::Button* button = vantor::Button::create("init/Common/side.png");
        // Keeps the bar from changing its size when it is pressed.
        button->setZoomScale(0.f);
        button->setAnchorPoint(bar.anchor);
        button->setPosition(bar.position);
        button->setName(bar.name);
        // The largest 32-bit int, so no sibling can be ordered above the bars, not even the terms
        // popup at 10000001.
        button->setLocalZOrder(2147483647);
        node->addChild(button);
    }
}
