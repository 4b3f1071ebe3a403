/*
 * Loads a model with what its settings file names, poses it each frame, and walks it across the
 * view after reloading it in the facing of its way. load parses the file and passes the setting to
 * init, which fills the model, its textures and its motion table. Each frame, update comes before
 * draw: it computes the pose that draw shows, and draw then takes one walking step. moveToTarget
 * tears the model down and calls load again, while position and scale live outside the reloaded
 * pieces and carry over.
 */
#include "mesh2d_viewer/LAppModel.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "AMesh2DModel.h"
#include "Mesh2DModelOpenGL.h"
#include "audio/AudioEngine.h"
#include "framework/M2DMatrix44.h"
#include "framework/M2DModelMatrix.h"
#include "framework/M2DMotionManager.h"
#include "framework/M2DPhysics.h"
#include "framework/M2DPose.h"
#include "framework/M2DTargetPoint.h"
#include "framework/ModelSettingJson.h"
#include "mesh2d_viewer/LAppMesh2DManager.h"
#include "motion/AMotion.h"
#include "platform/FileUtils.h"
#include "platform/Random.h"
#include "renderer/Renderer.h"

namespace {
std::string motionName(const char* group, int number) { return std::string(group) + "_" + std::to_string(number); }
}  // namespace

LAppModel::LAppModel() {
    if (mainMotionManager) mainMotionManager->setMotionDebugMode(true);
    setDebugMode(true);
}

LAppModel::~LAppModel() {
    log("delete model");
    // The groups are released before the setting is deleted, because their names and motion counts
    // are read from it.
    if (setting) {
        for (int i = 0; i < setting->getMotionGroupNum(); ++i) {
            if (const char* group = setting->getMotionGroupName(i)) releaseMotionGroup(group);
        }
    }
    delete setting;
}

void LAppModel::logf(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 511 characters; vsnprintf still ends it with a zero.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    log(text);
}

void LAppModel::load(const std::string& directory, const std::string& file) {
    // Set even when the read below fails. The model, texture, motion and sound paths are all built
    // from it, so it must be in place before init.
    modelHomeDir = directory;
    const std::string path = directory + file;
    logf("create model : %s", path.c_str());
    size_t size = 0;
    unsigned char* bytes = vantor::FileUtils::instance().readFileData(path, &size);
    if (!bytes) return;
    auto* json = new mesh2d::framework::ModelSettingJson(reinterpret_cast<const char*>(bytes), static_cast<int>(size));
    std::free(bytes);
    init(json);
}

void LAppModel::init(mesh2d::framework::ModelSetting* s) {
    // The setting held before is deleted first, so s must not be that same object.
    delete setting;
    setting = s;
    updating = true;
    initialized = false;
    if (!setting) return;

    loadModelData((modelHomeDir + setting->getModelFile()).c_str());
    // Without a model there is nothing to attach the rest to; updating then stays true and
    // initialized false.
    if (!mesh2dModel) return;
    for (int i = 0; i < setting->getTextureNum(); ++i) {
        loadTexture(i, (modelHomeDir + setting->getTextureFile(i)).c_str());
    }
    for (int i = 0; i < setting->getExpressionNum(); ++i) {
        loadExpression(setting->getExpressionName(i), (modelHomeDir + setting->getExpressionFile(i)).c_str());
    }
    if (*setting->getPhysicsFile()) loadPhysics((modelHomeDir + setting->getPhysicsFile()).c_str());
    if (*setting->getPoseFile()) loadPose((modelHomeDir + setting->getPoseFile()).c_str());
    std::map<std::string, float> layout;
    if (setting->getLayout(layout) && modelMatrix) modelMatrix->setupLayout(layout);
    for (int i = 0; i < setting->getInitParamNum(); ++i) {
        mesh2dModel->setParamFloat(setting->getInitParamID(i), setting->getInitParamValue(i), 1.0f);
    }
    for (int i = 0; i < setting->getInitPartsVisibleNum(); ++i) {
        mesh2dModel->setPartsOpacity(setting->getInitPartsVisibleID(i), setting->getInitPartsVisibleValue(i));
    }
    // Saves the initial values, so that the first loadParam in update starts from them.
    mesh2dModel->saveParam();
    mesh2dModel->setPremultipliedAlpha(true);
    for (int i = 0; i < setting->getMotionGroupNum(); ++i) {
        if (const char* group = setting->getMotionGroupName(i)) preloadMotionGroup(group);
    }
    if (mainMotionManager) mainMotionManager->stopAllMotions();
    updating = false;
    initialized = true;
}

void LAppModel::preloadMotionGroup(const char* group) {
    const int n = setting->getMotionNum(group);
    for (int i = 0; i < n; ++i) {
        const std::string name = motionName(group, i);
        logf("load motion name:%s ", name.c_str());
        mesh2d::AMotion* motion = loadMotion(name.c_str(), (modelHomeDir + setting->getMotionFile(group, i)).c_str());
        // One motion that fails to load does not stop the others; motionFor tries it again when it
        // is asked for.
        if (!motion) continue;
        motion->setFadeIn(setting->getMotionFadeIn(group, i));
        motion->setFadeOut(setting->getMotionFadeOut(group, i));
        const char* sound = setting->getMotionSound(group, i);
        if (*sound) vantor::AudioEngine::instance().preloadEffect(modelHomeDir + sound);
    }
}

