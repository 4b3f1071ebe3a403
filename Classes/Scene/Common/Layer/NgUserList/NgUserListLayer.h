// The block list ("ブロック設定"), opened by the main menu at z 8, tag 5. For now the
// stand-in page: title and return button; the list from "ng_user/get_ng_user_list.php?"
// comes with the friend screens.
//
// Main thread only.
#pragma once

#include "2d/Layer.h"

class NgUserListLayer : public vantor::Layer {
public:
    /// A new autoreleased screen; null when init fails.
    static NgUserListLayer* create();

    bool init() override;
    void onEnter() override;

protected:
    NgUserListLayer() = default;
};
