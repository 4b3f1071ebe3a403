/*
 * Takes the category map from the server's reply to the choice of a town. The end of the enter
 * transition starts the request; its callback stores the parts of the reply, opens the room socket
 * and then builds the map from what was stored. Buttons and list entries share one index, which is
 * how a touch finds its town. Child tags link later steps to earlier ones, such as the coin widget
 * that a finished purchase refreshes. The flag _socket_registered pairs addDelegate() with
 * deleteTalkSocket(), whether the login reply or onExit() comes first.
 */
#include "Scene/AllTown/AllTownScene.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "2d/Sprite.h"
#include "2d/Transition.h"
#include "Analysis/SankeyDiagramDataPoster.h"
#include "Common/PopupParts.h"
#include "Common/TapEffectLayer.h"
#include "Common/TutorialExplanationLayer.h"
#include "Scene/Common/Layer/Footer/FooterLayer.h"
#include "Scene/Common/Layer/LoginBonus/LoginBonusLayer.h"
#include "Scene/Common/Layer/Shop/CoinLayer.h"
#include "Scene/Common/Layer/Shop/PurchaseLayer.h"
#include "Scene/Home/Layer/Motion/MotionLayer.h"
#include "Scene/Home/Layer/ThreadList/ThreadListLayer.h"
#include "Scene/Home/TownScene.h"
#include "Scene/Talk/Layer/Friend/FriendPopupOk.h"
#include "Scene/Title/TitleScene.h"
#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "Tools/Utility.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "net/HostManager.h"
#include "net/HttpConnect.h"
#include "net/TalkSocket.h"
#include "net/TalkSocketArea.h"
#include "ss/SS5Player.h"

vantor::Scene* AllTownScene::createScene() {
    auto* scene = vantor::Scene::create();
    auto* layer = AllTownScene::create();
    const vantor::Size visible = vantor::Director::getInstance()->getVisibleSize();
    // The layer is laid out for 720 x 1280, so half of that is taken from the middle of the
    // visible area. A visible size of 800 x 1280 puts the layer at (40, 0); a narrower one gives a
    // negative x.
    layer->setPosition(visible.width / 2.f - 360.f, visible.height / 2.f - 640.f);
    scene->addChild(layer);
    return scene;
}

bool AllTownScene::init() {
    if (!Layer::init()) return false;
    setName("AllTownScene");
    SankeyDiagramDataPoster::getInstance()->postData(13);
    vantor::AudioEngine::instance().preloadBackgroundMusic("init/BGM/alltown.mp3");
    // Read once here and sent with the category request; a value saved later does not reach this
    // scene.
    _device_token = SaveData::loadString("registration_id");
    return true;
}

void AllTownScene::onEnterTransitionDidFinish() {
    Layer::onEnterTransitionDidFinish();
    getCategoryListRequest();
}

void AllTownScene::onExit() {
    Layer::onExit();
    // The manager is a singleton, so this is not limited to the "back_map" data that setup()
    // added.
    ss::ResourceManager::getInstance()->removeAllData();
    // The delayed step in receiveUserAuthOK() may already have taken the scene off the socket; the
    // flag keeps it to one removal per registration.
    if (_socket_registered) {
        TalkSocket::deleteTalkSocket(this);
        _socket_registered = false;
    }
}

// --- the category list ---

void AllTownScene::getCategoryListRequest() {
    const std::string body = "&resource_version=" + SaveData::loadString("resource_version") +
                             "&user_master_id=" + SaveData::loadString("user_master_id") + "&device_token=" + _device_token;
    HttpConnect::sendHttpRequest(this, HostManager::getInstance()->getHostName() + kCategoryListPath,
                                 &AllTownScene::getCategoryListCallback, body);
}

