/*
 * Runs the sign-up as a row of step layers driven by one name, layerName. Entering the scene
 * requests the avatar list; its reply builds the steps, hands the list to the two that use it and
 * makes the first move. A move sets layerName, then layoutSteps slides the layers and
 * callLayerFunction schedules the preview avatar, which addModel prepares and addModelCallback
 * puts on screen. The busy flag is raised by a move and lowered when the slides end, so moves need
 * the steps to exist.
 */
#include "Scene/SignUp/RegistrationScene.h"

#include <cstdio>

#include "2d/Transition.h"
#include "Analysis/SankeyDiagramDataPoster.h"
#include "Common/PopupParts.h"
#include "Scene/AllTown/AllTownScene.h"
#include "Scene/SignUp/Layer/RegistrationChoiceGachaLayer.h"
#include "Scene/SignUp/Layer/RegistrationConfirmLayer.h"
#include "Scene/SignUp/Layer/RegistrationFinishLayer.h"
#include "Scene/SignUp/Layer/RegistrationGachaAnimationLayer.h"
#include "Scene/SignUp/Layer/RegistrationGachaResultLayer.h"
#include "Scene/SignUp/Layer/RegistrationInputNameLayer.h"
#include "Scene/SignUp/Layer/RegistrationSelectAvatarLayer.h"
#include "Scene/Title/TitleScene.h"
#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "base/Director.h"
#include "input/EventListener.h"
#include "mesh2d_app/Mesh2DAppModel.h"
#include "net/HostManager.h"
#include "net/HttpConnect.h"
#include "platform/AppsFlyerJni.h"

// The order is a contract: the index here is also the position in steps, the tag minus
// kFirstStepTag and the case number in moveNext, so a new step has to change them together.
const char* const RegistrationScene::kStepNames[7] = {"name_layer",      "avatar_layer", "confirm_layer", "choice_layer",
                                                      "animation_layer", "result_layer", "finish_layer"};

namespace {

// The index of the step after name; an unknown name (or none yet) starts at the first.
int nextIndexOf(const std::string& name) {
    // Stops before finish_layer, which has no next step and is handled by moveNext before this
    // call; avatar_layer at index 1 gives 2.
    for (int i = 0; i < 6; ++i)
        if (name == RegistrationScene::kStepNames[i]) return i + 1;
    return 0;
}

} // namespace

vantor::Scene* RegistrationScene::createScene() {
    auto* scene = vantor::Scene::create();
    auto* layer = RegistrationScene::create();
    if (layer == nullptr) return scene;
    const vantor::Size visible = vantor::Director::getInstance()->getVisibleSize();
    // The layer is laid out for 720 by 1280 points, so half of that is taken from the visible
    // centre: a visible width of 800 shifts it right by 400 - 360 = 40.
    layer->setPosition(visible.width / 2.f - 360.f, visible.height / 2.f - 640.f);
    scene->addChild(layer);
    return scene;
}

bool RegistrationScene::init() {
    SankeyDiagramDataPoster::getInstance()->postData(kSankeyOpened);
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("RegistrationScene::init()");
    setBodyFlg = 0;
    setName("RegistrationScene");
    // Cut to whole points; this is the distance between neighbouring steps in layoutSteps.
    visibleWidth = static_cast<int>(vantor::Director::getInstance()->getVisibleSize().width);
    userMasterId = fromString<int>(SaveData::loadString("user_master_id"));
    userName.clear();
    sex = -1;
    avatarNoHair = avatarNoEye = avatarNoMouth = 1;
    avatarNoHead = avatarNoUpperBody = avatarNoLowerBody = 0;
    return true;
}

RegistrationScene::~RegistrationScene() = default;

void RegistrationScene::onEnter() {
    Layer::onEnter();
    userCheckRequest();
}

void RegistrationScene::onExit() {
    Layer::onExit();
    // A composition that finishes after the scene has gone shows nothing.
    previewGuard.cancel();
}

// --- The avatar list ---

void RegistrationScene::userCheckRequest() {
    const std::string url = HostManager::getInstance()->getHostName() + "user/get_avatar_list.php?a=a" +
                            "&resource_version=" + SaveData::loadString("resource_version");
    HttpConnect::sendHttpRequest(this, url, &RegistrationScene::userCheckCallback);
}

