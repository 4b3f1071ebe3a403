// The players' avatars and the non-player characters on the map.
#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Scene/Home/Layer/Town/TownCommand.h"
#include "Scene/Home/Layer/Town/TownLayer.h"
#include "Scene/Home/TownScene.h"
#include "Tools/Helpers.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "Tools/Utility.h"
#include "ss/SS5Player.h"
#include "mesh2d_app/Mesh2DAppModel.h"
#include "mesh2d_app/Mesh2DAppNpcModel.h"

// Keeps the players' avatars and the non-player characters on the town map: adding, walking,
// speech balloons, taps and removal. A player passes from addModel() through an avatar data
// request and getAvatarDataCallback() to addModelCallback(), and _pending_looks holds the user
// from the request until that last step, so a player who leaves meanwhile is not added. The player
// model, name label, balloon, balloon text and balloon time sit in five lists that share one
// index, so they must grow and shrink together. Characters of the town data skip the request and
// have a single list. Placement goes through resetModelPoint(), which recomputes Mesh2D places
// from point indexes and the layer's scale.
int TownLayer::getMaxPlayerCount() {
    switch (SaveData::loadInt("max_player_count_index_on_map")) {
        case 1:
            return 30;
        case 2:
            return 50;
        // Index 0 and any number without a case of its own also end up at 10.
        default:
            return 10;
    }
}

// Gives nullptr both for a user who is not in the town and for one whose look is still awaited;
// addModel() checks _pending_looks to tell the two apart.
Mesh2DAppModel* TownLayer::getModel(int user) {
    Mesh2DAppModel* found = nullptr;
    for (Mesh2DAppModel* model : _player_models) {
        if (model->getUserMasterId() == user) found = model;
    }
    return found;
}

// An empty optional means there is no model, which keeps that case apart from a model whose motion
// name is empty.
std::optional<std::string> TownLayer::getModelMotion(int user) {
    Mesh2DAppModel* model = getModel(user);
    if (model == nullptr) return std::nullopt;
    return model->getMotionName();
}

Mesh2DAppNpcModel* TownLayer::getModelNpc(int id) {
    for (Mesh2DAppNpcModel* model : _npc_models) {
        if (model->getNpcCharaId() == id) return model;
    }
    return nullptr;
}

// While the own avatar walks, the end of its route counts as its place: with targets 3, 4, 7 the
// answer is 7, not the point it is passing. Without an own model the answer is -1.
int TownLayer::getOwnPlace() const {
    if (_own_model == nullptr) return -1;
    if (_own_model->isMoving()) {
        const QelVector<int> targets = _own_model->getTargetIndexList();
        if (targets.size() > 0) return targets.at(targets.size() - 1);
    }
    return _own_model->getNowIndex();
}

void TownLayer::addModel(int user, std::string name, int point) {
    // The pending check keeps a second call from asking for the same look again while the first
    // answer is still on its way.
    if (getModel(user) != nullptr || _pending_looks.count(user) != 0) return;
    QelConsoleUtil::Log("#####_create_model_count : %d  %d", getCreatedModelCount(), _player_models.size());
    // The own avatar is let in even when the town is full; the limit holds only for the others.
    if (user == _own_user_id || getCreatedModelCount() < getMaxPlayerCount()) {
        _pending_looks.insert(user);
        QelConsoleUtil::Log("###addModel:%s[%d]", name.c_str(), user);
        getAvatarDataRequest(user, point);
        return;
    }
    QelConsoleUtil::Log("addModel() failed. The reason is max_player_count");
}