void AllTownScene::getCategoryListCallback(vantor::HttpClient* client, vantor::HttpResponse* response) {
    const std::string body = HttpConnect::getHttpResponse(client, response);
    // On either failure text nothing is stored, no socket is opened and no map is built.
    if (body == HttpConnect::kNotConnect || body == HttpConnect::kResponseNG) return;
    QelConsoleUtil::Log("AllTownScene::getCategoryListCallback() %s", body.c_str());
    std::string error;
    const json11::Json data = json11::Json::parse(body, error);
    // object_items() gives an empty object for a missing or differently typed value, so later
    // lookups in these three yield empty texts, 0 or false and need no check of their own.
    _category_list = json11::Json(data["category_main"].object_items());
    _login_bonus = json11::Json(data["login_bonus"].object_items());
    _friend_area_present = json11::Json(data["friend_area_present"].object_items());
    _socket_uri = data["socket_uri"].string_value();
    _socket_area_uri = data["socket_area_uri"].string_value();
    // The fields above have to be set before these two calls: this one reads _socket_uri, and
    // setup() reads the three stored objects.
    connectSocketRequest();
    setup();
}

// --- the room socket ---

void AllTownScene::connectSocketRequest() {
    TalkSocket::finishSocket();
    TalkSocketArea::finishSocket();
    TalkSocket::setTalkSocket(_socket_uri);
    // The socket node goes under the scene holding this layer, or under the layer itself when it
    // has no parent. A node can have one parent, so a socket that already sits in a tree is left
    // there.
    vantor::Node* holder = getParent() != nullptr ? getParent() : this;
    if (TalkSocket::getInstance() != nullptr && TalkSocket::getInstance()->getParent() == nullptr) {
        holder->addChild(TalkSocket::getInstance());
    }
    TalkSocket::addDelegate(this);
    _socket_registered = true;
}

// The board and its thread detail read over the area socket, which the map leaves closed
// until a town is entered: a board opened here (from a notice) would list nothing. It opens
// the area socket with the category reply's address, unless one is open or opening.
void AllTownScene::connectAreaSocketForBoard() {
    // Empty before the first reply, and after a reply without "socket_area_uri": there is no
    // address to open.
    if (_socket_area_uri.empty()) return;
    TalkSocketArea* area = TalkSocketArea::getInstance();
    if (area != nullptr && (area->isConnecting() || area->isAuthenticated())) return;
    TalkSocketArea::setTalkSocket(_socket_area_uri);
    vantor::Node* holder = getParent() != nullptr ? getParent() : this;
    if (TalkSocketArea::getInstance() != nullptr && TalkSocketArea::getInstance()->getParent() == nullptr) {
        holder->addChild(TalkSocketArea::getInstance());
    }
}

void AllTownScene::receiveUserAuthOK(std::string) {
    // The scene is taken off the socket by an action 0.1 s later, not inside the socket's own
    // call. onExit() may run in between and do it first, hence the test of the flag inside the
    // action.
    runAction(vantor::Sequence::create(vantor::DelayTime::create(0.1f), vantor::CallFunc::create([this] {
                                           if (!_socket_registered) return;
                                           TalkSocket::deleteTalkSocket(this);
                                           _socket_registered = false;
                                       })));
}

// --- the map ---

