// The model viewer's drawing node: converts touches (one finger drags the face and taps
// walk the models) and draws the viewer's models in its own render command each frame.
//
// Device coordinates are the touch's view coordinates (origin top-left, y down); the
// screen rectangle is x -1 .. 1 and y -h/w .. h/w, y up. A move drags the faces to the
// point the finger moved from (the tracker's point before the move), so they trail it by
// one move. The render command pushes the engine's model-view matrix, loads the node's
// transform, runs the manager's frame and pops it again.
#pragma once

#include <cstdint>
#include <vector>

#include "2d/Node.h"
#include "framework/M2DMatrix44.h"
#include "framework/M2DViewMatrix.h"
#include "mesh2d_viewer/TouchManager.h"
#include "renderer/CustomCommand.h"

namespace vantor {
class EventListenerTouchAllAtOnce;
class Touch;
}

class LAppView : public vantor::Node {
public:
    VANTOR_CREATE_FUNC(LAppView)

    void onEnter() override;
    void onExit() override;
    void draw(vantor::Renderer* renderer, const vantor::Mat4& transform, uint32_t flags) override;

    void touchesBegan(const std::vector<vantor::Touch*>& touches);
    void touchesMoved(const std::vector<vantor::Touch*>& touches);
    void touchesEnded(const std::vector<vantor::Touch*>& touches);

    void updateViewMatrix(float shiftX, float shiftY, float centerX, float centerY, float scale);
    // Device to screen, then through the inverse view matrix.
    float transformViewX(float deviceX) const;
    float transformViewY(float deviceY) const;
    // Device to screen.
    float transformScreenX(float deviceX) const;
    float transformScreenY(float deviceY) const;

    const mesh2d::framework::M2DViewMatrix& getViewMatrix() const { return viewMatrix; }
    const TouchManager& getTouchManager() const { return touchMgr; }

protected:
    LAppView() = default;

private:
    TouchManager touchMgr;
    mesh2d::framework::M2DMatrix44 deviceToScreen;
    mesh2d::framework::M2DViewMatrix viewMatrix;
    vantor::CustomCommand command;
    vantor::EventListenerTouchAllAtOnce* listener = nullptr;
};