void TownLayer::getAvatarDataCallback(json11::Json data) {
    // json11 gives 0 for a missing or non-numeric value, so such an id is turned away by the user
    // <= 0 test below.
    const int user = data["user_master_id"].int_value();
    const std::string name = data["user_name"].string_value();
    const int sex = data["sex"].int_value();
    QelVector<int> parts;
    // The parts travel as a bare list without keys, so their order carries the meaning.
    // addModelNpc() uses the same order; change both together.
    for (const char* key : {"avatar_no_hair", "avatar_no_eye", "avatar_no_mouth", "avatar_no_head", "avatar_no_upper_body",
                            "avatar_no_lower_body"}) {
        parts.insert(data[key].int_value());
    }
    int start = 0;
    // start_index arrives as text, unlike the numeric fields above. It must be a real point index
    // before it goes on, because it is later used to look up points.
    if (user <= 0 || !TownCommand::readInt(data["start_index"].string_value(), start) || !isPointIndex(start)) {
        QelConsoleUtil::Log("getAvatarDataCallback ignored: user %d at \"%s\" is not a place in the town", user,
                            data["start_index"].string_value().c_str());
        return;
    }
    // The server answers only what was asked; a look nobody waits for belongs to a player
    // who left before it came.
    if (_pending_looks.count(user) == 0 && getModel(user) == nullptr) {
        QelConsoleUtil::Log("getAvatarDataCallback ignored: user %d is no longer in the town", user);
        return;
    }
    QelConsoleUtil::Log("getAvatarDataCallback. user_master_id=%d", user);
    // The callback can run after the layer is gone, so it holds a weak reference and checks it
    // rather than capturing this.
    const vantor::WeakRef<TownLayer> self(this);
    const bool ready = Mesh2DAppModel::prepare(user, sex, parts, [self, user, name, start](vantor::RenderTexture*, const std::string&) {
        TownLayer* layer = self.get();
        // The player may have left while the textures were composed.
        if (layer != nullptr && (layer->_pending_looks.count(user) != 0 || layer->getModel(user) != nullptr))
            layer->addModelCallback(user, name, start);
    });
    // When prepare() reports ready, the model is added at once. Should the callback run as well,
    // addModelCallback() finds the existing model and returns.
    if (ready) addModelCallback(user, name, start);
}

void TownLayer::addModelCallback(int user, std::string name, int point) {
    // The wait ends here whatever the checks below decide, so an early return does not leave the
    // user marked as pending.
    _pending_looks.erase(user);
    if (getModel(user) != nullptr) return;
    if (!isPointIndex(point)) return;
    const float scale = getScale() * _model_scale_factor;
    Mesh2DAppModel* model = Mesh2DAppModel::create();
    addChild(model);
    model->setup(user, name, "forward1", scale, "TownLayer");
    model->setMotion("pause");
    model->setNowIndex(point);
    // The drawing order follows from the y of the point, cut to a whole number; moveModel()
    // derives the order for each route point in the same way.
    model->setLocalZOrder(getZorder(static_cast<int>(points.at(point).y)));
    model->setMatrix(scale);

    vantor::Label* label = QELFontUtil::createWithTTFBySystemFontArgument(name, "Helvetica", 28);
    label->enableShadow(vantor::Color4B(0, 0, 0, 255), vantor::Size(2, -2), 2);
    // Named after its user, so that a replay script can wait for someone to come, walk or go.
    label->setName("avatar_name_" + toString(user));
    addChild(label);

    vantor::Sprite* balloon = vantor::Sprite::create("init/Town/chat/balloon2.png");
    // If the picture can't be loaded, an empty sprite stands in, so the calls below have an object
    // and the balloon list keeps its entry for this player.
    if (balloon == nullptr) balloon = vantor::Sprite::create();
    balloon->setScale(0.8f);
    // Likewise, so that a script can wait for someone's words to show.
    balloon->setName("avatar_balloon_" + toString(user));
    addChild(balloon);
    balloon->setVisible(false);
    vantor::Label* balloonLabel = QELFontUtil::createWithTTFBySystemFontArgument("", "Helvetica", 32);
    balloonLabel->setTextColor(vantor::Color4B::BLACK);
    addChild(balloonLabel);
    balloonLabel->setVisible(false);

    // All five lists get their entry in the same call. Leaving one out would make every later
    // index point at another player's label or balloon.
    if (user == _own_user_id) _own_model = model;
    _player_models.insert(model);
    _name_labels.insert(label);
    _balloon_sprites.insert(balloon);
    _balloon_labels.insert(balloonLabel);
    // Time 0 stands for "has not spoken yet"; commentModel() puts in the real time.
    _balloon_times.insert(0);
    // Runs after the model is in the list, since only listed models are given their Mesh2D place.
    resetModelPoint();
    if (user == _own_user_id) _own_avatar_ready = true;
}

