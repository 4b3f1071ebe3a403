// The town events of TownLayer: the event reply with its banner and map markers, the step
// checks that start pickups, the pickup ends, the four "event/" requests and the reward.
//
// One pickup or finish at a time: the pickup mark is set when one starts and cleared when
// its server reply has been handled. A reply made stale by a newer request of the one-at-a-
// time requester ("response NG") will never come again, so it clears the mark too (else no
// later pickup and no finish could start on this visit); a failed one ("not connect") keeps
// it, since the requester's resend popup delivers that reply later.
#include "Scene/Home/Layer/Town/TownLayer.h"

#include "2d/Sprite.h"
#include "Common/TutorialExplanationLayer.h"
#include "Scene/Common/Layer/LoginBonus/PopupRewardLayer.h"
#include "Scene/Home/TownScene.h"
#include "Scene/Talk/Layer/Friend/FriendScrollLayer.h"
#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "Tools/Utility.h"
#include "audio/AudioEngine.h"
#include "mesh2d_app/Mesh2DAppModel.h"
#include "mesh2d_app/Mesh2DAppNpcModel.h"
#include "net/HostManager.h"
#include "net/HttpConnect.h"
#include "ss/SS5Player.h"

namespace {

// Gives null when no node of that name is found or when it is not a TownScene, so callers test the
// result before using it.
TownScene* townSceneOf(vantor::Node* node) { return dynamic_cast<TownScene*>(Utility::searchNodeByName(node, "TownScene")); }

// An object holding only the object items of value (missing or not an object: empty).
json11::Json objectOf(const json11::Json& value) { return json11::Json(value.object_items()); }

// Builds the banner text: message "M", count 3, target 10 and unit "個" give "M[3/10個]".
std::string countTitle(const std::string& message, int count, int target, const char* unit) {
    return message + "[" + toString(count) + "/" + toString(target) + unit + "]";
}

} // namespace

// --- requests ---

void TownLayer::getEventDataRequest() {
    // No event log id is sent here, since this request is the one whose reply supplies it.
    const std::string body = "user_master_id=" + toString(_own_user_id) + "&town_id=" + toString(_town_id);
    // The scene is the preferred holder for the requester's popups; the layer itself stands in
    // when the scene cannot be found.
    vantor::Node* holder = townSceneOf(this);
    HttpConnect::sendHttpRequest(this, holder != nullptr ? holder : this, HostManager::getInstance()->getHostName() + kEventDataPath,
                                 &TownLayer::getEventDataCallback, body);
}

void TownLayer::treasureEventGet(std::string no) {
    // no is the treasure's point number, still in the server's own text form: it travelled as the
    // name of the sprite and then of the jewel animation.
    const std::string body = "user_master_id=" + toString(_own_user_id) + "&town_id=" + toString(_town_id) + "&no=" + no +
                             "&event_log_id=" + _event_log_id;
    vantor::Node* holder = townSceneOf(this);
    HttpConnect::sendHttpRequest(this, holder != nullptr ? holder : this, HostManager::getInstance()->getHostName() + kTreasurePath,
                                 &TownLayer::treasureEventCallback, body);
}

void TownLayer::huntingEventGet(std::string npcCharaId) {
    const std::string body =
        "user_master_id=" + toString(_own_user_id) + "&npc_chara_id=" + npcCharaId + "&event_log_id=" + _event_log_id;
    vantor::Node* holder = townSceneOf(this);
    HttpConnect::sendHttpRequest(this, holder != nullptr ? holder : this, HostManager::getInstance()->getHostName() + kHuntingPath,
                                 &TownLayer::huntingEventCallback, body);
}

// Reached from several ends: the coin target, the server's "finish_flg" after a treasure or a
// hunt, a full meeting, and a done posting task.
void TownLayer::finishEventRequest() {
    const std::string body =
        "user_master_id=" + toString(_own_user_id) + "&town_id=" + toString(_town_id) + "&event_log_id=" + _event_log_id;
    vantor::Node* holder = townSceneOf(this);
    HttpConnect::sendHttpRequest(this, holder != nullptr ? holder : this,
                                 HostManager::getInstance()->getHostName() + kFinishEventPath, &TownLayer::finishEventCallback,
                                 body);
}

