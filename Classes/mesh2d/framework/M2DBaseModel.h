// Everything one animated model needs, loaded through the platform manager and owned
// here: the drawable model and its textures, a motion manager for body motions and one
// for expressions, the loaded motions and expressions by name, eye blink, pose, physics,
// the model matrix and the drag target for the face direction. A concrete model derives
// from it and adds its per-frame update and drawing.
//
// Loading a piece again replaces and deletes the one loaded before (the model only once
// the new one loaded). A loader whose file cannot be read changes nothing.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace mesh2d {

class AMesh2DModel;
class AMotion;

namespace framework {

class IPlatformManager;
class M2DEyeBlink;
class M2DModelMatrix;
class M2DMotionManager;
class M2DPhysics;
class M2DPose;
class M2DTargetPoint;
class M2DTextureDesc;

class M2DBaseModel {
public:
    M2DBaseModel();
    // Deletes the model, the physics, the model matrix, the pose, the eye blink and the
    // drag target, then the textures, the motions and the expressions.
    virtual ~M2DBaseModel();

    M2DBaseModel(const M2DBaseModel&) = delete;
    M2DBaseModel& operator=(const M2DBaseModel&) = delete;

    // Sets the drag target (where the face turns to).
    virtual void setDrag(float x, float y);
    // Only stored.
    virtual void setAccel(float x, float y, float z);
    // Deletes every texture descriptor, which gives the textures back.
    virtual void releaseTextures();
    // Deletes the main motion manager (leaving none) and every stored motion.
    virtual void releaseMotions();
    // Deletes the expression manager (leaving none) and every stored expression.
    virtual void releaseExpressions();
    virtual bool isInitialized() { return initialized; }
    virtual void setInitialized(bool on) { initialized = on; }
    virtual bool isUpdating() { return updating; }
    virtual void setUpdating(bool on) { updating = on; }
    virtual void setAlpha(float a) { alpha = a; }
    virtual float getAlpha() { return alpha; }

    // The model from its file; on success its parameters are saved and a model matrix is
    // made for its canvas (2 wide, centred on (0, 0)). A model that does not load logs
    // "Error : Failed to loadModelData()." and changes nothing.
    virtual void loadModelData(const char* path);
    // The image into texture slot number of the model; a texture that does not load is
    // not kept.
    virtual void loadTexture(int number, const char* path);
    // A looping keyframe motion. With a name it is stored under it (deleting one of the
    // same name) and owned here; without one the caller owns it. Null when the file cannot
    // be read.
    virtual AMotion* loadMotion(const char* name, const char* path);
    // An expression stored under name; an old one of that name is let go of first (deleted,
    // or kept until the expression manager no longer plays it).
    virtual void loadExpression(const char* name, const char* path);
    virtual void loadPose(const char* path);
    virtual void loadPhysics(const char* path);
    // True when (x, y) in view units lies in the bounding box (edges included) of the
    // drawable's current vertices; false for a drawable the model lacks.
    virtual bool hitTestSimple(const char* drawId, float x, float y);

    // None before loadModelData succeeded.
    M2DModelMatrix* getModelMatrix() { return modelMatrix; }
    AMesh2DModel* getModel() { return mesh2dModel; }
    M2DMotionManager* getMainMotionManager() { return mainMotionManager; }
    M2DMotionManager* getExpressionManager() { return expressionManager; }
    M2DPose* getPose() { return pose; }
    M2DPhysics* getPhysics() { return physics; }
    M2DEyeBlink* getEyeBlink() { return eyeBlink; }
    M2DTargetPoint* getDragTarget() { return dragMgr; }
    int getTextureCount() const { return static_cast<int>(textures.size()); }
    // Null when nothing of that name is stored.
    AMotion* getMotion(const std::string& name) const;
    AMotion* getExpression(const std::string& name) const;
    const std::map<std::string, AMotion*>& getExpressions() const { return expressions; }
    int64_t getStartTimeMSec() const { return startTimeMSec; }
    float getAccelX() const { return accelX; }
    float getAccelY() const { return accelY; }
    float getAccelZ() const { return accelZ; }
    void setDebugMode(bool on) { debugMode = on; }
    bool isDebugMode() const { return debugMode; }

protected:
    // The installed platform manager; logs and gives null when there is none.
    IPlatformManager* platform();
    void log(const char* text);

    AMesh2DModel* mesh2dModel = nullptr;
    std::vector<M2DTextureDesc*> textures;
    M2DMotionManager* mainMotionManager;
    M2DMotionManager* expressionManager;
    M2DEyeBlink* eyeBlink;
    M2DModelMatrix* modelMatrix = nullptr;
    M2DPhysics* physics = nullptr;
    M2DPose* pose = nullptr;
    M2DTargetPoint* dragMgr;
    std::map<std::string, AMotion*> motions;
    std::map<std::string, AMotion*> expressions;
    int64_t startTimeMSec;
    bool initialized = false;
    bool updating = false;
    float alpha = 1.0f;
    bool lipSync = false;
    float dragX = 0, dragY = 0;
    float accelX = 0, accelY = 0, accelZ = 0;
    bool debugMode = false;
};

}  // namespace framework
}  // namespace mesh2d
