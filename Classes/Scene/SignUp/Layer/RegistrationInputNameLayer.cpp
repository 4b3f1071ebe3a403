/*
 * Collects a nickname and a sex and lets the user on once both the device and the server accept
 * them. Edit box events and picture taps write into the scene's record, and the hint, the check
 * mark and the request are all derived from that record. A tap on next runs the device check, then
 * the request, and the reply callback makes the step change. The form sprite doubles as the mark
 * that the children are already built.
 */
#include "Scene/SignUp/Layer/RegistrationInputNameLayer.h"

#include "2d/NineSliceSprite.h"
#include "Scene/SignUp/Layer/RegistrationStepParts.h"
#include "Tools/EditBoxUtil.h"
#include "Tools/Helpers.h"
#include "Tools/KeyboardCloseLayer.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/Utility.h"
#include "input/Touch.h"
#include "net/HostManager.h"
#include "net/HttpConnect.h"

using namespace registration;

namespace {
constexpr const char* kNote = "※ニックネーム、性別は一度決めた後は変更できません。\nご注意ください。";
const vantor::Vec2 kManPosition(220, 495);
const vantor::Vec2 kWomanPosition(500, 495);
}

void RegistrationInputNameLayer::onEnter() {
    Layer::onEnter();
    setup();
    initEventListener();
}

void RegistrationInputNameLayer::setup() {
    if (getChildByTag(kFormTag) != nullptr) return;  // built once; a re-entry keeps the typed text
    addStepBack(this, 1);
    addTitleBar(this, 1005, 110, "ニックネームを入力してください");
    addTitleBar(this, 750, 150, "性別を選択してください。");
    manButton = addPicture(this, "init/Tutorial/thumb_man.png", kManPosition, 2);
    womanButton = addPicture(this, "init/Tutorial/thumb_woman.png", kWomanPosition, 2);
    nextButton = addPicture(this, "init/Tutorial/bt_next.png", vantor::Vec2(360, 120), 2, kNextTag);
    vantor::Sprite* form = addPicture(this, "init/Tutorial/form.png", vantor::Vec2(360, 900), 1, kFormTag);

    addText(this, kNote, 27, vantor::Color4B(0, 0, 0, 255), vantor::Vec2(360, 252), 1);
    hint = addText(this, kHint, 30, vantor::Color4B(140, 140, 140, 255), vantor::Vec2(200, 900), 1);
    // The left-middle anchor makes the hint start at x 200 instead of being centred there.
    if (hint != nullptr) hint->setAnchorPoint(vantor::Vec2(0.f, 0.5f));

    if (form != nullptr) {
        const char* frame = "init/Tutorial/form_range.png";
        // This sprite is never added to the layer; it serves to measure the frame picture, so that
        // the box gets the same size. Without the picture the box falls back to 400 by 60.
        vantor::Sprite* probe = vantor::Sprite::create(frame);
        const vantor::Size size = probe != nullptr ? probe->getContentSize() : vantor::Size(400, 60);
        vantor::EditBox* box = vantor::EditBox::create(size, frame);
        if (box != nullptr) {
            box->setAnchorPoint(vantor::Vec2(0.f, 0.5f));
            // The box is a child of the form, so this is in the form's own coordinates: 30 from
            // its left edge, at half its height.
            box->setPosition(vantor::Vec2(30, form->getContentSize().height / 2));
            box->setInputMode(vantor::EditBox::InputMode::SINGLE_LINE);
            box->setFontColor(vantor::Color3B(0, 0, 0));
            box->setFont("Helvetica", 30);
            box->setMaxLength(kMaxLength);
            box->setReturnType(vantor::EditBox::KeyboardReturnType::DONE);
            // Without the delegate no keystroke would reach the record, and the checks would see
            // an empty name.
            box->setDelegate(this);
            form->addChild(box, 1, kEditBoxTag);
        }
    }
    if (RegistrationScene* scene = sceneOf(this)) {
        // Brings the check mark back for a sex already in the record; with any other value neither
        // picture is marked.
        if (scene->getSex() == 1 || scene->getSex() == 2) setupSexButton();
    }
    updateForm();
}

vantor::EditBox* RegistrationInputNameLayer::getEditBox() const {
    vantor::Node* form = getChildByTag(kFormTag);
    // The box hangs under the form, not under the layer, so the lookup takes two steps and gives
    // null if either is absent.
    return form ? dynamic_cast<vantor::EditBox*>(form->getChildByTag(kEditBoxTag)) : nullptr;
}