// Also cancels a look still awaited, so this is the right call for a user who has no model yet.
void TownLayer::removeModel(int user) {
    if (_pending_looks.erase(user) != 0) QelConsoleUtil::Log("###removeModel: the look of %d is no longer awaited", user);
    // Runs backwards because each removal shifts the later entries down by one; going forwards
    // would skip the entry that slides into the gap.
    for (int i = _player_models.size() - 1; i >= 0; --i) {
        Mesh2DAppModel* model = _player_models.at(i);
        if (model->getUserMasterId() != user) continue;
        QelConsoleUtil::Log("###removeModel:%s[%d]", model->getUserName().c_str(), user);
        model->remove();
        // The label and balloon nodes are fetched before the lists shrink, as index i no longer
        // belongs to this player afterwards.
        vantor::Label* label = _name_labels.at(i);
        vantor::Sprite* balloon = _balloon_sprites.at(i);
        vantor::Label* balloonLabel = _balloon_labels.at(i);
        _player_models.remove(i);
        _name_labels.remove(i);
        _balloon_sprites.remove(i);
        _balloon_labels.remove(i);
        _balloon_times.remove(i);
        // Other methods test _own_model against nullptr, so it must not keep pointing to a model
        // that is being removed.
        if (model == _own_model) _own_model = nullptr;
        label->removeFromParentAndCleanup(true);
        balloon->removeFromParentAndCleanup(true);
        balloonLabel->removeFromParentAndCleanup(true);
        model->removeFromParentAndCleanup(true);
    }
}

// Each turn removes every entry of the first model's user, so the list gets shorter until it is
// empty.
void TownLayer::removeModels() {
    while (_player_models.size() > 0) removeModel(_player_models.at(0)->getUserMasterId());
    // Looks asked for in the channel being left would show players who are not here.
    _pending_looks.clear();
    _own_model = nullptr;
}

// Rebuilds the avatar by removing it and asking for its look anew, so it is absent until the
// answer arrives.
void TownLayer::changeAvatarModel(int user) {
    Mesh2DAppModel* model = getModel(user);
    if (model == nullptr) return;
    // Read before removeModel(), after which the model must not be used.
    const int point = model->getNowIndex();
    removeModel(user);
    // The empty name does no harm: addModel() only logs it, and the label takes user_name from the
    // answer.
    addModel(user, "", point);
}

void TownLayer::doMotionModel(int user, std::string motion) {
    Mesh2DAppModel* model = getModel(user);
    if (model == nullptr) return;
    model->setForward();
    model->setMotion(motion.c_str());
}

// --- walking ---

