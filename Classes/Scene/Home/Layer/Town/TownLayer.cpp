/*
 * Fetches a town's data from the server and builds the map from it: background, animations,
 * buildings, points, connections and boards. Control runs from onEnter through the request and its
 * callback into setup, which keeps the new sprites hidden until reveal and starts the timers. The
 * parsed reply stays in _town_data, where the later steps read it. Each usable reply also replaces
 * both socket connections. The talk drawer waits for the area socket's authorization, and leaving
 * the scene emits one last command.
 */
#include "Scene/Home/Layer/Town/TownLayer.h"

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "Common/TutorialExplanationLayer.h"
#include "ss/SS5Player.h"
#include "Scene/Home/Layer/Town/TownCommand.h"
#include "Scene/Home/Layer/Town/TownRoute.h"
#include "Scene/Home/TownScene.h"
#include "Scene/Talk/TalkScene.h"
#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "Tools/Utility.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "base/Director.h"
#include "net/HostManager.h"
#include "net/HttpConnect.h"
#include "net/TalkSocket.h"
#include "net/TalkSocketArea.h"

TownLayer* TownLayer::create() {
    auto* layer = new TownLayer();
    return vantor::autoreleaseIfInit(layer, layer->init());
}

TownLayer::TownLayer() = default;
TownLayer::~TownLayer() = default;

bool TownLayer::init() {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("TownLayer::init()");
    _notices.reserve(64);
    return true;
}

void TownLayer::onEnter() {
    Layer::onEnter();
    _visible_space_width = getVisibleSpaceWidth();
    _visible_space_height = getVisibleSpaceHeight();
    _own_user_id = fromString<int>(SaveData::loadString("user_master_id"));
    _town_id = SaveData::loadInt("town_id");
    _background_index = _town_id;
    // Comes last because the request body is built from the ids just read.
    getTownDataRequest();
}

// For user 7 in town 3 the payload is {"command": "leave:7,3"}. The ids are those read in onEnter,
// so the message names the town this layer showed even if the saved town_id has changed since.
void TownLayer::onExit() {
    // Straight onto the socket: the queue goes away with the layer.
    TalkSocketArea::emit(TownCommand::kEvent,
                         TownCommand::toPayload(TownCommand::format("leave", {toString(_own_user_id), toString(_town_id)})));
    TalkSocket::deleteTalkSocket(this);
    TalkSocketArea::deleteTalkSocket(this);
    Layer::onExit();
}

bool TownLayer::onTouchBegan(vantor::Touch*, vantor::Event*) { return true; }
void TownLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void TownLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {}
void TownLayer::onTouchCancelled(vantor::Touch*, vantor::Event*) {}

// --- town data and map ---

void TownLayer::getTownDataRequest() {
    // The channel is read from the save on each request, and the callback stores the server's
    // choice there, so a repeated request asks for the channel last assigned.
    const std::string body = "user_master_id=" + toString(_own_user_id) + "&town_id=" + toString(_town_id) +
                             "&channel_no=" + toString(SaveData::loadInt("channel_no"));
    vantor::Node* holder = Utility::searchNodeByName(this, "TownScene");
    HttpConnect::sendHttpRequest(this, holder != nullptr ? holder : this,
                                 HostManager::getInstance()->getHostName() + kTownDataPath,
                                 &TownLayer::getTownDataCallback, body);
}

