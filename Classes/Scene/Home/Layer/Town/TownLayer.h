// The map layer of one town, a child of the town scene ("TownScene"), which pans and
// zooms it. Everything that stands on the map is a child of this layer: the background
// ("bg", z 0), buildings, looping animations and board sprites (z getZorder(entry z)),
// the players' avatars with their name labels and balloons, the non-player characters
// and the destination needle (z getZorder(map y of their point)).
//
// Life:
// - onEnter reads the stored account, town and visible margins and posts
//   "town/get_town_data.php" (older requester, no overlay; its popups go on the town
//   scene). Every entry asks again.
// - The reply: both sockets are closed, the map is built hidden (setup), the room and
//   area sockets are opened at the reply's addresses and added to the running scene,
//   "channel_no" is stored, the layer listens on both sockets and the scene's menu
//   shows the channel. 0.1 s later the map is shown; NPCs and the event request follow.
// - Timers: update every 0.1 s (one outgoing and one incoming town command, then the
//   balloon expiry), updateOne every 1 s ("enter:" until the own avatar exists, then
//   "live:" every 11th tick), updateTen every 10 s (the event poll).
// - The area socket's "user_auth_ok": 0.1 s later the talk drawer is added to the town
//   scene (z 10, tag 10) unless one is there, and the scene may be left from then on.
// - onExit sends "leave:" at once and stops listening on both sockets.
//
// Town events (TownLayerEvent.cpp): "event/get_event_data.php" 0.1 s after the town is
// built and, while no event is loaded and no banner is shown, every 10 s. The running
// event shows its banner on the town scene and its markers on the map (treasures of this
// town not yet found, the meeting point); each route point an avatar reaches runs the step
// checks (coins by chance, treasures and hunted characters under the own avatar, the
// meeting count for everyone). One pickup or finish runs at a time; the finish shows the
// reward (PopupRewardLayer, z 1000000 on the scene) and "このイベントは終了しました" for 2 s.
// An event point that is not one of the town's points is ignored with one log line.
//
// Town commands ("town_command" on the area socket, TownCommand.h): the server relays
// every command to the whole channel, the sender included; the own avatar is made,
// walked, animated and re-dressed only when its own command comes back. Both queues are
// worked off in order, one command each way per 0.1 s.
//
// What a peer sends is checked before it is used: a command with missing or
// non-numeric arguments, a point that is not one of the town's points (a relayed
// "move", the start point of a look), or a look that is not a JSON object with a user id
// is ignored with one log line. Route search is asked only for points that exist, and
// connections naming points that do not exist are left out of the route graph.
//
// Coordinates: map space is the layer's own; screen space is the layer's parent's (the
// design space plus the side margins), where taps arrive; Mesh2D space is the
// normalised space of the avatar models (convertFromLayerToMesh2D).
//
// Main thread only.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "2d/Layer.h"
#include "Tools/QelVector.h"
#include "json11.hpp"
#include "math/Math.h"
#include "net/TalkSocketDelegate.h"

namespace vantor {
class HttpClient;
class HttpResponse;
class Label;
class Sprite;
}
namespace ss {
class Player;
}
class Mesh2DAppModel;
class Mesh2DAppNpcModel;
namespace townroute {
struct CachedGraph;
}

class TownLayer : public vantor::Layer, public TalkSocketDelegate {
public:
    static constexpr float kModelScaleFactor = 0.35f;
    static constexpr float kCommandInterval = 0.1f;
    /// Seconds between a walking avatar's notice and its handling.
    static constexpr float kNoticeDelay = 0.01f;
    static constexpr float kOneInterval = 1.0f;
    static constexpr float kTenInterval = 10.0f;
    /// "live:" goes out on the tick after the count exceeds this.
    static constexpr int kLiveTicks = 10;
    static constexpr int kTalkSceneTag = 10, kTalkSceneZ = 10;
    static constexpr int kTutorialZ = 20;
    static constexpr const char* kTownDataPath = "town/get_town_data.php";

    static TownLayer* create();
    ~TownLayer() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;

    // The layer never enables its own touch listener: the scene routes taps to the tap
    // tests below.
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchCancelled(vantor::Touch* touch, vantor::Event* event) override;

    /// A copy of the blocked-user list.
    virtual QelVector<int> getNgUserList() const;
    virtual void setNgUserList(QelVector<int> list);
    void receiveUserAuthOKArea(std::string data) override;
    void receiveTownCommand(std::string data) override;