void TownLayer::moveModel(int user, int goal) {
    // Comes before the checks, so the own player's old markers are cleared even if no walk
    // follows.
    if (user == _own_user_id) removeAllPointImage();
    Mesh2DAppModel* model = getModel(user);
    if (model == nullptr) {
        QelConsoleUtil::Log("moveModel:user is not found");
        return;
    }
    if (!isPointIndex(goal)) return;
    QelVector<int> route = calculateRoute(model->getNowIndex(), goal);
    // A route needs a start and a goal; anything shorter is treated as not found, below.
    if (route.size() >= 2) {
        if (model->isMoving()) {
            const QelVector<int> targets = model->getTargetIndexList();
            const int heading = targets.at(model->getProgressIndex());
            // A model already between two points first finishes its current step. Heading for 5
            // with a new route 4, 7, the list becomes 5, 4, 7; with a new route 4, 5, 7 it stays
            // as it is, because 5 already comes second.
            if (heading != route.at(1)) route.insert(heading, 0);
        }
        QelVector<vantor::Vec2> positions;
        QelVector<int> zOrders;
        // Built from the route after the insertion above, so that indexes, places and drawing
        // orders have the same length and match entry by entry.
        for (int p : route) {
            positions.insert(convertFromLayerToMesh2D(getImagePosition(points.at(p))));
            zOrders.insert(getZorder(static_cast<int>(points.at(p).y)));
        }
        if (user == _own_user_id) {
            ss::ResourceManager::getInstance()->addData("init/Town/needle/needle.ssbp");
            ss::Player* needle = ss::Player::create();
            needle->setData("needle");
            // A loop count of 0 repeats the animation without end, so this marker stays until it
            // is removed. The red one below plays once and removes itself.
            needle->play("needle/anime_1", 0);
            needle->setPosition(points.at(goal));
            addChild(needle, getZorder(static_cast<int>(points.at(goal).y)));
            _destination_marker = needle;
        }
        model->setTargetIndexList(route);
        model->setTargetPointList(positions);
        model->setTargetZorderList(zOrders);
        model->moveStart();
        return;
    }
    QelConsoleUtil::Log("route is not found");
    if (user != _own_user_id) return;
    ss::ResourceManager::getInstance()->addData("init/Town/needle_red/needle_red.ssbp");
    ss::Player* needle = ss::Player::create();
    needle->setData("needle_red");
    needle->play("needle_red/anime_1", 1);
    needle->setPosition(points.at(goal));
    const vantor::WeakRef<TownLayer> self(this);
    needle->setPlayEndCallback([self](ss::Player* player) {
        TownLayer* layer = self.get();
        // Clears the pointer only if it still names this needle; a newer tap may have put another
        // marker there, which must stay known.
        if (layer != nullptr && layer->_destination_marker == player) layer->_destination_marker = nullptr;
        player->removeFromParentAndCleanup(true);
    });
    addChild(needle, getZorder(static_cast<int>(points.at(goal).y)));
    _destination_marker = needle;
}

// Notices are only queued here; runNotices() delivers them once kNoticeDelay has run out.
void TownLayer::noticeMoveModel(int user, int point) { _notices.push_back({false, user, point, kNoticeDelay}); }

void TownLayer::noticeGoalModel(int user, int point) { _notices.push_back({true, user, point, kNoticeDelay}); }

void TownLayer::runNotices(float dt) {
    // All waits are lowered before any handler runs, so a notice queued by a handler keeps its
    // full delay.
    for (Notice& n : _notices) n.wait -= dt;
    size_t i = 0;
    // Goes by index because a handler may append to _notices, which can invalidate iterators.
    // After an erase i stays put, as the next notice has moved into its place: waits of 0.1 and
    // 0.5 with dt 0.2 become -0.1 and 0.3, so the first is delivered and the second is then looked
    // at, at index 0, and kept.
    while (i < _notices.size()) {
        if (_notices[i].wait > 0.f) {
            ++i;
            continue;
        }
        // Taken out first: a handler may queue notices of its own (they wait their turn).
        const Notice n = _notices[i];
        _notices.erase(_notices.begin() + static_cast<std::ptrdiff_t>(i));
        if (n.goal) {
            didNoticeGoalModel(n.user, n.point);
        } else {
            didNoticeMoveModel(n.user, n.point);
        }
    }
}

void TownLayer::didNoticeGoalModel(int user, int point) {
    // The test for 0 keeps an unset user from matching an own id that is itself 0.
    if (user == 0 || user != _own_user_id) return;
    removeAllPointImage();
    for (int i = 0, n = countJsonData(_thread_list); i < n; ++i) {
        const json11::Json& entry = _thread_list[toString(i)];
        for (const std::string& piece : split(entry["index_list"].string_value(), ",")) {
            // Whole pieces are compared, so point 2 does not match a list such as "1,12". The
            // first board that holds the point wins.
            if (piece != toString(point)) continue;
            QelConsoleUtil::Log("target_index=%d", point);
            openThreadList(i, point);
            return;
        }
    }
}

void TownLayer::openThreadList(int board, int point) {
    const json11::Json& entry = _thread_list[toString(board)];
    QelConsoleUtil::Log("thread_index=%d, category_sub_id=%d", board, entry["category_sub_id"].int_value());
    if (auto* scene = dynamic_cast<TownScene*>(Utility::searchNodeByName(this, "TownScene"))) {
        // A point outside the town only drops the zoom; the thread list still opens.
        if (isPointIndex(point)) scene->zoomIn(points.at(point));
        scene->addChildThreadListLayer(entry["category_sub_id"].int_value(), entry["name"].string_value());
    }
}