// --- the event reply ---

void TownLayer::getEventDataCallback(vantor::HttpClient* client, vantor::HttpResponse* response) {
    const std::string body = HttpConnect::getHttpResponse(client, response);
    if (body == HttpConnect::kNotConnect || body == HttpConnect::kResponseNG) return;
    QelConsoleUtil::Log("TownLayer::getEventDataCallback() %s", body.c_str());
    std::string error;
    const json11::Json data = json11::Json::parse(body, error);
    // Only an explicit false means that no event is running. A reply that does not parse gives
    // null values instead, so the list becomes an empty object, kind is empty and no branch below
    // runs.
    if (data["event_flg"].is_bool() && !data["event_flg"].bool_value()) {
        resetEventVariables();
        return;
    }
    _event_list = objectOf(data["event_data"]);
    // This reference points into _event_list, so it has to be taken after the assignment above and
    // must not be used once the list is replaced.
    const json11::Json& entry = _event_list["0"];
    _event_log_id = entry["event_log_id"].string_value();
    const std::string end = entry["event_message_time"].string_value();
    _picking_up = false;
    const std::string kind = entry["event_type"].string_value();
    const std::string message = entry["event_message"].string_value();
    TownScene* scene = townSceneOf(this);

    if (kind == "collection") {
        // The coin count is kept on the device, so it continues after leaving the town; a stored
        // value of zero or below counts as 0.
        const int stored = SaveData::loadInt("event_collection_count");
        _collection_count = stored > 0 ? stored : 0;
        if (scene) scene->showEventInfo(countTitle(message, _collection_count, entry["target_count"].int_value(), "個"), end);
    } else if (kind == "treasure") {
        // Unlike coins, found treasures are counted by the server, and the banner starts from its
        // number.
        _treasure_found_count = entry["now_get_count"].int_value();
        if (scene) scene->showEventInfo(countTitle(message, _treasure_found_count, entry["target_count"].int_value(), "個"), end);
        // The animation file has to be registered before setData("area") below can find it by
        // name.
        ss::ResourceManager::getInstance()->addData("init/Event/treasure/area.ssbp");
        const json11::Json& targets = entry["target_point"];
        for (int i = 0, n = countJsonData(targets); i < n; ++i) {
            const json11::Json& target = targets[toString(i)];
            // The list can name other towns, and "get_flg" is text here: anything but "0" is
            // skipped as not open.
            if (fromString<int>(target["town_id"].string_value()) != _town_id || target["get_flg"].string_value() != "0") continue;
            const std::string no = target["no"].string_value();
            const int index = fromString<int>(no);
            // The text is tested as well as the number, because a missing "no" arrives as an empty
            // string and must not pass for a point.
            if (no.empty() || !isPointIndex(index)) {
                QelConsoleUtil::Log("TownLayer: treasure point %s is not a point of the town", no.c_str());
                continue;
            }
            vantor::Sprite* sprite = vantor::Sprite::create("init/Event/treasure/bt_empty.png");
            if (sprite == nullptr) sprite = vantor::Sprite::create();
            sprite->setPosition(points.at(index));
            // The name carries the point number: didNoticeMoveModel hands it to the jewel
            // animation, whose end reports it to the server.
            sprite->setName(no);
            addChild(sprite, 2);
            _treasure_sprites.insert(sprite);
            ss::Player* player = ss::Player::create();
            player->setData("area");
            // A loop count of 0 repeats the animation without end; the pickup animations pass 1 to
            // play once and then call their end callback.
            player->play("diamond/anime_1", 0);
            player->setPosition(points.at(index));
            addChild(player, 2);
            // Sprite and player are added in pairs, so the same index in both lists means the same
            // treasure; removal has to keep them in step.
            _treasure_players.insert(player);
        }
    } else if (kind == "meeting" || kind == "meeting_friend") {
        // With no target in this town the number stays 0 and the banner reads "[0/0人]", while the
        // missing marker keeps the step check from counting.
        _meeting_people_target = 0;
        const json11::Json& targets = entry["target_point"];
        for (int i = 0, n = countJsonData(targets); i < n; ++i) {
            const json11::Json& target = targets[toString(i)];
            if (fromString<int>(target["town_id"].string_value()) != _town_id) continue;
            // Read before the point is checked, so the banner shows the wanted number even when
            // the point is rejected and no marker is made.
            _meeting_people_target = fromString<int>(target["people_count"].string_value());
            const std::string no = target["no"].string_value();
            const int index = fromString<int>(no);
            if (no.empty() || !isPointIndex(index)) {
                QelConsoleUtil::Log("TownLayer: meeting point %s is not a point of the town", no.c_str());
                break;
            }
            const float scale = fromString<float>(target["scale"].string_value());
            ss::ResourceManager::getInstance()->addData("init/Event/meeting/area.ssbp");
            _meeting_marker = ss::Player::create();
            _meeting_marker->setData("area");
            _meeting_marker->play("area/anime_1", 0);
            _meeting_marker->setPosition(points.at(index));
            _meeting_marker->setName(no);
            _meeting_marker->setScale(scale);
            addChild(_meeting_marker, 2);
            _meeting_area = vantor::Sprite::create("init/Event/meeting/area2.png");
            if (_meeting_area == nullptr) _meeting_area = vantor::Sprite::create();
            _meeting_area->setPosition(points.at(index));
            // The sprite is invisible: it serves as the meeting area, whose bounding box
            // didNoticeMoveModel tests. It gets the marker's scale so that the tested area grows
            // with the picture shown.
            _meeting_area->setOpacity(0);
            _meeting_area->setScale(scale);
            addChild(_meeting_area, 2);
            // Only the first entry for this town is used, as there is one marker and one area.
            break;
        }
        if (scene) scene->showEventInfo(countTitle(message, 0, _meeting_people_target, "人"), end);
    } else if (kind == "hunting") {
        const json11::Json& targets = entry["target_npc"];
        for (int i = 0, n = countJsonData(targets); i < n; ++i) {
            const json11::Json& target = targets[toString(i)];
            // Characters already caught are left out, so the step check looks only for those still
            // open.
            if (target["get_flg"].string_value() == "0") _hunted_ids.insert(fromString<int>(target["npc_chara_id"].string_value()));
        }
        if (scene) scene->showEventInfo(message, end);
    } else if (kind == "screenshot_posting" || kind == "thread_posting") {
        // Posting events put nothing on the map; they end through eventClearSet followed by
        // checkEventClear.
        if (scene) scene->showEventInfo(message, end);
    }
}

