// One user of the friend and check lists, as the server sends it: {"user_master_id" (int),
// "user_name", "comment", "relations" (strings)}. Missing or mistyped values read as 0 or "".
#pragma once

#include <string>

#include "json/json11.hpp"

struct FriendUserRecord {
    int user_master_id = 0;
    std::string user_name;
    std::string comment;
    std::string relations;

    static FriendUserRecord fromJson(const json11::Json& user) {
        FriendUserRecord r;
        r.user_master_id = user["user_master_id"].int_value();
        r.user_name = user["user_name"].string_value();
        r.comment = user["comment"].string_value();
        r.relations = user["relations"].string_value();
        return r;
    }
    json11::Json toJson() const {
        return json11::Json::object{{"user_master_id", user_master_id},
                                    {"user_name", user_name},
                                    {"comment", comment},
                                    {"relations", relations}};
    }
    bool operator==(const FriendUserRecord& o) const { return user_master_id == o.user_master_id; }
};
