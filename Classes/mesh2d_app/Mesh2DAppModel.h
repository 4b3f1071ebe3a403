// The avatar node: one player's Mesh2D figure in one of four facings ("forward2",
// "forward1", "back1", "back2"), playing a looping motion, drawn in its own render
// command at the node's place in the scene, and walked along a route of town points.
//
// Showing an avatar (every owner: the town, the profile popup, the gacha preview, the
// sign-up and the dress-up preview):
//   prepare(id, sex, parts, onReady)   composes the textures into the user's cache
//                                      folder (AvatarComposition.h) unless they are current
//   -- true: at once; false: in onReady --
//   create(); add it as a child; setup(id, name, "forward1", scale, ownerName);
//   setMotion("pause"); setNowPoint(p) (Mesh2D view units, y up); the town also sets
//   the z order and setNowIndex; setMatrix(scale).
// onReady of a preview may come after its screen has gone or after a newer look was
// asked for: AvatarPreviewGuard.h makes such late answers do nothing.
//
// Loading (setup): all four facings come from the common folder (writable path +
// "Resources/Mesh2D/common/": facing + ".512.model.json", the model and motion files it
// names, "pose.json") and take their textures from the user's cache folder. A facing
// whose setting or model does not load is left out (turning to it keeps the facing on
// show); a texture, motion or pose that does not load is logged once and left out. The
// node draws nothing while it has no model.
//
// Each drawn frame (once per frame, also when the town reorders its children while it is
// being drawn): the node queues its render command, then advances its walk and, with the
// owner "TownLayer", tells the parent town layer where it stands
// (TownLayer::updateAccessoriesPoint). The command runs the motions, the pose, the base
// colour of a fading figure and the model's update and draw. Nothing in this per-frame
// path loads, allocates or looks a parameter up by name.
//
// Walking: the owner fills the three parallel route lists (town point index, position,
// z order; entry 0 is where the walk starts) and calls moveStart(). Each frame the figure
// moves at most 0.032 across and 0.02 up or down toward the next point, turns to the
// facing of the leg, plays "run" and, at the last point, snaps onto it and plays "pause".
// With the owner "TownLayer" the parent hears noticeMoveModel at every point reached and
// noticeGoalModel right after it at the last one.
//
// remove() stops drawing, walking and notices at once; the owner then takes the node
// out. Leaving the running scene releases everything loaded: the node is not shown again.
//
// Main thread only (it is also the GL thread).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "Tools/QelVector.h"
#include "math/Math.h"
#include "mesh2d_app/AvatarComposition.h"
#include "renderer/CustomCommand.h"

namespace vantor {
class RenderTexture;
}

namespace mesh2d {
class AMotion;
class Mesh2DModelOpenGL;
namespace framework {
class M2DMotionManager;
class M2DPose;
class M2DTextureDesc;
class ModelSettingJson;
}  // namespace framework
}  // namespace mesh2d

class Mesh2DAppModel : public vantor::Node {
public:
    /// Called once the back texture is written: (render texture of the back, full path).
    using ReadyCallback = std::function<void(vantor::RenderTexture*, const std::string&)>;
    using MotionMap = std::map<std::string, mesh2d::AMotion*>;

    /// The owner whose parent receives the walking notices.
    static constexpr const char* kTownOwner = "TownLayer";
    /// Per-frame walking speed in Mesh2D view units.
    static constexpr float kWalkingSpeed = 0.05f;

    /// Makes sure the composed textures of this look are in the user's cache folder.
    /// True: they are (only "time.txt" is rewritten) and onReady is not called. False: both
    /// textures are drawn and written in the coming frame, and onReady (when not empty) is
    /// called once, after the back texture is written. parts is taken by value.
    static bool prepare(int userMasterId, int sex, AvatarPartList parts, ReadyCallback onReady);

    static Mesh2DAppModel* create();
    ~Mesh2DAppModel() override;

    // --- Engine node ---
    void onEnter() override;
    void onExit() override;
    void draw(vantor::Renderer* renderer, const vantor::Mat4& transform, uint32_t flags) override;
    bool init() override;

    // --- Accessors (getters return copies) ---
    virtual bool getFinishFlg() const { return finishFlg; }
    virtual void setFinishFlg(bool flag) { finishFlg = flag; }
    virtual int getUserMasterId() const { return userMasterId; }
    virtual void setUserMasterId(int id) { userMasterId = id; }
    virtual std::string getUserName() const { return userName; }
    virtual void setUserName(const std::string& name) { userName = name; }
    virtual int getNowIndex() const { return nowIndex; }
    virtual void setNowIndex(int index) { nowIndex = index; }
    virtual vantor::Vec2 getNowPoint() const { return nowPoint; }
    virtual void setNowPoint(const vantor::Vec2& point) { nowPoint = point; }
    virtual QelVector<int> getTargetIndexList() const { return targetIndexList; }
    virtual void setTargetIndexList(const QelVector<int>& list) { targetIndexList = list; }
    virtual QelVector<vantor::Vec2> getTargetPointList() const { return targetPointList; }
    virtual void setTargetPointList(const QelVector<vantor::Vec2>& list) { targetPointList = list; }
    virtual QelVector<int> getTargetZorderList() const { return targetZorderList; }
    virtual void setTargetZorderList(const QelVector<int>& list) { targetZorderList = list; }
    virtual int getProgressIndex() const { return progressIndex; }
    virtual void setProgressIndex(int index) { progressIndex = index; }