// --- the step checks ---

void TownLayer::didNoticeMoveModel(int user, int point) {
    // NPCs never trigger a check, exactly one event must be loaded, and the point must exist
    // because points.at is called with it below.
    if (user == 0 || countJsonData(_event_list) != 1 || !isPointIndex(point)) return;
    const json11::Json& entry = _event_list["0"];
    const std::string kind = entry["event_type"].string_value();
    const vantor::Vec2 reached = points.at(point);
    TownScene* scene = townSceneOf(this);

    // Pickups belong to the own avatar alone; steps of other players matter only for the meeting
    // count further down.
    if (user == _own_user_id) {
        QelConsoleUtil::Log("event_type=%s", kind.c_str());
        if (kind == "collection") {
            const int target = entry["target_count"].int_value();
            const int rate = entry["get_rate"].int_value();
            QelConsoleUtil::Log("target_count=%d, get_rate=%d", target, rate);
            const int draw = _random_int ? _random_int(1, 100) : getRandomInt(1, 100);
            // The comparison is strict: with "get_rate" 30 the draws 1 to 29 give a coin and 30
            // does not. A winning draw during a running pickup is dropped, not saved for later.
            if (draw < rate && !_picking_up) {
                _picking_up = true;
                ++_collection_count;
                // Saved at once rather than at the end of the animation, so a coin still counts
                // when the town is left while it plays.
                SaveData::saveInt("event_collection_count", _collection_count);
                QelConsoleUtil::Log("##event_collection get. count=%d", _collection_count);
                if (scene) scene->showEventInfo(countTitle(entry["event_message"].string_value(), _collection_count, target, "個"), "");
                ss::ResourceManager::getInstance()->addData("init/Event/collection/coin_get.ssbp");
                _coin_animation = ss::Player::create();
                _coin_animation->setData("coin_get");
                _coin_animation->play("coin_get/anime_1", 1);
                // The animation hangs on the scene, not on this layer, so it can outlive the
                // layer. The weak reference lets the callback notice that and merely remove the
                // player.
                const vantor::WeakRef<TownLayer> self(this);
                _coin_animation->setPlayEndCallback([self](ss::Player* player) {
                    if (TownLayer* layer = self.get()) layer->collectionEventAnimeEndCallback(player);
                    else player->removeFromParentAndCleanup(true);
                });
                _coin_animation->setPosition(360, 640);
                if (scene) scene->addChild(_coin_animation, kPickupAnimationZ);
                vantor::AudioEngine::instance().playEffect("init/SE/get_coin.mp3");
            }
        } else if (kind == "treasure") {
            for (int i = 0; i < _treasure_sprites.size(); ++i) {
                vantor::Sprite* sprite = _treasure_sprites.at(i);
                // The reached point need not be the treasure's own: any point inside the sprite's
                // box finds it.
                if (!sprite->getBoundingBox().containsPoint(reached) || _picking_up) continue;
                vantor::AudioEngine::instance().playEffect("init/SE/get_4.mp3");
                ss::ResourceManager::getInstance()->addData("init/Event/treasure/jewel_get.ssbp");
                _jewel_animation = ss::Player::create();
                _jewel_animation->setData("jewel_get");
                _jewel_animation->play("jewel_get/anime_1", 1);
                const vantor::WeakRef<TownLayer> self(this);
                _jewel_animation->setPlayEndCallback([self](ss::Player* player) {
                    if (TownLayer* layer = self.get()) layer->treasureEventAnimeEndCallback(player);
                    else player->removeFromParentAndCleanup(true);
                });
                _jewel_animation->setPosition(360, 640);
                _jewel_animation->setName(sprite->getName());
                if (scene) scene->addChild(_jewel_animation, kPickupAnimationZ);
                // The name was copied to the animation first, since the sprite leaves the map here
                // and treasureEventAnimeEndCallback still needs the number.
                sprite->removeFromParentAndCleanup(true);
                _treasure_sprites.remove(i);
                // Both lists drop the same index, which keeps the remaining pairs aligned.
                if (i < _treasure_players.size()) {
                    _treasure_players.at(i)->removeFromParentAndCleanup(true);
                    _treasure_players.remove(i);
                }
                _picking_up = true;
                // Leaving the loop right after the removal keeps the shifted indexes from being
                // used and limits a step to one treasure.
                break;
            }
        } else if (kind == "hunting") {
            // First the characters that are both wanted and present in this town are gathered; the
            // position is tested afterwards.
            QelVector<Mesh2DAppNpcModel*> hunted;
            for (int id : _hunted_ids) {
                for (Mesh2DAppNpcModel* npc : _npc_models)
                    if (npc->getNpcCharaId() == id) hunted.insert(npc);
            }
            if (hunted.size() > 0 && !_picking_up) {
                for (Mesh2DAppNpcModel* npc : hunted) {
                    if (!isPointIndex(npc->getNowIndex())) continue;
                    // The character's box is taken at the route point it currently has, and the
                    // point the own avatar reached must lie inside it.
                    if (!npc->getBoundingBoxChara(points.at(npc->getNowIndex())).containsPoint(reached)) continue;
                    _picking_up = true;
                    // The request goes out without an animation, and the mark stays set until
                    // huntingEventCallback or readEventReply clears it.
                    huntingEventGet(toString(npc->getNpcCharaId()));
                    break;
                }
            }
        }
    }

    // Runs for every player's step, since anyone walking in or out changes the count. The marker
    // exists only when the meeting point is in this town.
    if ((kind == "meeting" || kind == "meeting_friend") && _meeting_marker != nullptr && _meeting_area != nullptr) {
        auto* friends = dynamic_cast<FriendScrollLayer*>(Utility::searchNodeByName(this, "FriendScrollLayer"));
        const vantor::Rect area = _meeting_area->getBoundingBox();
        int count = 0;
        bool ownInside = false;
        for (Mesh2DAppModel* model : _player_models) {
            // Each player is tested at the current point of the model, not at the reached point,
            // so the whole count is made anew on each step and cannot drift.
            if (!isPointIndex(model->getNowIndex()) || !area.containsPoint(points.at(model->getNowIndex()))) continue;
            const int id = model->getUserMasterId();
            // For "meeting_friend" strangers are skipped, but the own avatar counts without being
            // in the friend list.
            if (kind == "meeting_friend" && id != _own_user_id) {
                // Before the talk drawer has its friend page there is no friend to count.
                bool isFriend = false;
                if (friends != nullptr) {
                    for (const FriendUserRecord& f : friends->getFriendList())
                        if (f.user_master_id == id) isFriend = true;
                }
                if (!isFriend) continue;
            }
            ++count;
            if (id == _own_user_id) ownInside = true;
        }
        if (scene) scene->showEventInfo(countTitle(entry["event_message"].string_value(), count, _meeting_people_target, "人"), "");
        // Being inside oneself is required as well: with a target of 3, the own avatar and two
        // others finish, while three others without the own avatar do not.
        if (count >= _meeting_people_target && ownInside && !_picking_up) {
            _picking_up = true;
            finishEventRequest();
        }
    }
}

