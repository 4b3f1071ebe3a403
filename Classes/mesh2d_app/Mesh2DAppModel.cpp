/*
 * Composes a user's avatar textures into a cache folder and shows the avatar as a walking node.
 * prepareIn draws the picture layers offscreen and queues two files; setup loads a model per
 * facing from the common folder with that user's textures. The facings share one motion manager
 * and one pose, and setupModel points the current model, setting and motion map at the facing on
 * show. draw queues the drawing and takes the walk's step, while onDraw updates the model and
 * draws it. releaseAll frees what was loaded, so a node that left the scene needs setup again.
 */
#include "mesh2d_app/Mesh2DAppModel.h"

#include <cmath>

#include "2d/RenderTexture.h"
#include "2d/Sprite.h"
#include "Mesh2DModelOpenGL.h"
#include "Scene/Home/Layer/Town/TownLayer.h"
#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "base/Director.h"
#include "framework/IPlatformManager.h"
#include "framework/M2DFileCache.h"
#include "framework/M2DMotionManager.h"
#include "framework/M2DPose.h"
#include "framework/M2DTextureDesc.h"
#include "framework/Mesh2DFramework.h"
#include "framework/ModelSettingJson.h"
#include "graphics/DrawParam.h"
#include "graphics/DrawProfileVantor.h"
#include "graphics/GLApi.h"
#include "image/Texture2D.h"
#include "image/TextureCache.h"
#include "motion/Mesh2DMotion.h"
#include "platform/FileUtils.h"
#include "renderer/Renderer.h"

using mesh2d::framework::IPlatformManager;
using mesh2d::framework::M2DFileCache;
using mesh2d::framework::M2DMotionManager;
using mesh2d::framework::M2DPose;
using mesh2d::framework::M2DTextureDesc;
using mesh2d::framework::Mesh2DFramework;
using mesh2d::framework::ModelSettingJson;

namespace {

constexpr const char* kCommonFolder = "Resources/Mesh2D/common/";
constexpr const char* kPauseBack = "motions/pause_back.mtn";
// Source ZERO, destination ONE_MINUS_SRC_COLOR: what lies under an opaque white mask pixel
// is cleared, colour and alpha.
constexpr vantor::BlendFunc kMaskBlend{0 /* GL_ZERO */, 0x0301 /* GL_ONE_MINUS_SRC_COLOR */};

// A texture written anew must not be served from the texture cache as the old picture
// the next time a node of this user loads it; nodes still showing the old one keep theirs.
void forgetCachedTexture(const std::string& fullPath) { vantor::TextureCache::instance().removeTextureForKey(fullPath); }

// Folders whose composition is queued but not yet written, with the number queued. Until
// the files are written the folder's setting text already names the new look while its
// pictures still show the old one.
std::map<std::string, int>& pendingCompositions() {
    static std::map<std::string, int> pending;
    return pending;
}

// Drawing needs a GL context, or a GL table of its own (a benchmark's recorder).
bool canIssueGL() {
    return vantor::Renderer::instance().hasGLContext() || &mesh2d::GLApi::current() != &mesh2d::GLApi::real();
}

}  // namespace

// --- Composition ---

bool Mesh2DAppModel::prepare(int userMasterId, int sex, AvatarPartList parts, ReadyCallback onReady) {
    return prepareIn(AvatarComposition::kUserBase, userMasterId, sex, std::move(parts), std::move(onReady), true);
}

