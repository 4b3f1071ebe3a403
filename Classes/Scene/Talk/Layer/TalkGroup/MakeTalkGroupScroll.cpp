/*
 * Gathers the checked friends into a single event that asks the server for a new group. setScroll
 * ties the OK button to make() before the rows are added, and make() looks at the check boxes only
 * when it runs, so the event reflects the checks at the moment of the tap.
 */
#include "Scene/Talk/Layer/TalkGroup/MakeTalkGroupScroll.h"

#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "net/TalkSocket.h"

bool MakeTalkGroupScroll::init() { return initScreen("MakeTalkGroupScroll", "グループ作成"); }

void MakeTalkGroupScroll::setScroll(std::vector<json11::Json> friends) {
    makeOkButton([this] { make(); });
    addRows(friends);
}

void MakeTalkGroupScroll::make() {
    json11::Json::array member{fromString<int>(SaveData::loadString("user_master_id"))};
    std::string name;
    int taken = 0;
    for (Row* row : checkedRows()) {
        member.push_back(row->user_master_id);
        if (taken < 2) {
            if (!name.empty()) name += ",";
            name += row->user_name;
            ++taken;
        }
    }
    name += "…";
    // The player's own id is always the first entry, so a size of 1 means that no friend is
    // checked.
    if (member.size() < 2) {
        notice("グループに招待したいフレンドにチェックを\n入れてから作成ボタンを押してください");
        return;
    }
    const std::string payload = json11::Json(json11::Json::object{{"member", member}, {"name", name}}).dump();
    // Closing on a dropped event would lose the player's choice with no group made.
    if (!TalkSocket::emit("make_talk_group", payload)) {
        notice(TalkSocket::kErrorMessage);
        return;
    }
    QelConsoleUtil::Log("入力：%s", payload.c_str());
    close();
}