// --- pickup ends ---

void TownLayer::collectionEventAnimeEndCallback(ss::Player* player) {
    if (player != nullptr) player->removeFromParentAndCleanup(true);
    // The pointer is only compared here, not used, as the player may be gone after its removal.
    if (player == _coin_animation) _coin_animation = nullptr;
    // With a target of 10 the tenth coin finishes the event. The mark then stays set, so no
    // further coin can start while the finish request is under way.
    if (_collection_count >= _event_list["0"]["target_count"].int_value()) {
        finishEventRequest();
    } else {
        _picking_up = false;
    }
}

void TownLayer::treasureEventAnimeEndCallback(ss::Player* player) {
    // The name is copied before the removal, after which the player may no longer exist. The mark
    // is left set until the server has answered.
    const std::string no = player != nullptr ? player->getName() : std::string();
    if (player != nullptr) player->removeFromParentAndCleanup(true);
    if (player == _jewel_animation) _jewel_animation = nullptr;
    treasureEventGet(no);
}

void TownLayer::treasureEventCallback(vantor::HttpClient* client, vantor::HttpResponse* response) {
    json11::Json data;
    if (!readEventReply(client, response, data, nullptr)) return;
    // In this reply "get_flg" is a JSON bool, not the "0" text of the event data; a missing or
    // differently typed value reads as false and adds nothing.
    if (data["get_flg"].bool_value()) {
        ++_treasure_found_count;
        const json11::Json& entry = _event_list["0"];
        if (TownScene* scene = townSceneOf(this)) {
            scene->showEventInfo(
                countTitle(entry["event_message"].string_value(), _treasure_found_count, entry["target_count"].int_value(), "個"), "");
        }
    }
    _picking_up = false;
    // The server decides when the hunt for treasures is complete; the local count only feeds the
    // banner.
    if (data["finish_flg"].bool_value()) finishEventRequest();
}

