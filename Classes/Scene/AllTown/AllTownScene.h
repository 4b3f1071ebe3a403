// The town category map (node name "AllTownScene"). For now the part the app chrome needs:
// its footer, whose may-touch always answers true, whose avatar-changed callback does
// nothing and whose coin-changed callback is onChangeCoinCount; the scene hosts it. No
// screen of the map adds it yet. The map itself comes with the town.
//
// Main thread only.
#pragma once

#include "2d/Layer.h"
#include "2d/Scene.h"

class FooterLayer;

class AllTownScene : public vantor::Layer {
public:
    /// A new autoreleased scene holding a new map layer, centred on the visible area.
    static vantor::Scene* createScene();
    VANTOR_CREATE_FUNC(AllTownScene)

    bool init() override;

    /// A new footer with the map's callbacks, hosted by this scene (not yet added).
    FooterLayer* createFooterLayer();
    /// The coin widget re-reads the balance, when there is one.
    void onChangeCoinCount();

protected:
    AllTownScene() = default;
};
