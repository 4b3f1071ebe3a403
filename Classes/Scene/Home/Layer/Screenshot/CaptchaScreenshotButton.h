// The town menu's camera button ("init/Main/TownMenuLayer/bt_capture.png"). A tap (a touch
// that ends within 30 points of where it began) plays "init/SE/button.mp3", hides every
// direct child of the target that is not in useObjects, draws the target with the logo
// "init/Common/logo_s.png" in its top left corner into a render texture of the visible
// size, saves it as "screenShot.png" under the writable path, and once the file is written
// shows the hidden children again and flashes the screen white (0.5 s, z 100000 on the
// target). The confirm window that shares the picture comes with the sharing screens; for
// now the capture ends with the flash.
//
// Main thread only.
#pragma once

#include <vector>

#include "Tools/QelVector.h"
#include "ui/Button.h"

class TownLayer;

class CaptchaScreenshotButton : public vantor::Button {
public:
    static constexpr const char* kFileName = "screenShot.png";

    static CaptchaScreenshotButton* create(vantor::Node* target, QelVector<vantor::Node*> useObjects, TownLayer* townLayer);
    virtual bool init(vantor::Node* target, QelVector<vantor::Node*> useObjects, TownLayer* townLayer);
    void setup(vantor::Node* target, QelVector<vantor::Node*> useObjects, TownLayer* townLayer);

    /// Hides the target's direct children that are not in useObjects; returns them.
    static QelVector<vantor::Node*> invisibleDesuseObjects(vantor::Node* target, const QelVector<vantor::Node*>& useObjects);
    void screenshot(vantor::Node* target, QelVector<vantor::Node*> invisibleObjects);
    static void restoreInvisibleObjects(const QelVector<vantor::Node*>& invisibleObjects);
    static void flashEffect(vantor::Node* target);

protected:
    CaptchaScreenshotButton() = default;

private:
    TownLayer* _town_layer = nullptr;
};
