/*
 * Works out which ids of a numbered JSON list are absent from the comma-joined text saved under
 * the same key, and shows or hides the sprite accordingly. Creation only stores the key and list;
 * the comparison waits for onEnter, which fills _pending_ids. newMarkDataSave then writes those
 * ids out, so it has no effect before the first entry.
 */
#include "Common/NewMarkSprite.h"

#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"

NewMarkSprite* NewMarkSprite::create(std::string key, json11::Json list) {
    auto* badge = new NewMarkSprite();
    return vantor::autoreleaseIfInit(badge, badge->init(key, list));
}

bool NewMarkSprite::init(const std::string& key, const json11::Json& list) {
    if (!Sprite::initWithFile("init/Common/circle_red.png")) return false;
    QelConsoleUtil::Log("NewMarkSprite::init()");
    _pending_ids.clear();
    _key = key;
    _list = list;
    return true;
}

std::string NewMarkSprite::entryId(int index) const { return _list[std::to_string(index)][_key].string_value(); }

void NewMarkSprite::onEnter() {
    Sprite::onEnter();
    // Decided afresh at each entry, so a badge that enters again lists its ids once.
    _pending_ids.clear();
    const std::string seenText = SaveData::loadString(_key.c_str());
    const int count = countJsonData(_list);
    QelVector<std::string> seen;
    if (!seenText.empty()) seen = split(seenText, ",");
    for (int i = 0; i < count; ++i) {
        const std::string id = entryId(i);
        // An entry without a string id has nothing to remember.
        if (id.empty()) continue;
        // With "1,2" saved and list ids 2, 3 and 4, id 2 is skipped and the pending text becomes
        // "3,4".
        if (!seenText.empty() && seen.find(id)) continue;
        if (!_pending_ids.empty()) _pending_ids += ",";
        _pending_ids += id;
    }
    if (_pending_ids.empty()) setVisible(false);
    // Must follow the hide above, so that this key wins even with nothing pending.
    if (_key == "notification") setVisible(true);
}

void NewMarkSprite::newMarkDataSave() {
    if (_pending_ids.empty()) return;
    // Read again here, so ids saved under this key since onEnter are kept: "1,2" with "3,4"
    // pending is stored as "1,2,3,4".
    const std::string seen = SaveData::loadString(_key.c_str());
    SaveData::saveString(_key.c_str(), seen.empty() ? _pending_ids : seen + "," + _pending_ids);
    _pending_ids.clear();
    setVisible(false);
}