void TownLayer::huntingEventCallback(vantor::HttpClient* client, vantor::HttpResponse* response) {
    json11::Json data;
    if (!readEventReply(client, response, data, nullptr)) return;
    // Replaced before entry is read below, so the message and the open targets come from this
    // reply.
    _event_list = objectOf(data["event_data"]);
    if (data["get_flg"].bool_value()) {
        // The list is rebuilt from the reply instead of removing one id, so it matches what the
        // server regards as still open.
        _hunted_ids.clear();
        const json11::Json& entry = _event_list["0"];
        const json11::Json& targets = entry["target_npc"];
        for (int i = 0, n = countJsonData(targets); i < n; ++i) {
            const json11::Json& target = targets[toString(i)];
            if (target["get_flg"].string_value() == "0") _hunted_ids.insert(fromString<int>(target["npc_chara_id"].string_value()));
        }
        if (TownScene* scene = townSceneOf(this)) scene->showEventInfo(entry["event_message"].string_value(), "");
    }
    _picking_up = false;
    if (data["finish_flg"].bool_value()) finishEventRequest();
}

// --- the finish and the reward ---

bool TownLayer::readEventReply(vantor::HttpClient* client, vantor::HttpResponse* response, json11::Json& data,
                               const char* logName) {
    const std::string body = HttpConnect::getHttpResponse(client, response);
    if (body == HttpConnect::kNotConnect) return false;
    if (body == HttpConnect::kResponseNG) {
        // The next step, coin or treasure may try again.
        _picking_up = false;
        return false;
    }
    if (logName != nullptr) QelConsoleUtil::Log("TownLayer::%s() %s", logName, body.c_str());
    std::string error;
    data = json11::Json::parse(body, error);
    // A missing flag, or one that is not a bool, does not end the event: the reply is passed on
    // and the caller reads its fields.
    if (data["event_flg"].is_bool() && !data["event_flg"].bool_value()) {
        resetEventVariables();
        hideEventInfo();
        return false;
    }
    return true;
}

