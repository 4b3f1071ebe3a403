// An OK popup for a long text in a small font inside the 620x900 frame (the purchase
// screen shows a reply's "debug" member in it). Lines wrap 40 points inside the frame;
// there is no scrolling, and text that does not fit is cut. OK fades the popup for
// 0.15 s and removes it; there is no callback and no sound. A tap anywhere else does
// nothing. Built when it enters the scene.
#pragma once

#include <string>

#include "2d/Layer.h"

class DebugPopupOk : public vantor::Layer {
public:
    static DebugPopupOk* create(const std::string& text);
    virtual bool init(const std::string& text);
    void setPopup(const std::string& text);

protected:
    DebugPopupOk() = default;

private:
    using vantor::Layer::init;
};
