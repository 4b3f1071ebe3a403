// The town commands: the outgoing and incoming queues and their ticks.
#include "Scene/Home/Layer/Town/TownCommand.h"
#include "Scene/Home/Layer/Town/TownLayer.h"
#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "net/TalkSocketArea.h"

void TownLayer::receiveTownCommand(std::string data) {
    QelConsoleUtil::Log("recieveTownCommand");
    // The text is only queued here, so the socket callback changes nothing on the map; update runs
    // it later through execCommand.
    _incoming_commands.push_back(std::move(data));
}

void TownLayer::queueCommand(const std::string& text) { _outgoing_commands.push_back(text); }

void TownLayer::sendCommand() {
    if (_outgoing_commands.empty()) return;
    // The text is moved out before pop_front, which destroys the front entry.
    const std::string text = std::move(_outgoing_commands.front());
    _outgoing_commands.pop_front();
    TalkSocketArea::emit(TownCommand::kEvent, TownCommand::toPayload(text));
}

void TownLayer::execCommand() {
    if (_incoming_commands.empty()) return;
    // The command leaves the queue before it runs, so one that runCommand ignores cannot block
    // those behind it.
    const std::string payload = std::move(_incoming_commands.front());
    _incoming_commands.pop_front();
    runCommand(payload);
}

// A burst drains slowly: five commands arriving together take five ticks, about 0.5 s, to run.
void TownLayer::update(float) {
    sendCommand();
    execCommand();
    if (_own_avatar_ready) hideOldBalloons();
}

void TownLayer::updateOne(float) {
    // This is also the state after the own "leave" has come back, because runCommand then nulls
    // _own_model and "enter" goes out again each second.
    if (_own_model == nullptr) {
        queueCommand(TownCommand::format("enter", {toString(_own_user_id), toString(_town_id),
                                                   toString(SaveData::loadInt("channel_no")), toString(_start_index)}));
        return;
    }
    ++_live_tick_count;
    // The count runs from 1 to 11; at 11 it exceeds kLiveTicks, goes back to 0 and "live:" is
    // queued, so about every 11 s.
    if (_live_tick_count > kLiveTicks) {
        _live_tick_count = 0;
        queueCommand("live:");
    }
}

void TownLayer::doMotion(std::string motion) {
    // The motion goes third, which is where runCommand reads it as argument(2) when the command
    // returns.
    queueCommand(TownCommand::format("motion", {toString(_own_user_id), toString(_town_id), motion}));
}

void TownLayer::changeAvatar() { queueCommand(TownCommand::format("avatar", {toString(_own_user_id), toString(_town_id)})); }

void TownLayer::getAvatarDataRequest(int user, int point) {
    queueCommand(TownCommand::format("avatar_data", {toString(user), toString(point)}));
}

void TownLayer::leave() { queueCommand(TownCommand::format("leave", {toString(_own_user_id), toString(_town_id)})); }

namespace {

// The arguments a command needs before it can run: the user first, and for some a
// point or a motion third.
struct Needs {
    const char* name;
    // The least number of arguments; a longer command passes too, such as "avatar", which is sent
    // with two but needs one.
    size_t count;
    // When set, argument 2 must be a number and also a point of this town.
    bool pointThird;
};
constexpr Needs kNeeds[] = {
    {"enter", 3, false}, {"leave", 1, false}, {"move", 3, true}, {"motion", 3, false}, {"avatar", 1, false},
};

} // namespace

void TownLayer::runCommand(const std::string& payload) {
    std::string text;
    if (!TownCommand::fromPayload(payload, text)) {
        QelConsoleUtil::Log("town command ignored: not a command: %s", payload.c_str());
        return;
    }
    const TownCommand command = TownCommand::parse(text);
    const std::string& name = command.getName();

    // The look is cut whole out of the text behind a fixed prefix instead of being read from the
    // split arguments. A text no longer than the prefix parses as an empty string, gives no object
    // and is ignored.
    if (name == "avatar_data") {
        std::string error;
        const json11::Json look =
            json11::Json::parse(text.size() > TownCommand::kAvatarDataPrefix ? text.substr(TownCommand::kAvatarDataPrefix) : "",
                                error);
        if (!look.is_object()) {
            QelConsoleUtil::Log("town command ignored: a look that is not JSON: %s", text.c_str());
            return;
        }
        getAvatarDataCallback(look);
        return;
    }
    if (name == "comment") {
        (void)command.argument(0);
        return;
    }

    const Needs* needs = nullptr;
    for (const Needs& n : kNeeds) {
        if (name == n.name) needs = &n;
    }
    if (needs == nullptr) return;  // "live" and unknown names
    int user = 0, point = 0;
    // The count is tested first, so the later arguments are read only when the command has enough
    // of them.
    if (command.getArgs().size() < needs->count || !command.intArgument(0, user) ||
        (needs->pointThird && !command.intArgument(2, point))) {
        QelConsoleUtil::Log("town command ignored: missing or bad arguments: %s", text.c_str());
        return;
    }
    if (needs->pointThird && !isPointIndex(point)) {
        QelConsoleUtil::Log("town command ignored: point %d is not in the town: %s", point, text.c_str());
        return;
    }

    if (name == "enter") {
        if (!command.intArgument(2, point)) {
            QelConsoleUtil::Log("town command ignored: missing or bad arguments: %s", text.c_str());
            return;
        }
        addModel(user, "", point);
    } else if (name == "leave") {
        // The pointer is dropped before removeModel takes the figure away, so it cannot be left
        // pointing at a removed model.
        if (user == _own_user_id) _own_model = nullptr;
        removeModel(user);
    } else if (name == "move") {
        moveModel(user, point);
    } else if (name == "motion") {
        doMotionModel(user, command.argument(2));
    } else if (name == "avatar") {
        changeAvatarModel(user);
    }
}
