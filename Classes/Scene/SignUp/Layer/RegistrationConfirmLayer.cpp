/*
 * Shows the chosen nickname for confirmation and moves the scene one step back or forward. The
 * fixed parts are built on the first entry only, while the nickname label has its own method
 * because the name can change between visits.
 */
#include "Scene/SignUp/Layer/RegistrationConfirmLayer.h"

#include "Scene/SignUp/Layer/RegistrationStepParts.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/Utility.h"
#include "input/Touch.h"

using namespace registration;

void RegistrationConfirmLayer::onEnter() {
    Layer::onEnter();
    setup();
    initEventListener();
}

void RegistrationConfirmLayer::setup() {
    // onEnter can run again on the same layer; without this guard each entry would stack another
    // set of pictures and buttons.
    if (built) return;
    built = true;
    addPicture(this, "init/Tutorial/bk_tutorial.png", vantor::Vec2(360, 640), 0);
    addStepBack(this, 3);
    addTitleBar(this, 1005, 170, "これでよろしいですか？");
    redoButton = addPicture(this, "init/Tutorial/bt_redo.png", vantor::Vec2(220, 120), 2, kRedoTag);
    okButton = addPicture(this, "init/Tutorial/bt_ok.png", vantor::Vec2(500, 120), 2, kOkTag);
    addText(this, "※ニックネーム、性別は一度決めた後は変更できません。\nご注意ください。", 24,
            vantor::Color4B(0, 0, 0, 255), vantor::Vec2(360, 252), 1);
}

void RegistrationConfirmLayer::setupUserNameLabel() {
    // The old label goes first, or two nicknames would be drawn over each other. Without a scene
    // the new label is empty.
    removeChildByTag(kNameTag);
    RegistrationScene* scene = sceneOf(this);
    addText(this, scene ? scene->getUserName() : "", 36, vantor::Color4B(0, 0, 0, 255), vantor::Vec2(360, 805), 1,
            kNameTag);
}

void RegistrationConfirmLayer::onStepTouch(vantor::Touch* touch) {
    QelConsoleUtil::Log("touch RegistrationConfirmLayer!");
    const vantor::Vec2 at = touch->getLocation();
    // The buttons are tested in turn, so one touch moves at most one step.
    if (Utility::containsPoint(redoButton, at)) {
        playButtonSound();
        sceneOf(this)->movePrevious();
    } else if (Utility::containsPoint(okButton, at)) {
        playButtonSound();
        sceneOf(this)->moveNext();
    }
}