namespace {

// The Mesh2D places of a model's route points, and where it stands now.
template <class Model>
void placeModel(TownLayer* layer, Model* model, float scale) {
    const QelVector<int> targets = model->getTargetIndexList();
    auto place = [layer](int p) { return layer->convertFromLayerToMesh2D(layer->getImagePosition(layer->getIndexPoint(p))); };
    if (!model->isMoving()) {
        model->setNowPoint(place(model->getNowIndex()));
    } else {
        const int progress = model->getProgressIndex();
        // The step under way runs from the previous target to the current one; at progress 0 there
        // is no previous target, so it starts from the model's own index.
        const int from = progress < 1 ? model->getNowIndex() : targets.at(progress - 1);
        const int to = progress < 1 ? targets.at(0) : targets.at(progress);
        const vantor::Vec2 a = place(from), b = place(to);
        // Straight-line blend by the progress rate: from x 100 to x 200 at rate 0.25 gives 125. A
        // walking model thus keeps its share of the step when the scale changes.
        model->setNowPoint(a + (b - a) * model->getProgressRate());
    }
    model->setMatrix(scale);
    QelVector<vantor::Vec2> positions;
    for (int p : targets) positions.insert(place(p));
    // The remaining walk uses these places, so they are renewed along with the present one.
    model->setTargetPointList(positions);
}

} // namespace

void TownLayer::resetModelPoint() {
    const float scale = getScale() * _model_scale_factor;
    for (Mesh2DAppModel* model : _player_models) placeModel(this, model, scale);
    for (Mesh2DAppNpcModel* model : _npc_models) placeModel(this, model, scale);
}

void TownLayer::updateAccessoriesPoint(int user, const vantor::Vec2& mesh2dPoint, int zOrder) {
    const float s = getScale();
    const vantor::Vec2 p = convertFromMesh2DToLayer(mesh2dPoint);
    auto toLayer = [this, s](const vantor::Vec2& q) {
        // Undoes the layer's offset and scale: with position 40, visible space 10 and scale 2, an
        // x of 250 becomes 100.
        return vantor::Vec2((q.x - getPositionX() - _visible_space_width) / s, (q.y - getPositionY() - _visible_space_height) / s);
    };
    for (int i = 0; i < _player_models.size(); ++i) {
        if (_player_models.at(i)->getUserMasterId() != user) continue;
        vantor::Label* label = _name_labels.at(i);
        vantor::Sprite* balloon = _balloon_sprites.at(i);
        vantor::Label* balloonLabel = _balloon_labels.at(i);
        // The height is multiplied by s because toLayer() divides by it again, so the label stays
        // 140 layer units above the model at any zoom.
        label->setPosition(toLayer(p + vantor::Vec2(0, 140 * s)));
        balloon->setPosition(toLayer(p + vantor::Vec2(0, 160 * s)));
        balloonLabel->setPosition(toLayer(p + vantor::Vec2(0, 170 * s)));
        label->setLocalZOrder(zOrder);
        balloon->setLocalZOrder(zOrder + 1);
        balloonLabel->setLocalZOrder(zOrder + 1);
        // Cancels the layer's own scale, so the name keeps its size on screen: at scale 1.5 it is
        // set to 0.6. The balloon has no such correction and grows with the map.
        label->setScale(0.9f / s);
    }
}

void TownLayer::commentModel(int user, std::string text) {
    for (int i = 0; i < _player_models.size(); ++i) {
        if (_player_models.at(i)->getUserMasterId() != user) continue;
        _balloon_labels.at(i)->setString(text);
        _balloon_sprites.at(i)->setVisible(true);
        _balloon_labels.at(i)->setVisible(true);
        // A new comment replaces the old text and restarts the time, so the balloon stays for its
        // full span again.
        _balloon_times.set(getNowTime(), i);
        return;
    }
}

void TownLayer::hideOldBalloons() {
    const long now = getNowTime();
    for (int i = 0; i < _balloon_times.size(); ++i) {
        // The comparison is strict: a balloon set at 100 is still shown at 105 and hidden at 106.
        if (_balloon_times.at(i) + 5 < now) {
            _balloon_sprites.at(i)->setVisible(false);
            _balloon_labels.at(i)->setVisible(false);
        }
    }
}

