// The owned-item list ("アイテム一覧"), opened by the main menu at z 11, tag 8. For now the
// stand-in page: title and return button; the list from "user/get_user_item_list.php?a=a"
// comes with the wardrobe screens.
//
// Main thread only.
#pragma once

#include "2d/Layer.h"

class UserItemListLayer : public vantor::Layer {
public:
    /// A new autoreleased screen; null when init fails.
    static UserItemListLayer* create();

    bool init() override;
    void onEnter() override;

protected:
    UserItemListLayer() = default;
};
