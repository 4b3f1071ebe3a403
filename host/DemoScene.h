// The host's built-in scene (--demo): a few coloured shapes in motion, drawn with the
// renderer's quad commands alone, so a run of the host shows and tests something that
// depends on no game code; a marker follows the touch (the mouse in a window).
#pragma once

#include "2d/Scene.h"

namespace quillmoor::host {

class DemoScene : public vantor::Scene {
public:
    VANTOR_CREATE_FUNC(DemoScene)

    bool init() override;

protected:
    DemoScene() = default;
};

} // namespace quillmoor::host