void TownLayer::getTownDataCallback(vantor::HttpClient* client, vantor::HttpResponse* response) {
    const std::string body = HttpConnect::getHttpResponse(client, response);
    if (body == HttpConnect::kNotConnect || body == HttpConnect::kResponseNG) return;
    QelConsoleUtil::Log("TownLayer::getTownDataCallback() %s", body.c_str());
    std::string error;
    const json11::Json data = json11::Json::parse(body, error);
    if (!data.is_object()) {
        // Nothing to build from: keep the sockets and the map as they are.
        QelConsoleUtil::Log("TownLayer::getTownDataCallback() not a town: %s", error.c_str());
        return;
    }
    _town_data = data;

    // The old connections end before the map is rebuilt and the new ones start after it, so the
    // points and boards are in place before a new connection exists.
    TalkSocket::finishSocket();
    TalkSocketArea::finishSocket();

    setup();

    vantor::Scene* running = vantor::Director::getInstance()->getRunningScene();
    TalkSocket::setTalkSocket(_town_data["socket_uri"].string_value());
    // The socket nodes hang on the running scene, not on this layer. A node can have only one
    // parent, so an instance that already has one is not added again.
    if (running != nullptr && TalkSocket::getInstance() != nullptr && TalkSocket::getInstance()->getParent() == nullptr) {
        running->addChild(TalkSocket::getInstance());
    }
    TalkSocketArea::setTalkSocket(_town_data["socket_area_uri"].string_value());
    SaveData::saveInt("channel_no", _town_data["channel_no"].int_value());
    if (running != nullptr && TalkSocketArea::getInstance() != nullptr &&
        TalkSocketArea::getInstance()->getParent() == nullptr) {
        running->addChild(TalkSocketArea::getInstance());
    }
    TalkSocket::addDelegate(this);
    TalkSocketArea::addDelegate(this);
    if (auto* scene = dynamic_cast<TownScene*>(Utility::searchNodeByName(this, "TownScene"))) scene->setChannelNo();
}

void TownLayer::setup() {
    _setup_started = getNowTimeInMilli();
    const json11::Json& data = _town_data;
    _point_tap_width = data["hex_width"].int_value();
    _point_tap_height = data["hex_height"].int_value();
    _start_index = data["start_index"].int_value();

    // A town data reply that comes again replaces what the last one built, instead of
    // stacking a second set of buildings, animations and boards (and blocked entries).
    for (vantor::Sprite* sprite : _building_sprites) sprite->removeFromParentAndCleanup(true);
    _building_sprites.clear();
    for (ss::Player* player : _animation_players) player->removeFromParentAndCleanup(true);
    _animation_players.clear();
    for (vantor::Sprite* sprite : _thread_point_sprites) sprite->removeFromParentAndCleanup(true);
    _thread_point_sprites.clear();
    _ng_user_list.clear();

    setNgUserList(data["ng_user_list"]);
    // Has to run before the building loop, because it sets _town_event_folder, which the building
    // paths use. It also fills _animation_players, so it must follow the clearing above.
    createBg();

    const json11::Json& buildings = data["building_list"];
    // The lists in the reply are objects with the keys "0", "1" and so on, hence the lookup by the
    // index as text.
    for (int i = 0, n = countJsonData(buildings); i < n; ++i) {
        const json11::Json& entry = buildings[toString(i)];
        vantor::Sprite* sprite =
            vantor::Sprite::create("download/Town/back/" + _town_event_folder + entry["filename"].string_value());
        if (sprite == nullptr) {
            QelConsoleUtil::Log("TownLayer::setup() no building picture %s", entry["filename"].string_value().c_str());
            // Skipping an entry shifts the ones after it, so _building_sprites does not line up
            // with building_list by index, unlike the board sprites below.
            continue;
        }
        sprite->setPosition(entry["x"].int_value(), entry["y"].int_value());
        addChild(sprite, getZorder(entry["z"].int_value()), "building");
        sprite->setVisible(false);
        _building_sprites.insert(sprite);
    }
    QelConsoleUtil::Log("time=%f", getNowTimeInMilli() - _setup_started);

    points.clear();
    const QelVector<std::string> coordinates = split(data["town_point_list"].string_value(), ",");
    // The list is flat x,y pairs: "10,20,30,40" gives (10, 20) and (30, 40). Testing i + 1 drops
    // an unpaired last number instead of reading past the end.
    for (int i = 0; i + 1 < coordinates.size(); i += 2) {
        points.insert(vantor::Vec2(fromString<int>(coordinates[i]), fromString<int>(coordinates[i + 1])));
    }
    QelConsoleUtil::Log("time=%f", getNowTimeInMilli() - _setup_started);

    connections.clear();
    // A town data reply that comes again (a resend) builds the route graph anew.
    _route_edges.clear();
    _route_weights.clear();
    _route_graph.reset();
    const QelVector<std::string> ends = split(data["town_connection_index_list"].string_value(), ",");
    // Cut in pairs like the points: "0,1,1,2" gives (0, 1) and (1, 2).
    for (int i = 0; i + 1 < ends.size(); i += 2) {
        connections.insert(std::make_pair(fromString<int>(ends[i]), fromString<int>(ends[i + 1])));
    }
    QelConsoleUtil::Log("time=%f", getNowTimeInMilli() - _setup_started);

    _thread_list = data["town_thread_list"];
    for (int i = 0, n = countJsonData(_thread_list); i < n; ++i) {
        const json11::Json& entry = _thread_list[toString(i)];
        const std::string path =
            "download/Town/category/subcategory" + toString(entry["category_sub_id"].int_value()) + ".png";
        // A board whose picture is missing still gets an (empty) sprite, so that the
        // sprites keep the index of their entry.
        vantor::Sprite* sprite = vantor::Sprite::create(path);
        if (sprite == nullptr) {
            QelConsoleUtil::Log("TownLayer::setup() no board picture %s", path.c_str());
            sprite = vantor::Sprite::create();
        }
        sprite->setPosition(entry["x"].int_value(), entry["y"].int_value());
        addChild(sprite, getZorder(entry["z"].int_value()));
        _thread_point_sprites.insert(sprite);
        sprite->setVisible(false);
    }
    QelConsoleUtil::Log("time=%f", getNowTimeInMilli() - _setup_started);

    auto* scene = dynamic_cast<TownScene*>(Utility::searchNodeByName(this, "TownScene"));
    const float zoom = scene != nullptr ? scene->getInitialZoom() : getScale();
    // The index comes from the server, so it is checked before points.at uses it; with a bad index
    // the map keeps its position.
    if (isPointIndex(_start_index)) {
        const vantor::Vec2 start = points.at(_start_index);
        // Shifts the map against the start point's distance from (600, 1066.6666), scaled by the
        // zoom. A start x of 800 at zoom 0.5 gives (600 - 800) * 0.5 = -100.
        setPosition((vantor::Vec2(600.f, 1066.6666f) - start) * zoom);
    }
    // Follows setPosition because the offset above takes no account of the map's edges.
    if (scene != nullptr) scene->checkBoundary(0);

    runAction(vantor::Sequence::create(vantor::DelayTime::create(0.1f), vantor::CallFunc::create([this] { reveal(); })));

    // Starting the timers here and not in onEnter keeps the periodic work from running before
    // there is a town to work on.
    schedule(VANTOR_SCHEDULE_SELECTOR(TownLayer::update), kCommandInterval);
    schedule(VANTOR_SCHEDULE_SELECTOR(TownLayer::updateOne), kOneInterval);
    schedule(VANTOR_SCHEDULE_SELECTOR(TownLayer::updateTen), kTenInterval);
    schedule(VANTOR_SCHEDULE_SELECTOR(TownLayer::runNotices));

    // The explanation or today's bonus comes once per visit, however many replies arrive.
    if (!_welcome_shown) {
        _welcome_shown = true;
        // A nonzero result selects an explanation, which takes the place of the bonus. As the flag
        // is already set, a later reply does not offer the bonus either.
        const int tutorial = TutorialExplanationLayer::checkTutorialExplanationClear("TownScene");
        if (tutorial != 0) {
            if (scene != nullptr) scene->addChild(TutorialExplanationLayer::create(tutorial, "TownScene"), kTutorialZ);
        } else {
            createLoginBonus();
        }
    }
    scheduleOnce(VANTOR_SCHEDULE_SELECTOR(TownLayer::delaySetup), 0.1f);
}

