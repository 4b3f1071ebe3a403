// The sign-up: a newly registered player's way from nickname to the town. The title starts
// it (1 s fade) while "tutorialStatus" is 0, when the device already holds the account id
// and password. Node name "RegistrationScene"; the step layers find it as their parent.
//
// On entry it asks "user/get_avatar_list.php?a=a&resource_version=<rv>" (older requester,
// GET) for the parts offered at sign-up. The reply builds the seven steps, children at
// z 101 in step order, tags 101 to 107:
//   "name_layer" RegistrationInputNameLayer        "avatar_layer" RegistrationSelectAvatarLayer
//   "confirm_layer" RegistrationConfirmLayer      "choice_layer" RegistrationChoiceGachaLayer
//   "animation_layer" RegistrationGachaAnimationLayer, "result_layer" RegistrationGachaResultLayer,
//   "finish_layer" RegistrationFinishLayer (these three hidden until their step, at x 0).
// The first four lie side by side one visible width apart and slide (0.15 s) so that the
// current one is at x 0. A move while a slide runs is dropped (the busy flag). Back moves
// exist only from the face and the confirmation step. Leaving the finish step replaces the
// scene by the town category map (1 s fade).
//
// The preview avatar (z 201) shows the record at the face step (margins + (360, 710),
// scale 0.9), the confirmation and the finish step (margins + (360, 430), scale 1.0),
// 0.25 s after the step opened; only the newest request of the current step may show one.
//
// The record (account id, nickname, sex, six part numbers, set flag) is read and written by
// the steps through the virtual accessors; every 5 s it is logged (never the password).
//
// Main thread only.
#pragma once

#include <string>

#include "2d/Layer.h"
#include "2d/Scene.h"
#include "Tools/QelVector.h"
#include "base/Ref.h"
#include "json11.hpp"
#include "mesh2d_app/AvatarPreviewGuard.h"

class Mesh2DAppModel;
class RegistrationInputNameLayer;
class RegistrationSelectAvatarLayer;
class RegistrationConfirmLayer;
class RegistrationChoiceGachaLayer;
class RegistrationGachaAnimationLayer;
class RegistrationGachaResultLayer;
class RegistrationFinishLayer;

namespace vantor {
class HttpClient;
class HttpResponse;
class EventListenerTouchOneByOne;
}

class RegistrationScene : public vantor::Layer {
public:
    static constexpr int kStepZ = 101;
    static constexpr int kFirstStepTag = 101;
    static constexpr int kLastSlidingTag = 104;
    static constexpr int kPreviewZ = 201;
    static constexpr float kSlideSeconds = 0.15f;
    static constexpr float kPreviewDelay = 0.25f;
    static constexpr float kRecordTickSeconds = 5.f;
    static constexpr int kSankeyOpened = 2;
    static constexpr int kSankeyFinished = 3;
    /// The step names in step order (index = tag - 101).
    static const char* const kStepNames[7];

    /// A new scene with a new sign-up layer centred on the visible area.
    static vantor::Scene* createScene();
    VANTOR_CREATE_FUNC(RegistrationScene)

    bool init() override;
    void onEnter() override;
    void onExit() override;

    // --- Steps ---
    void moveNext();
    void movePrevious();
    std::string getLayerName() const { return layerName; }
    /// The preview work of the step that just became current (the argument is not used).
    void callLayerFunction(vantor::Layer* layer);
    bool isBusy() const { return busy; }
    /// The step layers in step order (empty until the avatar list arrived).
    const QelVector<vantor::Layer*>& getSteps() const { return steps; }

    // --- Preview ---
    void addModel();
    void addModelCallback();
    void removeModel();
    void updateModel() {}
    vantor::Vec2 convertFromLayerToMesh2D(const vantor::Vec2& point) const;
    Mesh2DAppModel* getPreviewModel() const { return previewModel; }
    float getPreviewScale() const { return previewScale; }
    vantor::Vec2 getPreviewPosition() const { return previewPosition; }

    // --- Requests, touches ---
    void userCheckRequest();
    void userCheckCallback(vantor::HttpClient* client, vantor::HttpResponse* response);
    void initEventListener();
    const json11::Json& getAvatarList() const { return avatarList; }
    /// The record line the 5 s tick logs.
    std::string recordLine() const;

    // --- The record ---
    virtual int getUserMasterId() const { return userMasterId; }
    virtual void setUserMasterId(int id) { userMasterId = id; }
    virtual std::string getUserName() const { return userName; }
    virtual void setUserName(const std::string& name) { userName = name; }
    virtual int getSex() const { return sex; }
    virtual void setSex(int value) { sex = value; }
    virtual int getAvatarNoHair() const { return avatarNoHair; }
    virtual void setAvatarNoHair(int no) { avatarNoHair = no; }
    virtual int getAvatarNoEye() const { return avatarNoEye; }
    virtual void setAvatarNoEye(int no) { avatarNoEye = no; }
    virtual int getAvatarNoMouth() const { return avatarNoMouth; }
    virtual void setAvatarNoMouth(int no) { avatarNoMouth = no; }
    virtual int getAvatarNoHead() const { return avatarNoHead; }
    virtual void setAvatarNoHead(int no) { avatarNoHead = no; }
    virtual int getAvatarNoUpperBody() const { return avatarNoUpperBody; }
    virtual void setAvatarNoUpperBody(int no) { avatarNoUpperBody = no; }
    virtual int getAvatarNoLowerBody() const { return avatarNoLowerBody; }
    virtual void setAvatarNoLowerBody(int no) { avatarNoLowerBody = no; }
    virtual int getSetBodyFlg() const { return setBodyFlg; }
    virtual void setSetBodyFlg(int flag) { setBodyFlg = flag; }

    ~RegistrationScene() override;

protected:
    RegistrationScene() : previewGuard(this) {}

private:
    /// The walk of both moves: the preview call for the new step, the slides.
    void layoutSteps(int index);
    void createSteps();
    void logRecord(float dt);

    int userMasterId = 0;
    std::string userName;
    int sex = -1;
    int avatarNoHair = 1;
    int avatarNoEye = 1;
    int avatarNoMouth = 1;
    int avatarNoHead = 0;
    int avatarNoUpperBody = 0;
    int avatarNoLowerBody = 0;
    int setBodyFlg = 0;

    QelVector<vantor::Layer*> steps;
    RegistrationInputNameLayer* nameLayer = nullptr;
    RegistrationSelectAvatarLayer* avatarLayer = nullptr;
    RegistrationConfirmLayer* confirmLayer = nullptr;
    RegistrationChoiceGachaLayer* choiceLayer = nullptr;
    RegistrationGachaAnimationLayer* animationLayer = nullptr;
    RegistrationGachaResultLayer* resultLayer = nullptr;
    RegistrationFinishLayer* finishLayer = nullptr;

    std::string layerName;
    bool busy = false;
    int visibleWidth = 0;
    json11::Json avatarList = json11::Json::object();

    Mesh2DAppModel* previewModel = nullptr;
    float previewScale = 0.8f;
    vantor::Vec2 previewPosition = vantor::Vec2(360.f, 640.f);
    // Each preview request of a step outdates the earlier ones (the delayed 0.25 s call
    // and the composition callbacks alike).
    AvatarPreviewGuard previewGuard;
    int previewRequest = 0;
    vantor::RefPtr<vantor::EventListenerTouchOneByOne> touchListener;
};