void AllTownScene::setup() {
    // Purging comes before the first picture is loaded: cache entries no longer in use go away
    // before the map's own are added.
    vantor::Director::getInstance()->purgeCachedData();
    TitleScene::cutLeftAndRightVisibleSpace(this);

    // The data must be registered before setData() can find it; its key is the file name without
    // folder and extension, "back_map".
    ss::ResourceManager::getInstance()->addData("init/AllTown/animation/back_map.ssbp");
    ss::Player* map = ss::Player::create();
    map->setData("back_map");
    map->play("back_map/anime_1", 1, 0);
    map->setPosition(360, 640);
    addChild(map, 1);

    if (vantor::Sprite* title = vantor::Sprite::create("init/AllTown/title_genre.png")) {
        title->setAnchorPoint(vantor::Vec2(0, 0));
        addChild(title, 1, "bg");
    }

    _category_buttons.clear();
    // The list is an object keyed by the index as text ("0", "1", ...), so the index is turned
    // into a string for each lookup. onTouchEnded() reads it the same way.
    for (int i = 0, n = countJsonData(_category_list); i < n; ++i) {
        const json11::Json& entry = _category_list[toString(i)];
        vantor::Sprite* button = vantor::Sprite::create("init/AllTown/bt_empty.png");
        // A missing picture still makes a button, so that buttons keep their entry's index.
        if (button == nullptr) button = vantor::Sprite::create();
        button->setPosition(entry["x"].int_value(), entry["y"].int_value());
        addChild(button, kButtonZ);
        _category_buttons.insert(button);
    }

    purgeLinkCache();

    // Type 0 means there is no overlay to show, and the login bonus may come up at once. With an
    // overlay, createLoginBonus() is not called in this pass.
    const int type = TutorialExplanationLayer::checkTutorialExplanationClear("AllTownScene");
    if (type != 0) {
        TutorialExplanationLayer* tutorial = TutorialExplanationLayer::create(type, "AllTownScene");
        addChild(tutorial, kTutorialZ);
        for (int i = 0; i < _category_buttons.size(); ++i) {
            const json11::Json& entry = _category_list[toString(i)];
            // Ids are compared as text. The first match ends the search; if the list lacks that
            // town, the overlay is given no button.
            if (entry["category_main_id"].string_value() != _tutorial_town_id) continue;
            // The callback keeps its own copy of the name, because entry refers into a list that
            // another reply would replace.
            const std::string name = entry["name"].string_value();
            tutorial->setAllTownData(_category_buttons.at(i), [this, name] { enterTown(_tutorial_town_id, name); });
            break;
        }
    } else {
        createLoginBonus();
    }
    createFriendAreaPresent();
    initEventListener();
    if (CoinLayer* coin = createCoinLayer()) addChild(coin, kCoinZ, kCoinTag);
    setupBGM();
    if (TapEffectLayer* effect = TapEffectLayer::create()) addChild(effect, kTapEffectZ, kTapEffectTag);
}

void AllTownScene::purgeLinkCache() {
    const std::string dir = Utility::getDownloadSavePath() + "url_info/";
    if (::access(dir.c_str(), F_OK) != 0) return;
    // The first eight characters of the time text are the name of the folder to keep.
    const std::string today = timeToString(getNowTime()).substr(0, 8);
    // The names are gathered before anything is deleted: when entries vanish during a readdir()
    // walk, it is unspecified whether they are still returned.
    std::vector<std::string> names;
    if (DIR* folder = ::opendir(dir.c_str())) {
        while (struct dirent* entry = ::readdir(folder)) names.emplace_back(entry->d_name);
        ::closedir(folder);
    }
    for (const std::string& name : names) {
        // The entries "." and ".." must be skipped, since deleting through them would reach the
        // cache folder itself and its parent.
        if (name == "." || name == ".." || name == today) continue;
        const std::string path = dir + name;
        // lstat() looks at a link itself, so a link to a folder is unlinked like a file and the
        // folder it points at keeps its contents.
        struct stat st {};
        // A plain file (or a link) there goes as well; the tree helpers only empty folders.
        if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
            ::unlink(path.c_str());
            continue;
        }
        // Files go first, because a folder has to be empty before it can be removed.
        delete_file(path);
        delete_dir(path);
    }
}

void AllTownScene::createLoginBonus() {
    // bool_value() is true for a JSON true alone; a missing entry, a number 1 or a text "1" shows
    // no popup.
    if (!_login_bonus["is_login_bonus"].bool_value()) return;
    SankeyDiagramDataPoster::getInstance()->postData(15);
    if (LoginBonusLayer* bonus = LoginBonusLayer::create(_login_bonus)) addChild(bonus, kLoginBonusZ);
}

void AllTownScene::createFriendAreaPresent() {
    // An empty "result_message" means no reward, so a reply without "friend_area_present" ends
    // here too. Below, entry "0" of both lists is read, which makes one popup for one reward.
    if (_friend_area_present["result_message"].string_value().empty()) return;
    const json11::Json& reward = _friend_area_present["reward_item"]["0"];
    const json11::Json& friendData = _friend_area_present["friend_data"]["0"];
    if (FriendPopupOk* popup = FriendPopupOk::create()) {
        popup->friendSuccessPopup(friendData["friend_name"].string_value(), reward["reward_name"].string_value(),
                                  reward["reward_image_path"].string_value(), reward["friend_count"].string_value(), [] {});
        addChild(popup, kFriendPopupZ);
    }
}

