// The title's blinking tap-to-start picture ("init/Title/bt_start.png"). Once in a running
// scene it fades in over 2 s and out over 2 s, forever. The title places it at (360, 165)
// from tap-to-start until the tap. Node name "TouchScreenSprite" (replay scripts wait for it).
#pragma once

#include "2d/Sprite.h"

class TouchScreenSprite : public vantor::Sprite {
public:
    static constexpr const char* kPicture = "init/Title/bt_start.png";

    /// A new autoreleased sprite; null when the picture cannot be loaded.
    static TouchScreenSprite* create();

    void onEnter() override;
    /// Starts the endless fade-in, fade-out.
    void blinkingAction();

protected:
    TouchScreenSprite() = default;
};
