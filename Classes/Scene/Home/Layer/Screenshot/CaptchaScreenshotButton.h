// The town menu's camera button ("init/Main/TownMenuLayer/bt_capture.png"). A tap (a touch
// that ends within 30 points of where it began) plays "init/SE/button.mp3", hides every
// direct child of the target that is not in useObjects (pointer identity), draws the target
// with the logo "init/Common/logo_s.png" in its top left corner (anchor (0, 1) at (0, 1280),
// on the target only while it is drawn) into a render texture of the visible size, and saves
// it as "screenShot.png" with alpha under the writable path. Once the file is written (at the
// end of the frame) the hidden children are shown again, the screen flashes white (opacity
// 125 fading out in 0.5 s, z 100000 on the target) and the confirm window
// (CaptchaScreenshotConfirmLayer) opens on the town layer's parent at z 10000.
//
// The button, the target, the town layer and every hidden node are held from the tap until
// the save has come back, so the save's callback never reads a destroyed node, and every
// node it hid is shown again whoever else holds it. The touch handler is installed at each
// entry into the scene. Main thread only.
#pragma once

#include <string>

#include "Tools/QelVector.h"
#include "ui/Button.h"

namespace vantor {
class Texture2D;
}

class TownLayer;

class CaptchaScreenshotButton : public vantor::Button {
public:
    static constexpr const char* kFileName = "screenShot.png";
    static constexpr const char* kLogoPath = "init/Common/logo_s.png";
    static constexpr int kFlashZ = 100000;
    static constexpr int kConfirmZ = 10000;

    /// Null (after logging "target is null") when the target is null.
    static CaptchaScreenshotButton* create(vantor::Node* target, QelVector<vantor::Node*> useObjects, TownLayer* townLayer);
    virtual bool init(vantor::Node* target, QelVector<vantor::Node*> useObjects, TownLayer* townLayer);
    void setup(vantor::Node* target, QelVector<vantor::Node*> useObjects, TownLayer* townLayer);

    /// Hides the target's direct children that are not in useObjects; returns them in child order.
    static QelVector<vantor::Node*> invisibleDesuseObjects(vantor::Node* target, const QelVector<vantor::Node*>& useObjects);
    /// Renders and saves the capture; the rest runs once the file is written.
    void screenshot(vantor::Node* target, QelVector<vantor::Node*> invisibleObjects);
    /// Shows every node of the list again.
    static void restoreInvisibleObjects(const QelVector<vantor::Node*>& invisibleObjects);
    static void flashEffect(vantor::Node* target);
    void popupConfirmLayer(vantor::Texture2D* texture, const std::string& path);

    TownLayer* getTownLayer() const { return townLayer; }

protected:
    CaptchaScreenshotButton() = default;

private:
    TownLayer* townLayer = nullptr;
};