// Gives the user id of the tapped avatar, or 0 if none was hit. The own avatar is left out, and
// where boxes overlap the earlier model in the list wins.
int TownLayer::checkAvatarSelect(vantor::Vec2 tap) {
    const int own = fromString<int>(SaveData::loadString("user_master_id"));
    for (Mesh2DAppModel* model : _player_models) {
        if (model->getUserMasterId() == own) continue;
        if (model->getBoundingBoxChara(convertFromMesh2DToLayer(model->getNowPoint())).containsPoint(tap)) {
            return model->getUserMasterId();
        }
    }
    return 0;
}

// --- non-player characters ---

void TownLayer::npcSetup() {
    const json11::Json& npcs = _town_data["town_npc_data"];
    // The entries are read by the text keys "0", "1" and so on up to the count, not as a JSON
    // array.
    for (int i = 0, n = countJsonData(npcs); i < n; ++i) addModelNpc(npcs[toString(i)]);
}

void TownLayer::addModelNpc(json11::Json entry) {
    const int id = fromString<int>(entry["npc_chara_id"].string_value());
    const int start = fromString<int>(entry["start_index"].string_value());
    const int sex = fromString<int>(entry["sex"].string_value());
    const int moveRange = fromString<int>(entry["move_range"].string_value());
    const bool fade = entry["fade_inout_flg"].string_value() == "N";
    // Beyond being a valid index, the start must pass checkPointIsMove(); otherwise the character
    // is silently left out.
    if (getModelNpc(id) != nullptr || !isPointIndex(start) || !checkPointIsMove(start)) return;
    QelConsoleUtil::Log("###addModel:%s[%d]", "NPCモデル", id);
    QelVector<int> parts;
    // For any other chara_type the parts list stays empty.
    if (entry["chara_type"].string_value() == "human") {
        for (const char* key : {"avatar_no_hair", "avatar_no_eye", "avatar_no_mouth", "avatar_no_head",
                                "avatar_no_upper_body", "avatar_no_lower_body"}) {
            parts.insert(fromString<int>(entry[key].string_value()));
        }
    }
    const vantor::WeakRef<TownLayer> self(this);
    const bool ready =
        Mesh2DAppNpcModel::prepare(id, sex, parts, [self, id, start, moveRange, fade](vantor::RenderTexture*, const std::string&) {
            if (TownLayer* layer = self.get()) layer->addModelNpcCallback(id, start, moveRange, fade);
        });
    if (ready) addModelNpcCallback(id, start, moveRange, fade);
}

void TownLayer::addModelNpcCallback(int id, int point, int moveRange, bool fade) {
    // Tested again, because two entries with the same id can both pass the check in addModelNpc()
    // while their textures are being composed.
    if (!isPointIndex(point) || getModelNpc(id) != nullptr) return;
    const float scale = getScale() * _model_scale_factor;
    Mesh2DAppNpcModel* model = Mesh2DAppNpcModel::create();
    addChild(model);
    model->setup(id, "forward1", moveRange, scale, "TownLayer", fade);
    model->setMotion("pause");
    model->setNowIndex(point);
    model->setLocalZOrder(getZorder(static_cast<int>(points.at(point).y)));
    model->setMatrix(scale);
    _npc_models.insert(model);
    resetModelPoint();
}

void TownLayer::removeNpcModel(int id) {
    // Backwards for the same reason as in removeModel(): removing an entry shifts those behind it.
    for (int i = _npc_models.size() - 1; i >= 0; --i) {
        Mesh2DAppNpcModel* model = _npc_models.at(i);
        if (model->getNpcCharaId() != id) continue;
        QelConsoleUtil::Log("###removeNpcModel:%s[%d]", "NPCモデル", id);
        model->remove();
        _npc_models.remove(i);
        model->removeFromParentAndCleanup(true);
    }
}

void TownLayer::removeNpcModels() {
    while (_npc_models.size() > 0) removeNpcModel(_npc_models.at(0)->getNpcCharaId());
}