    // --- town data and map ---
    /// Posts "town/get_town_data.php" (every entry does).
    virtual void getTownDataRequest();
    void getTownDataCallback(vantor::HttpClient* client, vantor::HttpResponse* response);
    void setup();
    void createBg();
    void createLoginBonus();
    void delaySetup(float dt);
    /// Advances the background index, 6 back to 1 (the picture is not remade).
    void changeBg();
    /// The 10 s event poll.
    void updateTen(float dt);

    // --- route search ---
    /// The route with the fewest connections from start to goal, both ends included;
    /// [start] when they are equal; empty when the goal cannot be reached or either end
    /// is not a point of the town.
    QelVector<int> calculateRoute(int start, int goal);

    // --- town commands ---
    /// The 0.1 s tick: sendCommand, execCommand, then (once the own avatar is ready) the
    /// balloon expiry.
    void update(float dt) override;
    /// The 1 s tick: "enter:" while the own avatar does not exist, else "live:" on every
    /// 11th tick.
    void updateOne(float dt);
    /// Emits the oldest outgoing command (dropped by the socket while unauthenticated).
    void sendCommand();
    /// Runs the oldest incoming command.
    void execCommand();
    void doMotion(std::string motion);
    void changeAvatar();
    void getAvatarDataRequest(int user, int point);
    /// Queues "leave:" (onExit sends its own at once).
    void leave();

    // --- avatars and NPCs ---
    Mesh2DAppModel* getModel(int user);
    Mesh2DAppNpcModel* getModelNpc(int id);
    /// The motion a shown user's model plays, or nothing when the user is not shown.
    std::optional<std::string> getModelMotion(int user);
    void addModel(int user, std::string name, int point);
    void getAvatarDataCallback(json11::Json data);
    void addModelCallback(int user, std::string name, int point);
    void removeModel(int user);
    void removeModels();
    void npcSetup();
    void addModelNpc(json11::Json entry);
    void addModelNpcCallback(int id, int point, int moveRange, bool fade);
    void removeNpcModel(int id);
    void removeNpcModels();
    void moveModel(int user, int goal);
    /// A walking avatar passed a route point (NPCs pass user 0): didNoticeMoveModel 0.01 s
    /// later, outside the model's draw.
    virtual void noticeMoveModel(int user, int point);
    /// A walking avatar reached its goal: didNoticeGoalModel 0.01 s later.
    virtual void noticeGoalModel(int user, int point);
    /// Every frame: runs the notices whose 0.01 s have passed, in the order they came.
    void runNotices(float dt);
    /// Notices waiting to run (tests).
    size_t getPendingNoticeCount() const { return _notices.size(); }
    void didNoticeGoalModel(int user, int point);
    /// Zooms towards point and opens the thread list of board (its place in the thread list).
    void openThreadList(int board, int point);
    void resetModelPoint();
    /// Called by each player model on every draw: its name and balloon follow it.
    virtual void updateAccessoriesPoint(int user, const vantor::Vec2& mesh2dPoint, int zOrder);
    void commentModel(int user, std::string text);
    void doMotionModel(int user, std::string motion);
    /// A shown user changed the look: the model goes and is asked for again at its point.
    void changeAvatarModel(int user);
    /// Hides the balloons shown for more than 5 s.
    void hideOldBalloons();
    /// The player limit: 10, 30 or 50 by the stored "max_player_count_index_on_map".
    static int getMaxPlayerCount();

    // --- services ---
    static int getZorder(int z) { return 10000 - z; }
    vantor::Vec2 getImagePosition(const vantor::Vec2& p) const;
    /// The map position of point i (the origin for a number that is not a point).
    vantor::Vec2 getIndexPoint(int i) const;
    QelVector<std::pair<int, int>> getConnectionIndexList() const { return connections; }
    vantor::Vec2 convertFromLayerToMesh2D(const vantor::Vec2& q) const;
    vantor::Vec2 convertFromMesh2DToLayer(const vantor::Vec2& m) const;
    /// Appends each entry's "to_user_master_id" of a numbered list.
    void setNgUserList(json11::Json list);
    void addNgUser(int user);
    void deleteNgUser(int user);
    bool checkPointIsMove(int p) const;
    bool checkThreadPoint(vantor::Vec2 tap);
    int checkAvatarSelect(vantor::Vec2 tap);
    bool checkPoint(vantor::Vec2 tap);
    void removeAllPointImage();