// Returns true when the stored textures already show this look, and then onReady is not called.
// Otherwise it returns false with both files still to be written, and onReady follows the back
// texture, the second one saved. A caller must handle both answers.
bool Mesh2DAppModel::prepareIn(const std::string& base, int id, int sex, AvatarPartList parts, ReadyCallback onReady,
                               bool hairRule) {
    using namespace AvatarComposition;
    vantor::FileUtils& files = vantor::FileUtils::instance();
    const std::string relative = folderPath(base, id);
    const std::string folder = files.getWritablePath() + relative;
    if (!files.isFileExist(folder + kPauseBack)) {
        files.createDirectory(folder);
        files.createDirectory(folder + "forward1.512/");
        files.createDirectory(folder + "back1.512/");
    }
    // Written before the reuse test, so a look that is reused also gets a new time, which the
    // start-up sweep goes by.
    files.writeString(std::to_string(getNowTime()), folder + "time.txt");

    const std::string text = settingText(sex, parts);
    const std::string old = files.readString(folder + "setting.txt");
    QelConsoleUtil::Log("setting_text=%s", text.c_str());
    QelConsoleUtil::Log("setting_text_old=%s", old.c_str());
    // Matching text is not enough to reuse the pictures: it is written before they are, so a
    // folder with a queued composition may still hold the old look. Such a call composes again and
    // gets its own onReady.
    const bool pending = pendingCompositions().count(folder) != 0;
    if (text == old) {
        QelConsoleUtil::Log("setting is not changed");
        if (!pending && files.isFileExist(folder + kForwardTexture) && files.isFileExist(folder + kBackTexture)) {
            return true;
        }
    }
    files.writeString(text, folder + "setting.txt");

    const std::string mask = maskPicture(sex, parts);
    const double start = getNowTimeInMilli();
    for (const std::string view : {"forward", "back"}) {
        vantor::RenderTexture* target = vantor::RenderTexture::create(kTextureSize, kTextureSize);
        target->begin();
        for (const Layer& layer : layers(view, sex, parts, hairRule)) {
            const std::string path = std::string(kPictureRoot) + view + "/" + layer.picture;
            QelConsoleUtil::Log("avatar composition:input_filename=%s", path.c_str());
            vantor::Sprite* sprite = vantor::Sprite::create(path);
            if (!sprite) continue;  // a part picture that is not there leaves its layer out
            // Index 5 is the hair. The mask is its child, so it is drawn with the hair, after
            // body, clothes and face, and clears all of these where it is white. The head layer is
            // drawn later and is not touched by it.
            if (layer.index == 5) {
                const std::string maskPath = std::string(kPictureRoot) + view + "/" + mask;
                if (files.isFileExist(maskPath)) {
                    if (vantor::Sprite* maskSprite = vantor::Sprite::create(maskPath)) {
                        maskSprite->setPosition(kTextureSize / 2, kTextureSize / 2);
                        maskSprite->setBlendFunc(kMaskBlend);
                        if (maskSprite->getTexture()) maskSprite->getTexture()->setAliasTexParameters();
                        sprite->addChild(maskSprite);
                    }
                }
            }
            sprite->setPosition(kTextureSize / 2, kTextureSize / 2);
            if (sprite->getTexture()) sprite->getTexture()->setAliasTexParameters();
            sprite->visit(&vantor::Renderer::instance(), vantor::Mat4(), 0);
        }
        target->end();
        const std::string output = relative + view + "1.512/texture_00.png";
        QelConsoleUtil::Log("avatar composition:output_filename=%s", output.c_str());
        if (view == "forward") {
            target->saveToFile(output, true, [](vantor::RenderTexture*, const std::string& path) {
                forgetCachedTexture(path);
            });
        } else {
            // Counted before the save is queued, so the callback finds its entry. Two looks queued
            // for one folder make the count 2, and the folder stays pending until the second back
            // file is done.
            ++pendingCompositions()[folder];
            target->saveToFile(output, true, [onReady, folder](vantor::RenderTexture* texture, const std::string& path) {
                forgetCachedTexture(path);
                auto it = pendingCompositions().find(folder);
                if (it != pendingCompositions().end() && --it->second <= 0) pendingCompositions().erase(it);
                if (onReady) onReady(texture, path);
            });
        }
    }
    QelConsoleUtil::Log("avatar composition:time=%f", getNowTimeInMilli() - start);
    return false;
}

// --- Node ---

