// The present box ("プレゼント一覧"), opened by the footer as its content at z 1, tag 1.
// For now the stand-in page: title and a return button that removes the box from its
// parent; the pages of presents come with the shop and rewards.
//
// Main thread only.
#pragma once

#include "2d/Layer.h"

class PresentListLayer : public vantor::Layer {
public:
    /// A new autoreleased screen; null when init fails.
    static PresentListLayer* create();

    bool init() override;
    void onEnter() override;

protected:
    PresentListLayer() = default;
};