    // --- town events (TownLayerEvent.cpp) ---
    /// A uniform draw from min to max, both included (the coin chance per step).
    using RandomInt = std::function<int(int min, int max)>;
    static constexpr const char* kEventDataPath = "event/get_event_data.php";
    static constexpr const char* kTreasurePath = "event/treasure_event_get_treasure.php";
    static constexpr const char* kHuntingPath = "event/hunting_event_get_npc.php";
    static constexpr const char* kFinishEventPath = "event/finish_event.php";
    static constexpr const char* kEventEndedText = "このイベントは終了しました";
    static constexpr int kPickupAnimationZ = 100000;
    static constexpr int kRewardPopupZ = 1000000;

    /// Posts "event/get_event_data.php" (0.1 s after the town is built, then by the poll).
    void getEventDataRequest();
    void getEventDataCallback(vantor::HttpClient* client, vantor::HttpResponse* response);
    /// Reports the treasure at point no (decimal text) to the server.
    void treasureEventGet(std::string no);
    void treasureEventCallback(vantor::HttpClient* client, vantor::HttpResponse* response);
    /// Reports a caught non-player character to the server.
    void huntingEventGet(std::string npcCharaId);
    void huntingEventCallback(vantor::HttpClient* client, vantor::HttpResponse* response);
    void finishEventRequest();
    void finishEventCallback(vantor::HttpClient* client, vantor::HttpResponse* response);
    /// The common start of the pickup and finish replies: false when the reply is handled
    /// already (no connection; a failed reply, after which the next pickup may start; the
    /// event over, which resets and hides it), else data holds the parsed reply.
    bool readEventReply(vantor::HttpClient* client, vantor::HttpResponse* response, json11::Json& data, const char* logName);
    /// The end of the coin pickup animation: the goal finishes the event, else the next
    /// pickup may start.
    void collectionEventAnimeEndCallback(ss::Player* player);
    /// The end of the jewel animation: the treasure goes to the server.
    void treasureEventAnimeEndCallback(ss::Player* player);
    /// The step checks, after an avatar reached a route point (user 0: an NPC).
    void didNoticeMoveModel(int user, int point);
    /// A posting event's task is done: the next checkEventClear finishes it.
    void eventClearSet();
    /// Finishes a posting event whose task was done; the mark is cleared either way.
    void checkEventClear();
    /// The loaded event's kind ("" when none).
    std::string getEventType() const;
    /// Forgets the event: no list, log id "0", counters and markers gone.
    void resetEventVariables();
    /// "このイベントは終了しました" on the banner, which slides out 2 s later.
    void hideEventInfo();
    /// Replaces the random source of the coin chance (tests); empty: the game's own.
    void setRandomSource(RandomInt source) { _random_int = std::move(source); }

    // --- state, for the scene and tests ---
    bool isPointIndex(int i) const { return i >= 0 && i < points.size(); }
    const QelVector<vantor::Vec2>& getPoints() const { return points; }
    const json11::Json& getTownData() const { return _town_data; }
    int getStartIndex() const { return _start_index; }
    int getTownId() const { return _town_id; }
    int getOwnUserId() const { return _own_user_id; }
    int getBackgroundIndex() const { return _background_index; }
    int getPointTapWidth() const { return _point_tap_width; }
    int getPointTapHeight() const { return _point_tap_height; }
    Mesh2DAppModel* getOwnModel() const { return _own_model; }
    bool isOwnAvatarReady() const { return _own_avatar_ready; }
    /// Players shown or whose look is on its way: what the player limit counts.
    int getCreatedModelCount() const { return _player_models.size() + static_cast<int>(_pending_looks.size()); }
    const QelVector<Mesh2DAppModel*>& getPlayerModels() const { return _player_models; }
    const QelVector<Mesh2DAppNpcModel*>& getNpcModels() const { return _npc_models; }
    const QelVector<vantor::Label*>& getNameLabels() const { return _name_labels; }
    const QelVector<vantor::Sprite*>& getBalloonSprites() const { return _balloon_sprites; }
    const QelVector<vantor::Label*>& getBalloonLabels() const { return _balloon_labels; }
    const QelVector<long>& getBalloonTimes() const { return _balloon_times; }
    const QelVector<vantor::Sprite*>& getBuildingSprites() const { return _building_sprites; }
    const QelVector<ss::Player*>& getAnimationPlayers() const { return _animation_players; }
    const QelVector<vantor::Sprite*>& getThreadPointSprites() const { return _thread_point_sprites; }
    vantor::Sprite* getBackgroundSprite() const { return _background_sprite; }
    ss::Player* getDestinationMarker() const { return _destination_marker; }
    const std::deque<std::string>& getOutgoingCommands() const { return _outgoing_commands; }
    const std::deque<std::string>& getIncomingCommands() const { return _incoming_commands; }
    int getLiveTickCount() const { return _live_tick_count; }
    const json11::Json& getEventList() const { return _event_list; }
    const std::string& getEventLogId() const { return _event_log_id; }
    bool isEventCleared() const { return _event_cleared; }
    bool isPickingUp() const { return _picking_up; }
    int getCollectionCount() const { return _collection_count; }
    int getTreasureFoundCount() const { return _treasure_found_count; }
    ss::Player* getCoinAnimation() const { return _coin_animation; }
    ss::Player* getJewelAnimation() const { return _jewel_animation; }
    const QelVector<vantor::Sprite*>& getTreasureSprites() const { return _treasure_sprites; }
    const QelVector<ss::Player*>& getTreasurePlayers() const { return _treasure_players; }
    int getMeetingPeopleTarget() const { return _meeting_people_target; }
    ss::Player* getMeetingMarker() const { return _meeting_marker; }
    vantor::Sprite* getMeetingArea() const { return _meeting_area; }
    const QelVector<int>& getHuntedCharacterIds() const { return _hunted_ids; }

protected:
    TownLayer();