void TownLayer::createBg() {
    removeChildByName("bg");
    _town_event_name = _town_data["town_event_name"].string_value();
    // The slash is part of the folder, so an empty event name adds nothing to a path. With index 3
    // the background is "back/back3_0.png", and with the event "summer" it is
    // "back/summer/back3_0.png", both under "download/Town/".
    _town_event_folder = _town_event_name.empty() ? std::string() : _town_event_name + "/";
    const std::string path =
        "download/Town/back/" + _town_event_folder + "back" + toString(_background_index) + "_0.png";
    _background_sprite = vantor::Sprite::create(path);
    if (_background_sprite == nullptr) {
        // The map still needs its size for the pan bounds and a node named "bg".
        QelConsoleUtil::Log("TownLayer::createBg() no background %s", path.c_str());
        _background_sprite = vantor::Sprite::create();
    }
    // Puts the picture's bottom left corner at the layer's origin, so the positions in the town
    // data count from that corner.
    _background_sprite->setAnchorPoint(vantor::Vec2(0, 0));
    addChild(_background_sprite, 0, "bg");

    const json11::Json& animations = _town_data["animation_list"];
    for (int i = 0, n = countJsonData(animations); i < n; ++i) {
        const json11::Json& entry = animations[toString(i)];
        const std::string name = entry["filename"].string_value();
        // The player finds its data by the file's base name, so the file must be registered before
        // setData. For "bird" without an event this loads "bird/bird.ssbp" and then plays
        // "bird/anime_1".
        ss::ResourceManager::getInstance()->addData("download/Town/animation/" + _town_event_folder + name + "/" + name +
                                                    ".ssbp");
        ss::Player* player = ss::Player::create();
        player->setData(name);
        // A loop count of 0 repeats the animation without end, starting at frame 0.
        player->play(name + "/anime_1", 0, 0);
        player->setPosition(entry["x"].int_value(), entry["y"].int_value());
        addChild(player, getZorder(entry["z"].int_value()));
        player->setVisible(false);
        _animation_players.insert(player);
    }
    _background_sprite->setVisible(false);
}