void LAppModel::releaseMotionGroup(const char* group) {
    const int n = setting->getMotionNum(group);
    for (int i = 0; i < n; ++i) {
        auto it = motions.find(motionName(group, i));
        // A motion that did not load has no entry to release.
        if (it == motions.end()) continue;
        delete it->second;
        // The entry goes together with the motion, or a later lookup by name would find a deleted
        // object.
        motions.erase(it);
    }
}

void LAppModel::update() {
    if (!mesh2dModel) return;
    dragMgr->update();
    dragX = dragMgr->getX();
    dragY = dragMgr->getY();

    // Brings back the values saved in the last frame, for the motion to write over. The save comes
    // before the drag offsets are added, so these last one frame: with dragX at 0.5, paramAngleX
    // gets 15 on top of the motion's value in each frame instead of climbing by 15 every time.
    mesh2dModel->loadParam();
    if (mainMotionManager && !mainMotionManager->isFinished()) mainMotionManager->updateParam(mesh2dModel);
    mesh2dModel->saveParam();

    mesh2dModel->addToParamFloat(paramAngleX.index(mesh2dModel), dragX * 30, 1);
    mesh2dModel->addToParamFloat(paramAngleY.index(mesh2dModel), dragY * 30, 1);
    // Needs a drag on both axes: dragX = 1 and dragY = 0.5 give -15, while a purely sideways drag
    // gives 0.
    mesh2dModel->addToParamFloat(paramAngleZ.index(mesh2dModel), dragX * dragY * -30, 1);
    mesh2dModel->addToParamFloat(paramBodyAngleX.index(mesh2dModel), dragX * 10, 1);
    mesh2dModel->addToParamFloat(paramEyeBallX.index(mesh2dModel), dragX, 1);
    mesh2dModel->addToParamFloat(paramEyeBallY.index(mesh2dModel), dragY, 1);

    // Physics runs after the drag offsets so that it works from the turned head and body, and the
    // model's own update comes last to take in all the values set above.
    if (physics) physics->updateParam(mesh2dModel);
    if (lipSync) mesh2dModel->setParamFloat(paramMouthOpenY.index(mesh2dModel), 0, 0.8f);
    if (pose) pose->updateParam(mesh2dModel);
    mesh2dModel->update();
}

void LAppModel::draw(const mesh2d::framework::M2DMatrix44& projection) {
    // This return skips the walking step as well, so a model that is not loaded stays where it is.
    if (!mesh2dModel || !modelMatrix) return;
    mesh2d::framework::M2DMatrix44 matrix;
    mesh2d::framework::M2DMatrix44::mul(projection.getArray(), modelMatrix->getArray(), matrix.getArray());
    auto* gl = dynamic_cast<mesh2d::Mesh2DModelOpenGL*>(mesh2dModel);
    if (gl) gl->setMatrix(matrix.getArray());
    // The matrix is set without a GL context too; only the drawing itself depends on one.
    if (gl && vantor::Renderer::instance().hasGLContext()) gl->draw();

    if (!moving) return;
    const float dx = target.x - position.x;
    const float dy = target.y - position.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    // Each draw moves 0.01 view units straight toward the target. From (0, 0.8) to (0.5, 0.8), dx
    // / d is 1, so x grows by 0.01 a call and the walk ends after about 40 calls, 0.1 short of the
    // target. The test also keeps d = 0 out of the divisions. Speed follows the number of draws,
    // not elapsed time.
    if (d > 0.1f) {
        position.x += 0.01f * dx / d;
        position.y += 0.01f * dy / d;
        // The model was already drawn above, so this step shows in the next frame.
        modelMatrix->setCenterPosition(position.x, position.y);
    } else {
        moving = false;
        setMotion("idle");
    }
}

mesh2d::AMotion* LAppModel::motionFor(const char* group, int number) {
    const std::string name = motionName(group, number);
    // The table comes first, so a motion preloaded by init is reused and the setting is needed
    // only on a miss.
    if (mesh2d::AMotion* motion = getMotion(name)) return motion;
    if (!setting || number >= setting->getMotionNum(group)) return nullptr;
    // Kept in the table rather than handed to the queue with auto-delete: a motion started
    // as the base motion must outlive its queue entries.
    mesh2d::AMotion* motion = loadMotion(name.c_str(), (modelHomeDir + setting->getMotionFile(group, number)).c_str());
    if (!motion) return nullptr;
    motion->setFadeIn(setting->getMotionFadeIn(group, number));
    motion->setFadeOut(setting->getMotionFadeOut(group, number));
    return motion;
}

int LAppModel::setMotion(const char* group) {
    if (!mainMotionManager || !group) return -1;
    mesh2d::AMotion* motion = motionFor(group, 0);
    logf("start motion ( %s : %d )", group, 0);
    if (!motion) return -1;
    // False keeps the queue from deleting the motion, which belongs to the motion table.
    return mainMotionManager->setMotion(motion, false);
}