void RegistrationScene::userCheckCallback(vantor::HttpClient* client, vantor::HttpResponse* response) {
    const std::string body = HttpConnect::getHttpResponse(client, response);
    if (body == HttpConnect::kNotConnect || body == HttpConnect::kResponseNG) return;
    // A resend of the list request may answer again once the steps exist.
    if (steps.size() > 0) return;
    QelConsoleUtil::Log("%s", body.c_str());
    std::string err;
    const json11::Json reply = json11::Json::parse(body, err);
    const json11::Json& list = reply["avatar_item_list"];
    // A missing or malformed list becomes an empty object, so both setup calls below get an
    // object.
    avatarList = list.is_object() ? list : json11::Json(json11::Json::object());

    initEventListener();
    // The order matters: the setup calls need the layers made here, and moveNext needs them in
    // steps. With layerName still empty, that first move opens name_layer.
    createSteps();
    avatarLayer->setup(avatarList);
    choiceLayer->setup(avatarList);
    moveNext();
    schedule([this](float dt) { logRecord(dt); }, kRecordTickSeconds, "registration_record");
    TitleScene::cutLeftAndRightVisibleSpace(this);
}

void RegistrationScene::createSteps() {
    nameLayer = RegistrationInputNameLayer::create();
    avatarLayer = RegistrationSelectAvatarLayer::create();
    confirmLayer = RegistrationConfirmLayer::create();
    choiceLayer = RegistrationChoiceGachaLayer::create();
    animationLayer = RegistrationGachaAnimationLayer::create();
    resultLayer = RegistrationGachaResultLayer::create();
    finishLayer = RegistrationFinishLayer::create();
    vantor::Layer* all[7] = {nameLayer, avatarLayer, confirmLayer, choiceLayer, animationLayer, resultLayer, finishLayer};
    for (int i = 4; i < 7; ++i) {
        all[i]->setVisible(false);
        all[i]->setCascadeOpacityEnabled(true);
    }
    for (int i = 0; i < 7; ++i) addChild(all[i], kStepZ, kFirstStepTag + i);
    // Inserted in step order, because layoutSteps computes a layer's x from its place in this
    // list.
    for (int i = 0; i < 7; ++i) steps.insert(all[i]);
}

void RegistrationScene::initEventListener() {
    // The held listener marks the work as done, so a repeated call adds no second one.
    if (touchListener) return;
    touchListener = popup_parts::swallowAllTouches(this, [] { QelConsoleUtil::Log("RegistrationScene::touchBegan!"); });
}

// --- Moves ---

void RegistrationScene::moveNext() {
    QelConsoleUtil::Log("RegistrationScene::moveNext()");
    if (busy) return;
    busy = true;
    // busy stays true on this path, so further taps during the fade cannot replace the scene
    // again.
    if (layerName == "finish_layer") {
        removeModel();
        vantor::Director::getInstance()->replaceScene(vantor::TransitionFade::create(1.0f, AllTownScene::createScene()));
        return;
    }
    const int index = nextIndexOf(layerName);
    // Set before layoutSteps, since callLayerFunction decides by layerName whether the new step
    // has a preview.
    layerName = kStepNames[index];
    layoutSteps(index);
    switch (index) {
    case 1: avatarLayer->setupAvatarButton(); break;
    case 2: confirmLayer->setupUserNameLabel(); break;
    case 3: choiceLayer->setupScrollLayer(); break;
    case 4: animationLayer->setVisible(true); break;
    case 5:
        resultLayer->setVisible(true);
        resultLayer->setupResult(setBodyFlg != 0);
        break;
    case 6:
        finishLayer->setVisible(true);
        // Saved as soon as the finish step opens, so a player who quits here is not sent through
        // the sign-up again.
        SaveData::saveInt("tutorialStatus", 1);
        AppsFlyerJni::eventTrakingTutorialCompletion();
        SankeyDiagramDataPoster::getInstance()->postData(kSankeyFinished);
        break;
    default: break;
    }
}

void RegistrationScene::movePrevious() {
    QelConsoleUtil::Log("RegistrationScene::movePrevious()");
    if (busy) return;
    busy = true;
    // index and layerName have to name the same step, because layoutSteps slides by index while
    // callLayerFunction reads layerName. On name_layer both stay as they are, and the slides end
    // where the layers already stand.
    int index = 0;
    if (layerName == "avatar_layer") {
        layerName = "name_layer";
        index = 0;
    } else if (layerName == "confirm_layer") {
        layerName = "avatar_layer";
        index = 1;
    }
    layoutSteps(index);
}

// Places the sliding layers relative to index: with a visible width of 720 and index 2 the four go
// to x -1440, -720, 0 and 720. They also slide when one of the three later steps opens, and the
// end of those slides is what lowers busy again. With no steps, busy would stay raised.
void RegistrationScene::layoutSteps(int index) {
    for (int p = 0; p < static_cast<int>(steps.size()); ++p) {
        vantor::Layer* layer = steps[p];
        if (layer->getTag() == kFirstStepTag + index) callLayerFunction(layer);
        if (layer->getTag() <= kLastSlidingTag) {
            const float x = static_cast<float>((p - index) * visibleWidth);
            layer->runAction(vantor::Sequence::create(vantor::MoveTo::create(kSlideSeconds, vantor::Vec2(x, 0.f)),
                                                      vantor::CallFunc::create([this] { busy = false; })));
        }
    }
}

