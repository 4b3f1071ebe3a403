// The title screen's entry as start-up and the older requester use it: a scene holding
// the title layer, which names itself "TitleScene". The title screen's own behaviour
// (registration, user check, start data) is built on this layer.
#pragma once

#include "2d/Layer.h"
#include "2d/Scene.h"

namespace vantor {
class Node;
}

class TitleScene : public vantor::Layer {
public:
    /// A new, autoreleased scene whose first child after its camera is a new title layer,
    /// placed so that the 720x1280 design area is centred on the visible area.
    static vantor::Scene* createScene();
    VANTOR_CREATE_FUNC(TitleScene)

    bool init() override;

    /// Adds the side bars ("init/Common/side.png", names "left_sprite" and "right_sprite")
    /// to node when the visible area is wider than 9:16 by at least a whole pixel a side.
    static void cutLeftAndRightVisibleSpace(vantor::Node* node);

protected:
    TitleScene() = default;
};