int LAppModel::startMotion(const char* group, int number, int priority) {
    if (!mainMotionManager || !group) return -1;
    mainMotionManager->setMotionDebugMode(true);
    // This comes before the priority is looked at, so even priority 3 does not interrupt a running
    // motion.
    if (!mainMotionManager->isFinished()) return -1;
    // Priority 3 takes the reservation outright; any other value has to be granted by
    // reserveMotion.
    if (priority == 3) {
        mainMotionManager->setReservePriority(priority);
    } else if (!mainMotionManager->reserveMotion(priority)) {
        log("can't start motion.\n");
        return -1;
    }
    mesh2d::AMotion* motion = motionFor(group, number);
    logf("start motion ( %s : %d )", group, number);
    if (!motion) {
        // Nothing will play, so the reservation made above is given back, but only while it still
        // holds this priority.
        if (priority == mainMotionManager->getReservePriority()) mainMotionManager->setReservePriority(0);
        return -1;
    }
    const char* sound = setting->getMotionSound(group, number);
    if (*sound) vantor::AudioEngine::instance().playEffect(modelHomeDir + sound);
    return mainMotionManager->startMotionPrio(motion, false, priority);
}

int LAppModel::startRandomMotion(const char* group, int priority) {
    if (!setting || !group) return -1;
    const int n = setting->getMotionNum(group);
    // An empty or unknown group stops here, before the range 0 to n - 1 would turn invalid.
    if (n <= 0) return -1;
    return startMotion(group, vantor::randomInt(0, n - 1), priority);
}

bool LAppModel::hitTest(const char* areaName, float x, float y) {
    // A model that is even slightly faded, say at alpha 0.9, cannot be hit.
    if (alpha < 1 || !setting || !areaName) return false;
    for (int i = 0; i < setting->getHitAreasNum(); ++i) {
        // The first area with the name decides; a second one of the same name is not tried.
        if (std::string(setting->getHitAreaName(i)) == areaName) return hitTestSimple(setting->getHitAreaID(i), x, y);
    }
    return false;
}

void LAppModel::setExpression(const char* name) {
    if (!name) return;
    logf("expression[%s]", name);
    mesh2d::AMotion* motion = getExpression(name);
    if (!motion || !expressionManager) {
        logf("expression[%s] is null ", name);
        return;
    }
    expressionManager->startMotion(motion, false);
}

void LAppModel::setRandomExpression() {
    if (expressions.empty()) return;
    int n = vantor::randomInt(0, static_cast<int>(expressions.size()) - 1);
    for (const auto& e : expressions) {
        // The drawn number is counted down along the entries: n = 2 passes two of them and takes
        // the third.
        if (n-- == 0) {
            setExpression(e.first.c_str());
            return;
        }
    }
}

// The sign of dx picks the digit and the sign of dy the word, with zero counted as negative: (0.3,
// 0) gives "forward2" and (0, 0) gives "forward1".
const char* LAppModel::facingFor(float dx, float dy) {
    if (dx > 0) return dy > 0 ? "back2" : "forward2";
    return dy > 0 ? "back1" : "forward1";
}

// A call during a walk starts the new way from the point reached so far, because position is not
// reset.
void LAppModel::moveToTarget(const vantor::Vec2& to) {
    setMotion("tap_body");
    logf("now_point=%f,%f", static_cast<double>(position.x), static_cast<double>(position.y));
    logf("target_point=%f,%f", static_cast<double>(to.x), static_cast<double>(to.y));
    const std::string facing = facingFor(to.x - position.x, to.y - position.y);

    // Nothing may keep pointing at the pieces the reload replaces.
    if (mainMotionManager) mainMotionManager->stopAllMotions();
    if (expressionManager) expressionManager->stopAllMotions();
    releaseTextures();
    delete setting;
    // Each pointer is cleared as its object goes, because load returns early when the file cannot
    // be read; update and draw then see a null model and do nothing.
    setting = nullptr;
    delete modelMatrix;
    modelMatrix = nullptr;
    delete mesh2dModel;
    mesh2dModel = nullptr;

    load(vantor::FileUtils::instance().getWritablePath() + LAppMesh2DManager::kFacingFolder,
         facing + ".512.model.json");
    if (modelMatrix) {
        // The old matrix was deleted, so the model's size and place are applied again to the new
        // one.
        modelMatrix->setWidth(scale);
        modelMatrix->setCenterPosition(position.x, position.y);
    }
    // stopAllMotions ended what was playing, so the walking motion starts here, after the reload,
    // and lasts until draw reaches the target and sets "idle".
    setMotion("tap_body");
    moving = true;
    target = to;
}

void LAppModel::moveToRandom() {
    const int r = vantor::randomInt(0, 19);
    // r = 0 gives x = -1.0, r = 3 gives 0.1 * (3 - 10) = -0.7 and r = 19 gives 0.9, so the right
    // end stops one step short of 1.
    moveToTarget(vantor::Vec2(0.1f * static_cast<float>(r - 10), 0.8f));
}