// Reads the member lists when it fires, not when it was queued. If a second reply rebuilt the map
// in between, the earlier action shows the newer sprites and touches none of the removed ones.
void TownLayer::reveal() {
    if (_background_sprite != nullptr) _background_sprite->setVisible(true);
    for (vantor::Sprite* sprite : _building_sprites) sprite->setVisible(true);
    for (ss::Player* player : _animation_players) player->setVisible(true);
    for (vantor::Sprite* sprite : _thread_point_sprites) sprite->setVisible(true);
}

void TownLayer::createLoginBonus() {
    const json11::Json& bonus = _town_data["login_bonus"];
    // A reply without "login_bonus" yields a JSON null here, whose flag reads as false, so no
    // bonus is shown.
    if (!bonus["is_login_bonus"].bool_value()) return;
    if (auto* scene = dynamic_cast<TownScene*>(Utility::searchNodeByName(this, "TownScene"))) {
        scene->createLoginBonus(bonus);
    }
}

// Runs 0.1 s after setup, apart from the building of the map. It is not behind the welcome flag,
// so a repeated reply runs it again.
void TownLayer::delaySetup(float) {
    npcSetup();
    getEventDataRequest();
}

// Cycles the index through 1 to 6, so 6 is followed by 1. The picture itself changes only when
// createBg next builds its path from the index.
void TownLayer::changeBg() {
    ++_background_index;
    if (_background_index > 6) _background_index = 1;
}

void TownLayer::updateTen(float) {
    auto* scene = dynamic_cast<TownScene*>(Utility::searchNodeByName(this, "TownScene"));
    // Asks again only while no events are held, so the polling from here stops once some have
    // arrived. A board move postpones the request to a later tick, and a missing scene counts as
    // not moving.
    if (countJsonData(_event_list) == 0 && (scene == nullptr || !scene->isBoardMove())) getEventDataRequest();
}

// --- the talk drawer ---

void TownLayer::receiveUserAuthOKArea(std::string) {
    // An authorization can come again after a reconnect; addTalkScene then finds the drawer by its
    // tag and does nothing.
    runAction(vantor::Sequence::create(vantor::DelayTime::create(0.1f), vantor::CallFunc::create([this] { addTalkScene(); })));
}

void TownLayer::addTalkScene() {
    auto* scene = dynamic_cast<TownScene*>(Utility::searchNodeByName(this, "TownScene"));
    if (scene == nullptr || scene->getChildByTag(kTalkSceneTag) != nullptr) return;
    const int own = fromString<int>(SaveData::loadString("user_master_id"));
    // The callback captures the scene and the own id but not this layer, so it does not depend on
    // the layer's lifetime. The drawer is looked up at the tap, so one that has gone by then is
    // skipped.
    TalkScene* talk = TalkScene::create([scene, own](int user) {
        QelConsoleUtil::Log("TownLayer: an avatar was tapped");
        if (user == own) return;
        if (auto* drawer = dynamic_cast<TalkScene*>(Utility::searchNodeByName(scene, "TalkScene"))) {
            drawer->startTalk1on1(user);
        }
    });
    if (talk == nullptr) return;
    scene->addChild(talk, kTalkSceneZ, kTalkSceneTag);
    // Reached only once the drawer is in the scene; the early returns above leave the flag as it
    // was.
    scene->setIsCreateFinish(true);
}
