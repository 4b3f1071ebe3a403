// A full-screen layer that keeps every touch from what lies under it while it is shown:
// touch began claims every touch, and moved, ended and cancelled do nothing. A screen of
// this kind routes a swallowing listener to these handlers (popup_parts::routeTouchesToLayer)
// and takes its taps through its own buttons and lists, which sit above it.
#pragma once

#include "2d/Layer.h"

class SwallowingLayer : public vantor::Layer {
public:
    bool onTouchBegan(vantor::Touch*, vantor::Event*) override { return true; }
    void onTouchMoved(vantor::Touch*, vantor::Event*) override {}
    void onTouchEnded(vantor::Touch*, vantor::Event*) override {}
    void onTouchCancelled(vantor::Touch*, vantor::Event*) override {}

protected:
    SwallowingLayer() = default;
};