Mesh2DAppModel* Mesh2DAppModel::create() {
    auto* node = new Mesh2DAppModel();
    if (node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

// After onExit this second run finds empty lists and null pointers, so nothing is freed twice.
Mesh2DAppModel::~Mesh2DAppModel() { releaseAll(); }

bool Mesh2DAppModel::init() {
    if (!vantor::Node::init()) return false;
    baseColorFlg = false;
    // One closure for the node's life: the per-frame draw hook only re-arms the command.
    command.setOnDraw([this](const vantor::Mat4& transform, uint32_t flags) { onDraw(transform, flags); });
    return true;
}

void Mesh2DAppModel::onEnter() {
    vantor::Node::onEnter();
    visibleSpaceWidth = getVisibleSpaceWidth();
    visibleSpaceHeight = getVisibleSpaceHeight();
    // Clears an earlier remove. The models were freed by onExit, so a node that comes back shows
    // nothing until the next setup.
    finishFlg = false;
    progressIndex = 0;
}

void Mesh2DAppModel::onExit() {
    releaseAll();
    vantor::Node::onExit();
}

void Mesh2DAppModel::releaseAll() {
    // The manager's queue points at the motions: it goes first.
    delete motionManager;
    motionManager = nullptr;
    // From here the order reverses the loading of a facing: motions, textures, models, settings.
    // Each map entry stands for one motion acquired or loaded, so each is let go once.
    for (auto it = motionMaps.rbegin(); it != motionMaps.rend(); ++it) {
        for (auto& entry : *it) letGo(entry.second);
    }
    motionMaps.clear();
    for (auto& entry : looseMotions) letGo(entry.second);
    looseMotions.clear();
    currentMotionMap = nullptr;
    for (auto it = textures.rbegin(); it != textures.rend(); ++it) {
        for (auto d = it->rbegin(); d != it->rend(); ++d) delete *d;
    }
    textures.clear();
    for (auto it = models.rbegin(); it != models.rend(); ++it) delete *it;
    models.clear();
    for (auto it = settings.rbegin(); it != settings.rend(); ++it) delete *it;
    settings.clear();
    delete pose;
    pose = nullptr;
    currentModel = nullptr;
    currentSetting = nullptr;
}

void Mesh2DAppModel::letGo(mesh2d::AMotion* motion) {
    // Shared motions belong to M2DFileCache and may be in use by other avatars, so they are given
    // back rather than deleted. Null falls to delete, which ignores it.
    if (motion && motion->isShared()) {
        M2DFileCache::releaseMotion(motion);
    } else {
        delete motion;
    }
}

void Mesh2DAppModel::logMissing(const char* what, const std::string& path) {
    for (const std::string& p : missingLogged) {
        if (p == path) return;
    }
    missingLogged.push_back(path);
    QelConsoleUtil::Log("Mesh2DAppModel: %s not loaded: %s", what, path.c_str());
}

// Facing and scale are stored before loading because loadFacings ends in setupModel, which picks
// the model by facingName and sizes it by scale.
void Mesh2DAppModel::setup(int id, std::string name, std::string firstFacing, float s, std::string owner) {
    userMasterId = id;
    userName = std::move(name);
    facingName = std::move(firstFacing);
    scale = s;
    ownerName = std::move(owner);
    // A facing's place in this list is also its index into models, settings, textures and
    // motionMaps.
    facingList.clear();
    for (const char* facing : {"forward2", "forward1", "back1", "back2"}) facingList.insert(facing);
    loadFacings(AvatarComposition::kUserBase, id);
}

void Mesh2DAppModel::loadFacings(const std::string& userBase, int id) {
    releaseAll();  // a second setup replaces the first
    const std::string writable = vantor::FileUtils::instance().getWritablePath();
    commonFolder = writable + kCommonFolder;
    userFolder = writable + AvatarComposition::folderPath(userBase, id);
    motionManager = new M2DMotionManager();

    IPlatformManager* pm = Mesh2DFramework::getPlatformManager();
    if (!pm) {
        QelConsoleUtil::Log("Mesh2DAppModel: no platform manager, nothing loaded");
        return;
    }
    // Every facing uses the one pose file: it is read once, and parsed once for every
    // avatar alive (M2DFileCache); the node keeps one pose state of its own.
    const std::string posePath = commonFolder + "pose.json";
    uint32_t poseSize = 0;
    unsigned char* poseBytes = pm->loadBytes(posePath.c_str(), &poseSize);
    if (!poseBytes) logMissing("pose", posePath);

    const int facings = facingList.size();
    // Sized once with empty slots, so a facing that fails to load leaves null at its index and the
    // others keep theirs. currentMotionMap points into motionMaps, so resizing that list later
    // would leave it dangling.
    models.assign(facings, nullptr);
    settings.assign(facings, nullptr);
    textures.assign(facings, {});
    motionMaps.assign(facings, {});
    for (int k = 0; k < facings; ++k) {
        const std::string facing = facingList.at(k);
        // The current pointers serve as the loop's cursor: preloadMotionGroup and storeMotion read
        // them to know which facing they fill.
        currentMotionMap = &motionMaps[k];
        currentModel = nullptr;
        currentSetting = nullptr;

        const std::string settingPath = commonFolder + facing + ".512.model.json";
        uint32_t size = 0;
        unsigned char* bytes = pm->loadBytes(settingPath.c_str(), &size);
        if (!bytes) {
            logMissing("setting", settingPath);
            continue;
        }
        auto* setting = new ModelSettingJson(reinterpret_cast<const char*>(bytes), static_cast<int>(size));
        pm->releaseBytes(bytes);

        mesh2d::Mesh2DModelOpenGL* model = nullptr;
        const std::string modelPath = commonFolder + setting->getModelFile();
        if (*setting->getModelFile()) {
            bytes = pm->loadBytes(modelPath.c_str(), &size);
            if (bytes) model = mesh2d::Mesh2DModelOpenGL::loadModel(bytes, static_cast<int>(size));
            pm->releaseBytes(bytes);
        }
        if (!model) {
            // A facing without its model is left out; turning to it keeps the facing on show.
            logMissing("model", modelPath);
            delete setting;
            continue;
        }
        settings[k] = setting;
        models[k] = model;
        currentSetting = setting;
        currentModel = model;

        for (int i = 0; i < setting->getTextureNum(); ++i) {
            const std::string texturePath = userFolder + setting->getTextureFile(i);
            M2DTextureDesc* desc = pm->loadTexture(model, 0, texturePath.c_str());
            if (desc) {
                textures[k].push_back(desc);
            } else {
                logMissing("texture", texturePath);
            }
        }
        model->setPremultipliedAlpha(true);
        for (int i = 0; i < setting->getMotionGroupNum(); ++i) {
            if (const char* group = setting->getMotionGroupName(i)) preloadMotionGroup(group);
        }
        // Made with the first facing that has a model, then kept for the others. The bytes are
        // released after the loop, since a later facing may still need them.
        if (poseBytes && !pose) pose = M2DFileCache::newPose(poseBytes, static_cast<int>(poseSize));
    }
    pm->releaseBytes(poseBytes);
    currentModel = nullptr;
    currentSetting = nullptr;
    currentMotionMap = nullptr;
    setupModel();
}

bool Mesh2DAppModel::isFacingLoaded(int k) const {
    // The range check matters: setupModel passes the list's size when no facing matches, and
    // models is empty when there was no platform manager.
    return k >= 0 && k < static_cast<int>(models.size()) && models[static_cast<size_t>(k)] != nullptr;
}

void Mesh2DAppModel::setupModel() {
    int k = 0;
    for (const std::string& facing : facingList) {
        if (facing == facingName) break;
        ++k;
    }
    // Without a model for facingName the earlier facing stays on show, though facingName already
    // holds the new name.
    if (!isFacingLoaded(k)) return;
    currentSetting = settings[static_cast<size_t>(k)];
    currentModel = models[static_cast<size_t>(k)];
    currentMotionMap = &motionMaps[static_cast<size_t>(k)];
    setMatrix(scale);
}

void Mesh2DAppModel::preloadMotionGroup(const char* group) {
    if (!currentSetting || !group) return;
    const int n = currentSetting->getMotionNum(group);
    for (int i = 0; i < n; ++i) {
        const std::string name = std::string(group) + "_" + std::to_string(i);
        mesh2d::AMotion* motion = sharedMotion(commonFolder + currentSetting->getMotionFile(group, i),
                                               currentSetting->getMotionFadeIn(group, i),
                                               currentSetting->getMotionFadeOut(group, i));
        if (motion && currentMotionMap) storeMotion(name, motion);
    }
}

// A non-null result is one hold on a motion in M2DFileCache and must end in one letGo. Callers
// keep it in a motion map or in looseMotions, where releaseAll finds it.
mesh2d::AMotion* Mesh2DAppModel::sharedMotion(const std::string& path, int fadeIn, int fadeOut) {
    IPlatformManager* pm = Mesh2DFramework::getPlatformManager();
    if (!pm) return nullptr;
    uint32_t size = 0;
    unsigned char* bytes = pm->loadBytes(path.c_str(), &size);
    mesh2d::AMotion* motion = bytes ? M2DFileCache::acquireMotion(bytes, static_cast<int>(size), fadeIn, fadeOut) : nullptr;
    pm->releaseBytes(bytes);
    if (!motion) logMissing("motion", path);
    return motion;
}

// Takes over the motion, so that releaseAll lets it go. currentMotionMap must not be null; both
// callers check it first.
void Mesh2DAppModel::storeMotion(const std::string& name, mesh2d::AMotion* motion) {
    auto it = currentMotionMap->find(name);
    if (it != currentMotionMap->end()) {
        if (motionManager) {
            // Nothing may play, or restart, the motion let go of here.
            if (motionManager->getBaseMotion() == it->second) motionManager->setMotion(nullptr, false);
            motionManager->stopAllMotions();
        }
        letGo(it->second);
    }
    (*currentMotionMap)[name] = motion;
}

// Unlike in preloadMotionGroup, path is used as given and the motion is this node's own, set to
// loop. Without a name or a current map it is not stored, so releaseAll does not free it and it
// stays with the caller.
mesh2d::AMotion* Mesh2DAppModel::loadMotion(const char* name, const char* path) {
    IPlatformManager* pm = Mesh2DFramework::getPlatformManager();
    if (!pm || !path) return nullptr;
    uint32_t size = 0;
    unsigned char* bytes = pm->loadBytes(path, &size);
    mesh2d::Mesh2DMotion* motion = bytes ? mesh2d::Mesh2DMotion::loadMotion(bytes, static_cast<int>(size)) : nullptr;
    pm->releaseBytes(bytes);
    if (!motion) {
        logMissing("motion", path);
        return nullptr;
    }
    motion->setLoop(true);
    if (name && currentMotionMap) storeMotion(name, motion);
    return motion;
}

void Mesh2DAppModel::setMotion(const char* group) {
    if (!group || !currentSetting || !motionManager) {
        QelConsoleUtil::Log("Mesh2DAppModel: no model for motion %s", group ? group : "(null)");
        return;
    }
    if (currentSetting->getMotionNum(group) < 1) {
        QelConsoleUtil::Log("Mesh2DAppModel: no motion in group %s", group);
        return;
    }
    // Looks in the facing's preloaded map first, then in looseMotions, and reads the file last. A
    // motion read here is kept by path in looseMotions, so later calls and other facings reuse it.
    const std::string key = std::string(group) + "_0";
    mesh2d::AMotion* motion = nullptr;
    if (currentMotionMap) {
        auto it = currentMotionMap->find(key);
        if (it != currentMotionMap->end()) motion = it->second;
    }
    if (!motion) {
        // Motion files live in the common folder with the model set, not in the user's.
        const std::string path = commonFolder + currentSetting->getMotionFile(group, 0);
        auto it = looseMotions.find(path);
        if (it != looseMotions.end()) {
            motion = it->second;
        } else if ((motion = sharedMotion(path, currentSetting->getMotionFadeIn(group, 0),
                                          currentSetting->getMotionFadeOut(group, 0)))) {
            looseMotions[path] = motion;
        }
    }
    if (!motion) {
        // A null base motion would stop the restart of the one playing: keep that instead.
        QelConsoleUtil::Log("Mesh2DAppModel: motion %s is null", key.c_str());
        return;
    }
    // A shared motion was made with these fades already: it is written only where it
    // differs (a motion this node loaded itself), never under the other avatars.
    const int fadeIn = currentSetting->getMotionFadeIn(group, 0);
    const int fadeOut = currentSetting->getMotionFadeOut(group, 0);
    if (!motion->isShared()) {
        motion->setFadeIn(fadeIn);
        motion->setFadeOut(fadeOut);
    }
    motionManager->setMotion(motion, false);
}

void Mesh2DAppModel::stopMotion() {
    if (motionManager) motionManager->stopAllMotions();
}

// Keeps the side the avatar is turned to: back1 becomes forward1 and back2 becomes forward2. Any
// other facing returns before setupModel.
void Mesh2DAppModel::setForward() {
    if (facingName == "back1") {
        facingName = "forward1";
    } else if (facingName == "back2") {
        facingName = "forward2";
    } else {
        return;
    }
    setupModel();
}

void Mesh2DAppModel::setMatrix(float s) {
    scale = s;
    if (!currentModel) return;
    const vantor::Size win = vantor::Director::getInstance()->getWinSize();
    const float w = win.width;
    const float h = win.height;
    const float canvas = currentModel->getCanvasWidth();
    // Written as negated comparisons so that NaN is refused too; the model then keeps its previous
    // matrix.
    if (!(w > 0.f) || !(h > 0.f) || !(canvas > 0.f)) return;
    // On a 720 x 1280 window ratio is 1; with canvas 2000 and s = 1, sx is 0.001 and sy is
    // -0.0005625. At 3:4 ratio is 1.333 and sx falls to 0.00075, but sy stays the same, since (w /
    // h) / ratio is 0.5625 for any window. So the share of the height is fixed and the width
    // adapts. The minus sign turns the y axis over.
    const float ratio = (w / h) / 0.5625f;
    const float sx = static_cast<float>((2.0 / canvas) * s / ratio);
    const float sy = static_cast<float>((-2.0 / canvas) * (w / h) * s / ratio);
    const float tx = nowPoint.x * s + visibleSpaceWidth / 720.f * s;
    const float ty = nowPoint.y * s + visibleSpaceHeight / 1280.f * s - s * 0.22695312f;
    for (float& m : matrix) m = 0.f;
    matrix[0] = sx;
    matrix[5] = sy;
    matrix[10] = 1.f;
    matrix[12] = tx;
    matrix[13] = ty;
    matrix[15] = 1.f;
    currentModel->setMatrix(matrix);
}

vantor::Rect Mesh2DAppModel::getBoundingBoxChara(const vantor::Vec2& point) const {
    return vantor::Rect(point.x - 25.f, point.y - 10.f, 50.f, 70.f);
}

// Sets a flag and frees nothing: draw, onDraw and walkStep return early until onEnter clears it,
// and the loaded data waits for onExit, the destructor or a new setup.
void Mesh2DAppModel::remove() { finishFlg = true; }

// --- Drawing ---

void Mesh2DAppModel::draw(vantor::Renderer* renderer, const vantor::Mat4& transform, uint32_t flags) {
    if (finishFlg) return;
    // Drawn into a render texture (the town's capture): a picture of the avatar as it
    // stands, which the screen draws again this frame. The renderer gets a command of its
    // own that holds the avatar until it has run, and the walk is left to the screen's draw.
    if (renderer->isInRenderTarget()) {
        auto copy = std::make_unique<vantor::CustomCommand>();
        copy->init(getGlobalZOrder(), transform, flags);
        const vantor::RefPtr<Mesh2DAppModel> self(this);
        copy->setOnDraw([self](const vantor::Mat4& t, uint32_t f) { self->onDraw(t, f); });
        renderer->addCommand(std::move(copy));
        return;
    }
    // The walk below may change this node's z among its siblings while the parent is
    // drawing them, which can bring the parent to this node a second time in the frame.
    const uint64_t frame = vantor::Director::getInstance()->getTotalFrames();
    if (frame == lastDrawnFrame) return;
    // The one member command is queued below, so this also keeps it from being queued twice in a
    // frame.
    lastDrawnFrame = frame;

    command.init(getGlobalZOrder(), transform, flags);
    renderer->addCommand(&command);

    walkStep();
    // Checked again because walkStep can call the town's notice methods, and the avatar may have
    // been removed by then. The town gets the position and z order as they are after the step.
    if (!finishFlg && ownerName == kTownOwner) {
        if (auto* town = dynamic_cast<TownLayer*>(getParent())) {
            town->updateAccessoriesPoint(userMasterId, nowPoint, getLocalZOrder());
        }
    }
}

void Mesh2DAppModel::updateModel() {
    // The saved parameters are brought back, the motion is applied and the result is saved again.
    // The pose comes after the save, so what it sets does not enter the values the next frame
    // starts from.
    currentModel->loadParam();
    if (motionManager && !motionManager->isFinished()) motionManager->updateParam(currentModel);
    currentModel->saveParam();
    if (pose) pose->updateParam(currentModel);
}

void Mesh2DAppModel::onDraw(const vantor::Mat4& transform, uint32_t) {
    // The command runs some time after it was queued, and remove or releaseAll may have come
    // between.
    if (finishFlg || !currentModel) return;
    vantor::Director* director = vantor::Director::getInstance();
    director->pushModelViewMatrix();
    director->loadModelViewMatrix(transform);
    // Without GL the model is still updated, so motions move on; the drawing calls alone are left
    // out.
    const bool drawGL = canIssueGL();
    if (drawGL) mesh2d::DrawProfileVantor::preDraw();
    updateModel();
    // The models are set to premultiplied alpha in loadFacings, so fading scales red, green and
    // blue along with alpha.
    if (baseColorFlg) {
        if (mesh2d::DrawParam* param = currentModel->getDrawParam()) param->setBaseColor(alpha, alpha, alpha, alpha);
    }
    currentModel->update();
    if (drawGL) {
        currentModel->draw();
        mesh2d::DrawProfileVantor::postDraw();
    }
    // Must match the push above; a return between the two would leave the matrix stack one deeper.
    director->popModelViewMatrix();
}

// --- Walking ---

const char* Mesh2DAppModel::facingFor(const vantor::Vec2& d) {
    // A positive x difference gives the facings ending in 2, a positive y difference the back
    // ones: (10, -5) is forward2. Zero counts as not positive, so (0, 0) is forward1.
    if (d.x > 0) return d.y > 0 ? "back2" : "forward2";
    return d.y > 0 ? "back1" : "forward1";
}

void Mesh2DAppModel::moveStart() {
    // Point 0 is where the path starts, so the first target is 1. getProgressRate and walkStep
    // read the entry at progressIndex - 1 and need the index to be at least 1.
    progressIndex = 1;
    move();
}

void Mesh2DAppModel::move() {
    const vantor::Vec2 target = targetPointList.at(progressIndex);
    const char* facing = facingFor(vantor::Vec2(target.x - nowPoint.x, target.y - nowPoint.y));
    if (facingName != facing) {
        facingName = facing;
        setupModel();
    }
    // A run under way is not restarted at a new leg or a turn, because the one motionManager
    // drives whichever model is current.
    if (motionName != "run") {
        motionName = "run";
        setMotion("run");
    }
}

float Mesh2DAppModel::getProgressRate() const {
    // 30 from the leg's start and 70 from its target give 0.3. The avatar need not be on the
    // straight line between them; the result still lies between 0 and 1.
    const float a = calculateDistance(targetPointList.at(progressIndex - 1), nowPoint);
    const float b = calculateDistance(targetPointList.at(progressIndex), nowPoint);
    // A leg of zero length has no way along it yet.
    if (!(a + b > 0.f)) return 0.f;
    return a / (a + b);
}

void Mesh2DAppModel::walkStep() {
    if (finishFlg || !isMoving()) return;
    const float rate = getProgressRate();
    const vantor::Vec2 target = targetPointList.at(progressIndex);
    const float dx = target.x - nowPoint.x;
    const float dy = target.y - nowPoint.y;
    const float dist = std::sqrt(dx * dx + dy * dy);
    // A step is at most 0.64 * walkingSpeed long, which is below this limit, so it cannot pass the
    // target. For a speed that is not negative, dist is also above zero here and can be divided
    // by.
    if (static_cast<double>(dist) > static_cast<double>(walkingSpeed) * 0.7547) {
        // With speed 2 and a target (30, 40) away, dist is 50 and the step is (0.768, 0.64). x and
        // y are scaled differently, so the path bends, but the direction is taken anew at each
        // step and still leads to the target.
        nowPoint.x += walkingSpeed * 0.64f * dx / dist;
        nowPoint.y += walkingSpeed * 0.4f * dy / dist;
        setMatrix(scale);
        const int z0 = targetZorderList.at(progressIndex - 1);
        const int z1 = targetZorderList.at(progressIndex);
        // z0 = 10, z1 = 20 and rate 0.3 give 13; the cast drops any fraction.
        setLocalZOrder(static_cast<int>(static_cast<float>(z0) + static_cast<float>(z1 - z0) * rate));
        return;
    }
    const bool last = progressIndex == targetIndexList.size() - 1;
    if (last) {
        // Only the goal is snapped onto: at a point passed, the rest is carried into the next leg.
        nowPoint = target;
        setMatrix(scale);
        motionName = "pause";
        setMotion("pause");
    }
    // Index, z order and progressIndex are brought up to date before the town is told, so its
    // notice methods see the point reached and, on a path that goes on, the new leg already begun.
    nowIndex = targetIndexList.at(progressIndex);
    setLocalZOrder(targetZorderList.at(progressIndex));
    ++progressIndex;
    auto* town = ownerName == kTownOwner ? dynamic_cast<TownLayer*>(getParent()) : nullptr;
    if (isMoving()) {
        move();
        if (town) town->noticeMoveModel(userMasterId, nowIndex);
    } else if (town) {
        // At the goal the town hears of the last point first and then of the arrival.
        town->noticeMoveModel(userMasterId, nowIndex);
        town->noticeGoalModel(userMasterId, nowIndex);
    }
}
