/*
 * Lists the friends who are not yet members and sends the ticked ones when OK is tapped. setScroll
 * has to follow create, since it makes both the OK button and the rows. invite then either adds
 * the ticked friends to the given group or, when isFromPair() is true, makes a new group that also
 * takes in the current members.
 */
#include "Scene/Talk/Layer/TalkGroup/InviteTalkGroupLayer.h"

#include <algorithm>

#include "net/TalkSocket.h"

InviteTalkGroupLayer* InviteTalkGroupLayer::create(bool fromPair) {
    auto* layer = new InviteTalkGroupLayer();
    return vantor::autoreleaseIfInit(layer, layer->init(fromPair));
}

bool InviteTalkGroupLayer::init(bool fromPair) {
    _from_pair = fromPair;
    return initScreen("InviteTalkGroupLayer", "チャットに招待");
}

void InviteTalkGroupLayer::setScroll(std::vector<json11::Json> friends, std::vector<json11::Json> members,
                                     int talkGroupId) {
    // members and talkGroupId are copied into the callback, since the tap comes after setScroll
    // has returned.
    makeOkButton([this, members, talkGroupId] { invite(members, talkGroupId); });
    for (const json11::Json& member : members) {
        const int id = member["user_master_id"].int_value();
        auto it = std::find_if(friends.begin(), friends.end(),
                               [id](const json11::Json& f) { return f["user_master_id"].int_value() == id; });
        if (it != friends.end()) friends.erase(it);
    }
    addRows(friends);
}

void InviteTalkGroupLayer::invite(const std::vector<json11::Json>& members, int talkGroupId) {
    json11::Json::array ids;
    for (Row* row : checkedRows()) ids.push_back(row->user_master_id);
    if (ids.empty()) {
        notice("グループに招待したいフレンドにチェックを\n入れてから招待ボタンを押してください");
        return;
    }
    bool sent = false;
    if (!isFromPair()) {
        sent = TalkSocket::emit("invite_talk_group",
                                json11::Json(json11::Json::object{{"talk_group_id", talkGroupId}, {"user_master_id_list", ids}})
                                    .dump());
    } else {
        // The new group's name joins at most two member names: A, B and C give "A,B…", and A alone
        // gives "A…".
        std::string name;
        for (size_t i = 0; i < members.size() && i < 2; ++i) {
            if (!name.empty()) name += ",";
            name += members[i]["user_name"].string_value();
        }
        name += "…";
        // Ticked ids come first, then the current members: ticks on 5 and 8 with member 3 send [5,
        // 8, 3].
        json11::Json::array member = ids;
        for (const json11::Json& m : members) member.push_back(m["user_master_id"].int_value());
        sent = TalkSocket::emit("make_talk_group",
                                json11::Json(json11::Json::object{{"member", member}, {"name", name}}).dump());
    }
    // Closing on a dropped event would lose the player's choice with nothing made.
    if (!sent) {
        notice(TalkSocket::kErrorMessage);
        return;
    }
    close();
}
