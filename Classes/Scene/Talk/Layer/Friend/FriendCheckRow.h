// What a row of a friend check-list holds, alike on the drawer's friend check-lists (the
// friend requests and removals) and on the group check-lists (invitation, group making):
// the tick mark, whether it is ticked, the user's record and the name label. Each list
// draws its own row around them; the record and the tick are kept here, once.
//
// Main thread only.
#pragma once

#include <string>

#include "2d/Node.h"
#include "json/json11.hpp"

namespace vantor {
class Label;
class Sprite;
}

class FriendCheckRow : public vantor::Node {
public:
    static constexpr const char* kTickPicture = "init/Talk/bt_check.png";
    static constexpr const char* kNoTickPicture = "init/Talk/bt_check_gray.png";

    vantor::Sprite* checkSprite = nullptr;
    bool isChecked = false;
    std::string user_name;
    std::string comment;
    int user_master_id = 0;
    std::string relations;

    vantor::Label* getNameLabel() const { return _name_label; }

protected:
    FriendCheckRow() = default;

    /// Keeps the user's record ({"user_master_id", "user_name", "comment", "relations"}; a
    /// missing or mistyped value reads as 0 or "").
    void keepUser(const json11::Json& user);
    /// Ticks or unticks the row; the tick mark (when there is one) shows the matching picture.
    void setTicked(bool ticked);

    vantor::Label* _name_label = nullptr;
};
