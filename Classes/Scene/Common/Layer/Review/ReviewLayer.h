// The store-review prompt of the town scene (z 14, tag 14). For now an empty layer that
// takes no touch: the prompt's stars and dialogs, which the server drives, come later.
//
// Main thread only.
#pragma once

#include "2d/Layer.h"

class ReviewLayer : public vantor::Layer {
public:
    static ReviewLayer* create();
    bool init() override;

protected:
    ReviewLayer() = default;
};
