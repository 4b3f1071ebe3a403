// The sign-up scene a new player enters from the title (node name "RegistrationScene").
// For now its least form: the scene with its final createScene and create, centred like
// the title, showing a white page titled "新規登録" with the side bars of wide screens,
// swallowing every touch. The seven sign-up steps, the new player's record and the
// preview avatar come with the sign-up work, which ends in the town category map.
//
// Main thread only.
#pragma once

#include "2d/Layer.h"
#include "2d/Scene.h"

class RegistrationScene : public vantor::Layer {
public:
    static constexpr const char* kTitle = "新規登録";

    /// A new autoreleased scene holding a new sign-up layer, placed at (visible width / 2
    /// - 360, visible height / 2 - 640) so that the 720x1280 design area is centred.
    static vantor::Scene* createScene();
    /// Allocates, initialises and autoreleases; null when initialising fails.
    static RegistrationScene* create();

    bool init() override;
    void onEnter() override;

protected:
    RegistrationScene() = default;
};