void RegistrationScene::callLayerFunction(vantor::Layer*) {
    removeModel();
    if (layerName == "animation_layer") animationLayer->initGachaAnimation();
    const bool face = layerName == "avatar_layer";
    if (!face && layerName != "confirm_layer" && layerName != "finish_layer") return;
    // The call belongs to this step: a later move (or back move) outdates it, so a preview
    // never appears on a step that shows none.
    const int request = ++previewRequest;
    const std::string forStep = layerName;
    runAction(vantor::Sequence::create(vantor::DelayTime::create(kPreviewDelay), vantor::CallFunc::create([this, request, forStep, face] {
        // The number alone is not enough: previewRequest counts only steps with a preview, so
        // after a move from confirm_layer to choice_layer it still matches and the name is what
        // stops the call.
        if (request != previewRequest || layerName != forStep) return;
        if (face) {
            previewPosition = vantor::Vec2(getVisibleSpaceWidth() + 360.f, getVisibleSpaceHeight() + 710.f);
            previewScale = 0.9f;
        } else {
            previewPosition = vantor::Vec2(getVisibleSpaceWidth() + 360.f, getVisibleSpaceHeight() + 430.f);
            previewScale = 1.0f;
        }
        // previewPosition and previewScale must be set by now, as addModelCallback reads both.
        addModel();
    })));
}

// --- Preview ---

void RegistrationScene::addModel() {
    AvatarPartList parts;
    parts.insert(avatarNoHair);
    parts.insert(avatarNoEye);
    parts.insert(avatarNoMouth);
    parts.insert(avatarNoHead);
    parts.insert(avatarNoUpperBody);
    parts.insert(avatarNoLowerBody);
    // When prepare returns true the look is shown at once; otherwise it is left to ready, which
    // previewGuard can still cancel.
    auto ready = previewGuard.wrap([this] { addModelCallback(); });
    if (Mesh2DAppModel::prepare(userMasterId, sex, parts, ready)) addModelCallback();
}

void RegistrationScene::addModelCallback() {
    // Only one preview at a time: the newest look replaces one still shown.
    removeModel();
    Mesh2DAppModel* model = Mesh2DAppModel::create();
    if (model == nullptr) return;
    addChild(model, kPreviewZ);
    model->setup(userMasterId, "", "forward1", previewScale, "RegistrationSelectAvatarLayer");
    model->setMotion("pause");
    model->setNowPoint(convertFromLayerToMesh2D(previewPosition));
    model->setMatrix(previewScale);
    previewModel = model;
}

void RegistrationScene::removeModel() {
    if (previewModel != nullptr) {
        previewModel->removeFromParentAndCleanup(true);
        previewModel = nullptr;
    }
    // Cancelled even when no model is shown, because a composition may still be running and would
    // otherwise add its model to the next step.
    previewGuard.cancel();
}

vantor::Vec2 RegistrationScene::convertFromLayerToMesh2D(const vantor::Vec2& p) const {
    const vantor::Size win = vantor::Director::getInstance()->getWinSize();
    // Each coordinate is mapped from 0..window size to -1..1, divided by the scale, then shifted
    // by -1 in x and +1 in y. For (360, 430) in a 720 by 1280 window at scale 1, x is 0 - 1 = -1
    // and y is about -0.328 + 1 = 0.672. Neither scale may be zero.
    const float c = 1.f / (previewScale * getScale());
    return vantor::Vec2((2.f * p.x / win.width - 1.f) * c - 1.f, (2.f * p.y / win.height - 1.f) * c + 1.f);
}

// --- The record ---

std::string RegistrationScene::recordLine() const {
    // snprintf cuts the line at 511 bytes, so a very long nickname costs the end of the record
    // instead of overrunning the buffer.
    char line[512];
    std::snprintf(line, sizeof line, "user_data:id=%d,name=%s,sex=%d,avatar=%d,%d,%d %d,%d,%d", userMasterId,
                  userName.c_str(), sex, avatarNoHair, avatarNoEye, avatarNoMouth, avatarNoHead, avatarNoUpperBody,
                  avatarNoLowerBody);
    return line;
}

// The line goes through %s because a percent sign in the nickname would otherwise be read as a
// format.
void RegistrationScene::logRecord(float) { QelConsoleUtil::Log("%s", recordLine().c_str()); }
