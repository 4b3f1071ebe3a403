// The "new" badge: a small red circle on a button that shows while some entry of a
// server list has an id that is not yet in the seen list stored under a key.
//
//   auto* badge = NewMarkSprite::create("info_id", footerData["info_list"]);
//   badge->setAnchorPoint(Vec2(1, 1));
//   badge->setPosition(button->getContentSize());
//   button->addChild(badge);
//   ...                          // the player opened the news page:
//   badge->newMarkDataSave();    // its ids are seen now; the badge hides
//
// The key is both the key-value store key of the seen list (ids joined with ",", in
// the order they were seen) and the field of each list entry that holds its id (a
// string; any other value reads as ""). The list is a numbered JSON list (keys "0",
// "1", ...). Visibility is decided on every entry into the scene; under the key
// "notification" the badge always shows.
#pragma once

#include <string>

#include "2d/Sprite.h"
#include "json11.hpp"

class NewMarkSprite : public vantor::Sprite {
public:
    /// Null when the picture cannot be loaded.
    static NewMarkSprite* create(std::string key, json11::Json list);
    virtual bool init(const std::string& key, const json11::Json& list);

    /// Decides whether to show (see the header comment).
    void onEnter() override;
    /// Adds the pending ids to the seen list and hides; nothing when none are pending.
    void newMarkDataSave();

    /// The unseen ids joined with ",", as found at the last entry.
    const std::string& getPendingIds() const { return _pending_ids; }

protected:
    NewMarkSprite() = default;

private:
    std::string entryId(int index) const;

    std::string _pending_ids;
    std::string _key;
    json11::Json _list;
};