void RegistrationInputNameLayer::setupSexButton() {
    // The old mark goes first, so a change of sex moves the mark instead of leaving one on each
    // picture.
    removeChildByTag(kCheckTag);
    RegistrationScene* scene = sceneOf(this);
    const bool woman = scene != nullptr && scene->getSex() == 2;
    addPicture(this, "init/Tutorial/thumb_l_check.png", woman ? kWomanPosition : kManPosition, 2, kCheckTag);
}

void RegistrationInputNameLayer::updateForm() {
    RegistrationScene* scene = sceneOf(this);
    // Without a scene there is no name to read, and the hint is shown.
    if (hint != nullptr) hint->setVisible(scene == nullptr || scene->getUserName().empty());
}

// --- Edit box ---

void RegistrationInputNameLayer::editBoxEditingDidBegin(vantor::EditBox* box) {
    // Hidden regardless of the record, because the user is about to type where the hint stands.
    if (hint != nullptr) hint->setVisible(false);
    recreateKeyboardCloseDetectLayer(box, false);
}

// The record already holds the typed text at this point, so the hint returns just when the name
// was left empty.
void RegistrationInputNameLayer::editBoxEditingDidEnd(vantor::EditBox*) { updateForm(); }

void RegistrationInputNameLayer::editBoxTextChanged(vantor::EditBox*, const std::string& text) {
    if (RegistrationScene* scene = sceneOf(this)) scene->setUserName(text);
}

void RegistrationInputNameLayer::editBoxReturn(vantor::EditBox*) {}

void RegistrationInputNameLayer::recreateKeyboardCloseDetectLayer(vantor::EditBox* box, bool swallow) {
    // The predicate is true for points outside the form, so touches on the form itself are told
    // apart from touches elsewhere.
    keyboard_close::recreateLayer(this, box, swallow, 3, kKeyboardCloseTag, [this](const vantor::Vec2& at) {
        return !Utility::containsPoint(getChildByTag(kFormTag), at);
    });
}

// --- Touches ---

void RegistrationInputNameLayer::onStepTouch(vantor::Touch* touch) {
    QelConsoleUtil::Log("touch RegistrationInputNameLayer!");
    const vantor::Vec2 at = touch->getLocation();
    if (Utility::containsPoint(nextButton, at)) {
        playButtonSound();
        checkDataRequest();
    } else if (Utility::containsPoint(manButton, at)) {
        playButtonSound();
        chooseSex(1);
    } else if (Utility::containsPoint(womanButton, at)) {
        playButtonSound();
        chooseSex(2);
    }
}

void RegistrationInputNameLayer::chooseSex(int sex) {
    RegistrationScene* scene = sceneOf(this);
    if (scene == nullptr) return;
    // The part numbers are reset along with the sex, so a hair, eye or mouth picked for one sex is
    // not carried over to the other. A tap on the sex already chosen resets them too.
    scene->setSex(sex);
    scene->setAvatarNoHair(1);
    scene->setAvatarNoEye(1);
    scene->setAvatarNoMouth(1);
    setupSexButton();
}

// --- The check ---

void RegistrationInputNameLayer::checkDataRequest() {
    RegistrationScene* scene = sceneOf(this);
    if (scene == nullptr) return;
    // An empty message means the name passed. Otherwise the message is shown and no request goes
    // out.
    const std::string message = EditBoxUtil::checkEditBox(scene->getUserName(), "ニックネーム", kMaxLength);
    if (!message.empty()) {
        showMessage(this, message);
        return;
    }
    // The name is free text, so it is encoded to keep characters such as "&" or "=" from splitting
    // the body. A name "Taro" with sex 2 gives "user_name=Taro&sex=2".
    const std::string body = "user_name=" + URLEncode(scene->getUserName()) + "&sex=" + toString(scene->getSex());
    HttpConnect::sendHttpRequest(this, HostManager::getInstance()->getHostName() + "user/check_user_data.php",
                                 &RegistrationInputNameLayer::checkDataCallback, body);
}

void RegistrationInputNameLayer::checkDataCallback(vantor::HttpClient* client, vantor::HttpResponse* response) {
    json11::Json reply;
    // On a refused reply the step stays as it is, and the user can change the name and tap next
    // again.
    if (!readAcceptedReply(client, response, reply)) return;
    if (RegistrationScene* scene = sceneOf(this)) scene->moveNext();
}
