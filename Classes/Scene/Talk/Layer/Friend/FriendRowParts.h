// The parts a friend screen's user row is made of, alike on the check lists and the
// recommended users list: the name area that opens the user (bound to the list), the
// thumbnail and the name. Internal to the friend screens.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "2d/Label.h"
#include "2d/MenuItem.h"
#include "2d/Node.h"
#include "2d/Sprite.h"
#include "Common/ScrollAbleMenu.h"
#include "Scene/Talk/Layer/Friend/FriendListLayout.h"
#include "Scene/Talk/Layer/TalkListParts.h"
#include "Scene/Talk/TalkScene.h"
#include "json/json11.hpp"
#include "ui/ScrollView.h"

namespace friend_row {

/// The name area of a row h high: 500 x h from the row's left end (menu at (250, h / 2),
/// z 1) running onTap, limited to view when there is one. Returns its item.
inline vantor::MenuItemSprite* addNameArea(vantor::Node* row, float h, const std::function<void(vantor::Ref*)>& onTap,
                                           vantor::ScrollView* view) {
    vantor::MenuItemSprite* item =
        vantor::MenuItemSprite::create(talk_parts::plainSprite(500, h), talk_parts::plainSprite(500, h), onTap);
    item->setPosition(vantor::Vec2::ZERO);
    ScrollAbleMenu* menu = ScrollAbleMenu::create(item, nullptr);
    menu->setPosition(vantor::Vec2(250, h / 2));
    menu->setScrollView(view, [] {}, [](vantor::Vec2) {});
    row->addChild(menu, 1);
    return item;
}

/// thumbnail at (60, h / 2), scale 0.8, z 150, with the user's picture asked for.
inline void addThumbnail(vantor::Node* row, float h, vantor::Sprite* thumbnail, int userMasterId) {
    thumbnail->setScale(0.8f);
    thumbnail->setPosition(vantor::Vec2(60, h / 2));
    row->addChild(thumbnail, 150);
    TalkScene::getThumbnailRequest(thumbnail, userMasterId);
}

/// The user's name in dark Helvetica 35.1 from (130, h / 2), z 200.
inline vantor::Label* addName(vantor::Node* row, float h, const std::string& name) {
    vantor::Label* label = talk_parts::label(name, 35.1f, vantor::Color4B(43, 43, 43, 255));
    label->setAnchorPoint(vantor::Vec2(0, 0.5f));
    label->setPosition(vantor::Vec2(130, h / 2));
    row->addChild(label, 200);
    return label;
}

/// Makes a row (makeRow) for every user of users that has none in rows yet, set up for
/// screen with a name area that runs onTapUser(id), into container (z 1) and rows. Returns
/// all rows in name order, for stacking.
template <class Row, class Screen>
std::vector<vantor::Node*> addRowsByName(Screen* screen, const std::vector<json11::Json>& users, std::vector<Row*>& rows,
                                         vantor::Node* container, const std::function<Row*()>& makeRow,
                                         const std::function<void(int)>& onTapUser) {
    std::unordered_set<int> held;
    for (Row* row : rows) held.insert(row->user_master_id);
    for (const json11::Json& user : users) {
        const int id = user["user_master_id"].int_value();
        if (held.count(id) != 0) continue;
        Row* row = makeRow();
        if (row == nullptr) continue;
        row->setFriend(user, [onTapUser, id](vantor::Ref*) { onTapUser(id); }, screen);
        container->addChild(row, 1);
        rows.push_back(row);
        held.insert(id);
    }
    const std::vector<vantor::Node*> created(rows.begin(), rows.end());
    return FriendListLayout::sortedByName(
        created, [](vantor::Node* n) -> const std::string& { return static_cast<Row*>(n)->user_name; });
}

/// Takes the users ids out of a list screen: their records out of users, their rows out of
/// rows and off the screen. The caller lays the list out again.
template <class Row>
void removeUsers(std::vector<json11::Json>& users, std::vector<Row*>& rows, const std::vector<int>& ids) {
    for (int id : ids) {
        users.erase(std::remove_if(users.begin(), users.end(),
                                   [id](const json11::Json& u) { return u["user_master_id"].int_value() == id; }),
                    users.end());
        auto row = std::find_if(rows.begin(), rows.end(), [id](Row* r) { return r->user_master_id == id; });
        if (row != rows.end()) {
            (*row)->removeFromParentAndCleanup(true);
            rows.erase(row);
        }
    }
}

} // namespace friend_row