void TownLayer::finishEventCallback(vantor::HttpClient* client, vantor::HttpResponse* response) {
    json11::Json data;
    if (!readEventReply(client, response, data, "finishEventCallback")) return;
    // Image and name are read and the popup is made only for a reply that grants a reward.
    if (!data["reward_flg"].bool_value()) return;
    const std::string image = data["reward_image_path"].string_value();
    const std::string name = data["reward_name"].string_value();
    if (TownScene* scene = townSceneOf(this)) {
        if (PopupRewardLayer* popup = PopupRewardLayer::create()) {
            // The popup's callback runs later, when the town scene may already be gone, so it
            // holds the scene weakly and does nothing without it.
            const vantor::WeakRef<TownScene> town(scene);
            popup->setPopup(image, "イベントクリア報酬GET!!\n「" + name + "」を手に入れました",
                            [town] {
                                TownScene* s = town.get();
                                if (s == nullptr) return;
                                const int type = TutorialExplanationLayer::checkTutorialExplanationClear("TownScene");
                                // Type 0 means that no explanation is due; any other type is laid
                                // over the town once the reward popup calls back.
                                if (type != 0) s->addChild(TutorialExplanationLayer::create(type, "TownScene"), kTutorialZ);
                            },
                            false, 27.0f);
            scene->addChild(popup, kRewardPopupZ);
        }
    }
    // Clears the pickup mark and the markers as well, so the poll can load a new event with
    // nothing left over from this one.
    resetEventVariables();
    hideEventInfo();
}

// --- state ---

std::string TownLayer::getEventType() const { return _event_list["0"]["event_type"].string_value(); }

void TownLayer::eventClearSet() { _event_cleared = true; }

void TownLayer::checkEventClear() {
    // Clearing the mark afterwards makes one done task send one finish request, however often this
    // is called.
    if (_event_cleared) finishEventRequest();
    _event_cleared = false;
}

// Used when the server reports no event, when it says the event is over, and after the reward; it
// must therefore work with nothing loaded.
void TownLayer::resetEventVariables() {
    _event_list = json11::Json();
    _event_log_id = "0";
    _collection_count = 0;
    _picking_up = false;
    // The stored count goes too, otherwise the next collection event would begin with the coins of
    // this one.
    SaveData::saveInt("event_collection_count", 0);
    _treasure_found_count = 0;
    _meeting_people_target = 0;
    // The marker and the area may never have been made, hence the tests. Both pointers are nulled
    // after removal, and the meeting check relies on that to stay off.
    if (_meeting_marker != nullptr) _meeting_marker->removeFromParentAndCleanup(true);
    _meeting_marker = nullptr;
    if (_meeting_area != nullptr) _meeting_area->removeFromParentAndCleanup(true);
    _meeting_area = nullptr;
    // Treasures of an event that is over can no longer be found: they leave the map too.
    for (vantor::Sprite* sprite : _treasure_sprites) sprite->removeFromParentAndCleanup(true);
    for (ss::Player* player : _treasure_players) player->removeFromParentAndCleanup(true);
    // Emptied only after their nodes have left the map, since the loops above still need the
    // entries.
    _treasure_sprites.clear();
    _treasure_players.clear();
    _hunted_ids.clear();
}

void TownLayer::hideEventInfo() {
    if (TownScene* scene = townSceneOf(this)) {
        // The text replaces the banner first; the call after it then delays the hiding by 2 s so
        // that it can be read.
        scene->showEventInfo(kEventEndedText, "");
        scene->hideEventInfo(2.0f);
    }
}
