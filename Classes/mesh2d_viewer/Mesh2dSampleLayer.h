// The model viewer: a layer that shows the viewer's models (LAppMesh2DManager) through
// its view node, for looking at a model set on its own. Nothing in the game opens it.
//
// The models come from the writable path's "Resources/Mesh2D/100/" folder (the four
// facing settings files with what they name). Release LAppMesh2DManager after the layer
// has left the scene; that puts the platform manager that was installed before back.
//
// The host has no mode that opens it yet: such a mode would put a model set (for now one
// written by the fixture writer, as tests/mesh2d_platform/ViewerTest.cpp does) under the
// writable path and run createScene().
#pragma once

#include "2d/Layer.h"

class LAppView;

class Mesh2dSampleLayer : public vantor::Layer {
public:
    VANTOR_CREATE_FUNC(Mesh2dSampleLayer)
    // A scene holding only the viewer layer.
    static vantor::Scene* createScene();

    bool init() override;
    void onEnter() override;

    // A model of scale 1.2.
    void addModel();
    void removeModel();

    LAppView* getView() const { return view; }

protected:
    Mesh2dSampleLayer() = default;

private:
    LAppView* view = nullptr;
};