    /// Map position of each town point, index = point number.
    QelVector<vantor::Vec2> points;
    /// Undirected connections between two point numbers.
    QelVector<std::pair<int, int>> connections;

    /// Queues an outgoing command text.
    void queueCommand(const std::string& text);
    /// Runs one incoming payload (the rows of the command table).
    void runCommand(const std::string& payload);
    /// Shows everything setup built hidden.
    void reveal();
    /// Adds the talk drawer unless the scene has one.
    void addTalkScene();
    /// The own avatar's current point: its last target while it walks.
    int getOwnPlace() const;

private:
    bool _own_avatar_ready = false;
    bool _welcome_shown = false;
    /// The walking avatars' notices, queued from their draw. The list keeps its room, so a
    /// notice costs no allocation once the town has seen a few arrive together.
    struct Notice {
        bool goal;
        int user;
        int point;
        float wait;
    };
    std::vector<Notice> _notices;
    float _visible_space_width = 0.f;
    float _visible_space_height = 0.f;
    int _town_id = 0;
    int _background_index = 0;
    int _point_tap_width = 0;
    int _point_tap_height = 0;
    json11::Json _town_data;
    json11::Json _thread_list;
    int _start_index = 0;
    vantor::Sprite* _background_sprite = nullptr;
    QelVector<vantor::Sprite*> _building_sprites;
    QelVector<ss::Player*> _animation_players;
    std::string _town_event_name;
    std::string _town_event_folder;
    float _model_scale_factor = kModelScaleFactor;
    QelVector<Mesh2DAppModel*> _player_models;
    QelVector<Mesh2DAppNpcModel*> _npc_models;
    /// Users whose look was asked for and has not made a model yet. A leave takes its user
    /// out, so a look that comes after its player has gone makes no figure.
    std::set<int> _pending_looks;
    int _own_user_id = 0;
    Mesh2DAppModel* _own_model = nullptr;
    QelVector<int> _ng_user_list;
    QelVector<vantor::Label*> _name_labels;
    QelVector<vantor::Sprite*> _balloon_sprites;
    QelVector<vantor::Label*> _balloon_labels;
    QelVector<long> _balloon_times;
    QelVector<int> _event_point_numbers;
    QelVector<vantor::Sprite*> _point_images;
    ss::Player* _destination_marker = nullptr;
    std::vector<std::pair<int, int>> _route_edges;
    std::vector<int> _route_weights;
    std::unique_ptr<townroute::CachedGraph> _route_graph;
    int _search_count = 0;
    // Both queues are worked off from the front, one entry per tick.
    std::deque<std::string> _outgoing_commands;
    std::deque<std::string> _incoming_commands;
    int _live_tick_count = 0;
    QelVector<vantor::Sprite*> _thread_point_sprites;
    // Town event state.
    json11::Json _event_list;
    std::string _event_log_id;
    bool _event_cleared = false;
    bool _picking_up = false;
    ss::Player* _coin_animation = nullptr;
    int _collection_count = 0;
    ss::Player* _jewel_animation = nullptr;
    int _treasure_found_count = 0;
    QelVector<vantor::Sprite*> _treasure_sprites;
    QelVector<ss::Player*> _treasure_players;
    int _meeting_people_target = 0;
    ss::Player* _meeting_marker = nullptr;
    vantor::Sprite* _meeting_area = nullptr;
    QelVector<int> _hunted_ids;
    RandomInt _random_int;
    double _setup_started = 0.0;
};
