// The stamp shop ("スタンプショップ"), added to the footer by the main menu's stamp banner
// (z 10, no tag) and by the talk drawer. For now the stand-in page: title and a return
// button that removes the shop from its parent; the packages come with the shop.
//
// Main thread only.
#pragma once

#include "2d/Layer.h"

class StampShopLayer : public vantor::Layer {
public:
    /// A new autoreleased screen; null when init fails.
    static StampShopLayer* create();

    bool init() override;
    void onEnter() override;

protected:
    StampShopLayer() = default;
};
