/*
 * Loads, replaces and frees the pieces of one animated model and tests points against its
 * drawables. Motions, expressions, pose and physics are read into a FileBytes holder, parsed, and
 * the buffer is given back on return; the model and its textures are loaded by the platform
 * manager itself. loadModelData has to succeed before loadTexture or hitTestSimple can do
 * anything, as both work on the model. The name maps own their entries, while the two motion
 * managers are separate objects, deleted ahead of them.
 */
#include "framework/M2DBaseModel.h"

#include "AMesh2DModel.h"
#include "Mesh2D.h"
#include "framework/IPlatformManager.h"
#include "framework/M2DExpressionMotion.h"
#include "framework/M2DEyeBlink.h"
#include "framework/M2DModelMatrix.h"
#include "framework/M2DMotionManager.h"
#include "framework/M2DPhysics.h"
#include "framework/M2DPose.h"
#include "framework/M2DTargetPoint.h"
#include "framework/M2DTextureDesc.h"
#include "framework/Mesh2DFramework.h"
#include "motion/Mesh2DMotion.h"
#include "util/UtDebug.h"
#include "util/UtSystem.h"

namespace mesh2d {
namespace framework {

namespace {

// The bytes of a file through the platform manager, given back when the holder goes.
class FileBytes {
public:
    // A missing manager, a null path and a failed read all leave data null, so callers need only
    // test ok(). The bytes are valid only while the holder lives.
    FileBytes(IPlatformManager* pm, const char* path) : pm(pm) {
        if (pm && path) data = pm->loadBytes(path, &size);
    }
    ~FileBytes() {
        if (pm && data) pm->releaseBytes(data);
    }
    // A copy would give the same buffer back twice.
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    bool ok() const { return data != nullptr; }
    const unsigned char* bytes() const { return data; }
    int length() const { return static_cast<int>(size); }

private:
    IPlatformManager* pm;
    unsigned char* data = nullptr;
    uint32_t size = 0;
};

}  // namespace

M2DBaseModel::M2DBaseModel()
    : mainMotionManager(new M2DMotionManager()),
      expressionManager(new M2DMotionManager()),
      eyeBlink(new M2DEyeBlink()),
      dragMgr(new M2DTargetPoint()),
      startTimeMSec(UtSystem::getUserTimeMSec()) {}

// Virtual calls in a destructor reach this class's versions, so an override of a release method in
// a derived class does not run here.
M2DBaseModel::~M2DBaseModel() {
    delete mesh2dModel;
    delete physics;
    delete modelMatrix;
    delete pose;
    delete eyeBlink;
    delete dragMgr;
    releaseTextures();
    releaseMotions();
    releaseExpressions();
}

IPlatformManager* M2DBaseModel::platform() {
    IPlatformManager* pm = Mesh2DFramework::getPlatformManager();
    if (!pm) UtDebug::error("M2DBaseModel: no platform manager is installed");
    return pm;
}

void M2DBaseModel::log(const char* text) {
    // Asks for the manager directly instead of through platform(), so that logging without one
    // falls back to the debug output and does not add an error for each line.
    if (IPlatformManager* pm = Mesh2DFramework::getPlatformManager()) {
        pm->log(text);
    } else {
        // The text goes in as an argument, so a percent sign in it is not taken as a format.
        UtDebug::print("%s", text);
    }
}

void M2DBaseModel::setDrag(float x, float y) { dragMgr->set(x, y); }

void M2DBaseModel::setAccel(float x, float y, float z) {
    accelX = x;
    accelY = y;
    accelZ = z;
}

void M2DBaseModel::releaseTextures() {
    // The descriptors go in reverse order of loading, the last one first.
    for (auto it = textures.rbegin(); it != textures.rend(); ++it) delete *it;
    textures.clear();
}

void M2DBaseModel::releaseMotions() {
    // The manager goes before the motions, so that it never holds one already deleted. Its getter
    // gives null from then on.
    delete mainMotionManager;
    mainMotionManager = nullptr;
    for (auto& m : motions) delete m.second;
    motions.clear();
}

void M2DBaseModel::releaseExpressions() {
    delete expressionManager;
    expressionManager = nullptr;
    for (auto& e : expressions) delete e.second;
    expressions.clear();
}

void M2DBaseModel::loadModelData(const char* path) {
    if (debugMode) {
        log("Load model : ");
        log(path ? path : "");
    }
    IPlatformManager* pm = platform();
    AMesh2DModel* model = pm && path ? pm->loadMesh2DModel(path) : nullptr;
    // The error is read right after the load, since a model object can come back with an error
    // set; such a model is deleted and the current one stays.
    const unsigned int error = Mesh2D::getError();
    if (!model || error != 0) {
        delete model;
        log("Error : Failed to loadModelData().");
        return;
    }
    // The old model is given up only here, with the new one already checked. The matrix is remade
    // as well because it is built from the canvas size of its model.
    delete mesh2dModel;
    mesh2dModel = model;
    mesh2dModel->saveParam();
    delete modelMatrix;
    modelMatrix = new M2DModelMatrix(mesh2dModel->getCanvasWidth(), mesh2dModel->getCanvasHeight());
    modelMatrix->setWidth(2);
    modelMatrix->setCenterPosition(0, 0);
}

void M2DBaseModel::loadTexture(int number, const char* path) {
    IPlatformManager* pm = platform();
    if (!pm || !mesh2dModel || !path) return;
    if (M2DTextureDesc* texture = pm->loadTexture(mesh2dModel, number, path)) textures.push_back(texture);
}

AMotion* M2DBaseModel::loadMotion(const char* name, const char* path) {
    FileBytes file(platform(), path);
    if (!file.ok()) return nullptr;
    Mesh2DMotion* motion = Mesh2DMotion::loadMotion(file.bytes(), file.length());
    if (!motion) return nullptr;
    motion->setLoop(true);
    if (name) {
        // A new name inserts a null entry, for which the delete does nothing. The file was read
        // and parsed before this point, so a failed load leaves the motion stored earlier in
        // place.
        AMotion*& slot = motions[name];
        delete slot;
        slot = motion;
    }
    return motion;
}

void M2DBaseModel::loadExpression(const char* name, const char* path) {
    if (!name) return;
    AMotion*& slot = expressions[name];
    // The expression manager may still be playing the one replaced: it goes when that ends.
    AMotion::releaseWhenUnplayed(slot);
    // Emptied before the file is read, so that a failed read cannot leave the map pointing at an
    // expression already let go. The name then stays in the map with null.
    slot = nullptr;
    FileBytes file(platform(), path);
    if (!file.ok()) return;
    slot = M2DExpressionMotion::loadJson(file.bytes(), file.length());
}

void M2DBaseModel::loadPose(const char* path) {
    FileBytes file(platform(), path);
    if (!file.ok()) return;
    // The old pose survives an unreadable file, but once the bytes are there it is replaced by
    // whatever the parser returns; loadPhysics works the same way.
    delete pose;
    pose = M2DPose::load(file.bytes(), file.length());
}

void M2DBaseModel::loadPhysics(const char* path) {
    FileBytes file(platform(), path);
    if (!file.ok()) return;
    delete physics;
    physics = M2DPhysics::load(file.bytes(), file.length());
}

bool M2DBaseModel::hitTestSimple(const char* drawId, float x, float y) {
    if (!mesh2dModel || !modelMatrix || !drawId) return false;
    const int index = mesh2dModel->getDrawDataIndex(drawId);
    if (index < 0) return false;
    int count = 0;
    const float* points = mesh2dModel->getTransformedPoints(index, &count);
    if (!points) return false;
    // The box starts inside out, and the vertices pull it into shape: on a canvas 1000 wide, x
    // values of 200 and 400 give left 200 and right 400. With no vertices left stays above right,
    // and no point hits.
    float left = mesh2dModel->getCanvasWidth();
    float right = 0;
    float top = mesh2dModel->getCanvasHeight();
    float bottom = 0;
    for (int i = 0; i < count; ++i) {
        const float px = points[2 * i];
        const float py = points[2 * i + 1];
        if (px < left) left = px;
        if (px > right) right = px;
        if (py < top) top = py;
        if (py > bottom) bottom = py;
    }
    // The vertices are in canvas units, so the one view point is taken back through the matrix
    // rather than moving every vertex into view units.
    const float tx = modelMatrix->invertTransformX(x);
    const float ty = modelMatrix->invertTransformY(y);
    return left <= tx && tx <= right && top <= ty && ty <= bottom;
}

AMotion* M2DBaseModel::getMotion(const std::string& name) const {
    // Uses find because indexing the map would insert an empty entry for an unknown name.
    auto it = motions.find(name);
    return it == motions.end() ? nullptr : it->second;
}

AMotion* M2DBaseModel::getExpression(const std::string& name) const {
    auto it = expressions.find(name);
    return it == expressions.end() ? nullptr : it->second;
}

}  // namespace framework
}  // namespace mesh2d