void AllTownScene::setupBGM() {
    vantor::AudioEngine& audio = vantor::AudioEngine::instance();
    // Volumes are set before playing, so the track starts at the stored level instead of jumping
    // to it.
    audio.setBackgroundMusicVolume(SaveData::loadFloat("bgm_volume"));
    audio.setEffectsVolume(SaveData::loadFloat("effect_volume"));
    audio.playBackgroundMusic("init/BGM/alltown.mp3", true);
}

// --- touches ---

void AllTownScene::initEventListener() {
    // A repeated call keeps the first listener; with two, one tap would enter the town twice.
    if (_touch_listener != nullptr) return;
    _touch_listener = popup_parts::routeTouchesToLayer(this);
}

// True claims the touch: a one-by-one listener gets the ended event just for touches it claimed
// here.
bool AllTownScene::onTouchBegan(vantor::Touch*, vantor::Event*) { return true; }
void AllTownScene::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void AllTownScene::onTouchCancelled(vantor::Touch*, vantor::Event*) {}

void AllTownScene::onTouchEnded(vantor::Touch* touch, vantor::Event*) {
    const vantor::Vec2 location = touch->getLocation();
    for (int i = 0; i < _category_buttons.size(); ++i) {
        if (!Utility::containsPoint(_category_buttons.at(i), location)) continue;
        const json11::Json& entry = _category_list[toString(i)];
        enterTown(entry["category_main_id"].string_value(), entry["name"].string_value());
    }
}

void AllTownScene::enterTown(const std::string& categoryMainId, const std::string& name) {
    const int town = fromString<int>(categoryMainId);
    // The comparison needs the old "town_id", so it must come before the next line overwrites it;
    // otherwise the old town's channel would carry over. Going from town 3 to town 5 stores
    // channel 0, while entering town 3 again keeps the channel.
    if (town != SaveData::loadInt("town_id")) SaveData::saveInt("channel_no", 0);
    SaveData::saveInt("town_id", town);
    SaveData::saveString("town_name", name);
    // The tap effect goes at once, while the rest of the map stays visible for the first half of
    // the fade.
    removeChildByTag(kTapEffectTag, true);
    vantor::Director::getInstance()->replaceScene(vantor::TransitionFade::create(1.0f, TownScene::createScene()));
}

// --- the screens it hosts ---

void AllTownScene::addChildThreadListLayer(int categorySubId, const std::string& name) {
    // The tag doubles as the sign of an open board: a second call while it is up does nothing, not
    // even reconnecting the socket.
    if (getChildByTag(kThreadListTag) != nullptr) return;
    connectAreaSocketForBoard();
    if (ThreadListLayer* list = ThreadListLayer::create(categorySubId, name)) addChild(list, kThreadListZ, kThreadListTag);
}

CoinLayer* AllTownScene::createCoinLayer() {
    // The widget's button opens the purchase screen over the map, and the result returns through
    // onFinishPurchase(), which refreshes this same widget by its tag.
    return CoinLayer::create(CoinLayer::TYPE_PLUS_BUTTON, [this] {
        if (PurchaseLayer* purchase = PurchaseLayer::create([this](bool purchased) { onFinishPurchase(purchased); })) {
            addChild(purchase, kPurchaseZ, kPurchaseTag);
        }
    });
}

void AllTownScene::onFinishPurchase(bool purchased) {
    if (purchased) onChangeCoinCount();
}

void AllTownScene::onChangeCoinCount() {
    // The cast gives null when no child has the tag, so a map without the widget skips the
    // refresh.
    if (auto* coin = dynamic_cast<CoinLayer*>(getChildByTag(kCoinTag))) coin->updateCoinDisplayRequest();
}

vantor::Node* AllTownScene::createMotionLayer() {
    return MotionLayer::create([] { return false; }, [](std::string) {});
}

FooterLayer* AllTownScene::createFooterLayer() {
    return FooterLayer::create([] { return true; }, [](std::string) {}, [this] { onChangeCoinCount(); }, this);
}