    // --- Loading and showing ---
    /// Loads the four facings and shows firstFacing (every caller passes "forward1").
    void setup(int userMasterId, std::string userName, std::string firstFacing, float scale, std::string ownerName);
    /// Shows the facing named by the facing name; a name outside the four, or a facing
    /// that did not load, leaves the facing on show.
    void setupModel();
    void preloadMotionGroup(const char* group);
    /// Loads a looping motion of this node's own; with a name it is stored under it in the
    /// current motion map (replacing and letting go of one stored there). Null, logged,
    /// when the file does not load. The motions of the model settings (preloaded groups,
    /// setMotion) are shared with every avatar that plays the same file (M2DFileCache).
    mesh2d::AMotion* loadMotion(const char* name, const char* path);
    /// Plays motion 0 of the group as the looping base motion. A group without a motion
    /// changes nothing (logged).
    void setMotion(const char* group);
    /// Turns a back facing to the matching front facing.
    void setForward();
    /// Stores the scale and recomputes the model's matrix from the now point.
    void setMatrix(float scale);
    /// The touch rectangle of a figure standing at a layer point.
    vantor::Rect getBoundingBoxChara(const vantor::Vec2& point) const;
    /// Stops drawing, walking and notices; the owner removes the node afterwards.
    void remove();
    /// "" until the first walk, "run" while walking, "pause" after arriving; setMotion
    /// does not change it.
    std::string getMotionName() const { return motionName; }
    void stopMotion();
    /// Sets the facing name; the next setupModel() shows it.
    void setModelName(const std::string& name) { facingName = name; }
    void releaseMotionGroup(const char*) {}

    // --- Walking ---
    /// Starts the route set in the three lists: progress 1, then move().
    void moveStart();
    /// Starts the leg toward route point progressIndex: its facing and the "run" motion.
    void move();
    bool isMoving() const { return progressIndex < targetIndexList.size(); }
    /// How far along the current leg the figure is, 0 to 1.
    float getProgressRate() const;

    // --- State for owners and tests ---
    std::string getModelName() const { return facingName; }
    float getScale() const { return scale; }
    bool hasModel() const { return currentModel != nullptr; }
    mesh2d::Mesh2DModelOpenGL* getCurrentModel() const { return currentModel; }
    mesh2d::framework::M2DMotionManager* getMotionManager() const { return motionManager; }
    /// The 16 numbers last given to the model (column-major).
    const float* getModelMatrix() const { return matrix; }
    /// The facing list entry that loaded, by facing index (for tests and the viewer).
    bool isFacingLoaded(int facingIndex) const;
    /// The facing for a walk by d: forward2 / back2 when d.x > 0, else forward1 / back1;
    /// the back when d.y > 0 (view y grows upwards).
    static const char* facingFor(const vantor::Vec2& d);

protected:
    Mesh2DAppModel() = default;

    /// prepare with a base folder; the NPC variant has its own folder and no hair rule.
    static bool prepareIn(const std::string& base, int id, int sex, AvatarPartList parts, ReadyCallback onReady,
                          bool hairRule);
    /// Steps 2-5 of setup: the folders, the motion manager, the four facings, the first.
    void loadFacings(const std::string& userBase, int id);
    /// Logs a file that did not load, once per node and file.
    void logMissing(const char* what, const std::string& path);
    /// The per-frame model update and draw, run by the render command.
    void onDraw(const vantor::Mat4& transform, uint32_t flags);
    void updateModel();
    /// One frame of walking.
    void walkStep();
    /// Deletes everything loaded (leaving the running scene, destruction).
    void releaseAll();
    /// The shared motion of a file with these fades; null, logged, when it does not load.
    mesh2d::AMotion* sharedMotion(const std::string& path, int fadeIn, int fadeOut);
    /// Stores a motion under a name of the current map, letting go of one stored there.
    void storeMotion(const std::string& name, mesh2d::AMotion* motion);
    /// Gives a motion back to the cache when shared, deletes it otherwise.
    static void letGo(mesh2d::AMotion* motion);

    float visibleSpaceWidth = 0.f;
    float visibleSpaceHeight = 0.f;
    std::string userFolder;
    std::string commonFolder;
    vantor::CustomCommand command;
    bool finishFlg = false;
    int userMasterId = 0;
    std::string userName;
    bool baseColorFlg = false;
    float alpha = 0.f;
    QelVector<std::string> facingList;
    mesh2d::framework::M2DMotionManager* motionManager = nullptr;
    mesh2d::framework::ModelSettingJson* currentSetting = nullptr;
    mesh2d::Mesh2DModelOpenGL* currentModel = nullptr;
    // Points into motionMaps: the map of the facing on show.
    MotionMap* currentMotionMap = nullptr;
    // The node's pose state (one for all facings: the pose file is the same).
    mesh2d::framework::M2DPose* pose = nullptr;
    // Per facing index; a facing that did not load holds nulls.
    std::vector<mesh2d::Mesh2DModelOpenGL*> models;
    std::vector<mesh2d::framework::ModelSettingJson*> settings;
    std::vector<std::vector<mesh2d::framework::M2DTextureDesc*>> textures;
    std::vector<MotionMap> motionMaps;
    // Motions loaded on the spot by setMotion (not in a map), by path; kept to the end.
    // Map and loose motions are shared (AMotion::isShared) or this node's own.
    std::map<std::string, mesh2d::AMotion*> looseMotions;
    float walkingSpeed = kWalkingSpeed;
    float scale = 1.f;
    std::string facingName;
    std::string motionName;
    int nowIndex = 0;
    vantor::Vec2 nowPoint;
    QelVector<int> targetIndexList;
    QelVector<vantor::Vec2> targetPointList;
    QelVector<int> targetZorderList;
    int progressIndex = 0;
    std::string ownerName;

private:
    std::vector<std::string> missingLogged;
    float matrix[16] = {};
    uint64_t lastDrawnFrame = ~uint64_t(0);
};
