// Shared pieces of the profile suites: profile replies with chosen buttons, and the parts of
// the OK and yes/no popups a test reads and taps.
#pragma once

#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "Common/PopupNoYes.h"
#include "Common/PopupOk.h"
#include "json11.hpp"

namespace profiletest {

using json11::Json;

inline const std::vector<std::string>& kinds() {
    static const std::vector<std::string> all{"ng_unregist",  "ng_regist",   "talk",
                                              "talk_invalid", "profile_change", "application",
                                              "application_invalid", "application_cancel", "friend_remove"};
    return all;
}

/// "profile_popup_data" with the given kinds visible, each with the message "<kind>!".
inline Json cardData(const std::vector<std::string>& visible, const std::string& comment = "よろしく",
                     const std::string& back = "init/Profile/back/back_1.png") {
    Json::object data{{"comment", comment}, {"title_name", "さくら"}, {"back_image", back}};
    for (const std::string& kind : kinds()) {
        bool shown = false;
        for (const auto& v : visible) shown = shown || v == kind;
        data["button_data_" + kind] = Json::object{{"is_visible", shown}, {"message", kind + "!"}};
    }
    return Json(data);
}

/// A whole profile reply.
inline std::string profileReply(const std::vector<std::string>& visible, const std::string& comment = "よろしく") {
    const Json avatar = Json::object{{"avatar_no_hair", 1},       {"avatar_no_eye", 1},        {"avatar_no_mouth", 1},
                                     {"avatar_no_head", 1},       {"avatar_no_upper_body", 1}, {"avatar_no_lower_body", 1},
                                     {"sex", 2}};
    return Json(Json::object{{"avatar_data", avatar}, {"profile_popup_data", cardData(visible, comment)}}).dump();
}

/// The index-th item of the menu in a popup's frame (OK: 0; No: 0, Yes: 1).
inline vantor::MenuItem* popupItem(vantor::Sprite* frame, size_t index) {
    if (frame == nullptr) return nullptr;
    for (vantor::Node* child : frame->getChildren())
        if (auto* menu = dynamic_cast<vantor::Menu*>(child))
            if (index < menu->getChildren().size()) return dynamic_cast<vantor::MenuItem*>(menu->getChildren()[index]);
    return nullptr;
}

/// The text of a popup's frame.
inline std::string popupText(vantor::Sprite* frame) {
    if (frame == nullptr) return "<no frame>";
    for (vantor::Node* child : frame->getChildren())
        if (auto* label = dynamic_cast<vantor::Label*>(child)) return label->getString();
    return "<no text>";
}

} // namespace profiletest
