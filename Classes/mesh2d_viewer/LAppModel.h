// The model viewer's model: a framework base model loaded whole from a settings file,
// following a drag with its face and walking toward a tap, switching between the four
// facing settings files ("forward1", "forward2", "back1", "back2" + ".512.model.json")
// of the writable path's Resources/Mesh2D/ (LAppMesh2DManager::kFacingFolder), whichever
// folder the first model came from.
//
// Motions are named group + "_" + number. Every motion this model plays is kept in its
// motion table, so the base motion (which the motion manager restarts) is never one the
// queue deletes.
#pragma once

#include <string>

#include "framework/M2DBaseModel.h"
#include "id/ParamRef.h"
#include "math/Math.h"

namespace mesh2d {
namespace framework {
class M2DMatrix44;
class ModelSetting;
}  // namespace framework
}  // namespace mesh2d

class LAppModel : public mesh2d::framework::M2DBaseModel {
public:
    LAppModel();
    // Logs "delete model", releases every motion group and the setting.
    ~LAppModel() override;

    // Reads directory + file (a settings file) and loads what it names; a file that cannot
    // be read loads nothing.
    void load(const std::string& directory, const std::string& file);
    // Loads the model, textures, expressions, physics, pose, layout, initial parameters
    // and part opacities, and every motion group; the setting is kept (owned).
    void init(mesh2d::framework::ModelSetting* setting);
    void preloadMotionGroup(const char* group);
    void releaseMotionGroup(const char* group);

    // Once per frame: drag, motions, the face and body following the drag, physics, pose,
    // and the model's own update.
    void update();
    // Draws with projection x model matrix (only with a GL context), then walks one step.
    void draw(const mesh2d::framework::M2DMatrix44& projection);

    // Plays motion 0 of the group as the looping base motion.
    int setMotion(const char* group);
    // Plays one motion of the group at a priority; -1 while the main queue still runs or
    // when the priority is refused.
    int startMotion(const char* group, int number, int priority);
    int startRandomMotion(const char* group, int priority);
    // True when (x, y) in view units hits the hit area of that name.
    bool hitTest(const char* areaName, float x, float y);
    void setExpression(const char* name);
    void setRandomExpression();

    // Turns to the facing of the way to target, reloads that facing from the facing folder
    // (which becomes the model's directory) and walks there.
    void moveToTarget(const vantor::Vec2& target);
    // Walks to a random place on the line y = 0.8.
    void moveToRandom();

    void setScale(float s) { scale = s; }
    float getScale() const { return scale; }
    bool isMoving() const { return moving; }
    const vantor::Vec2& getPosition() const { return position; }
    void setPosition(const vantor::Vec2& p) { position = p; }
    const vantor::Vec2& getTarget() const { return target; }
    mesh2d::framework::ModelSetting* getSetting() { return setting; }
    const std::string& getDirectory() const { return modelHomeDir; }

    // The facing settings file for a walk by (dx, dy) in view units.
    static const char* facingFor(float dx, float dy);

private:
    void logf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The motion named group + "_" + number, from the table or loaded into it.
    mesh2d::AMotion* motionFor(const char* group, int number);

    mesh2d::framework::ModelSetting* setting = nullptr;
    std::string modelHomeDir;
    bool moving = false;
    vantor::Vec2 position{0, 0};
    vantor::Vec2 target{0, 0};
    float scale = 1.0f;
    // The parameters the drag and the lip sync write every frame, resolved once.
    mesh2d::ParamRef paramAngleX{"PARAM_ANGLE_X"};
    mesh2d::ParamRef paramAngleY{"PARAM_ANGLE_Y"};
    mesh2d::ParamRef paramAngleZ{"PARAM_ANGLE_Z"};
    mesh2d::ParamRef paramBodyAngleX{"PARAM_BODY_ANGLE_X"};
    mesh2d::ParamRef paramEyeBallX{"PARAM_EYE_BALL_X"};
    mesh2d::ParamRef paramEyeBallY{"PARAM_EYE_BALL_Y"};
    mesh2d::ParamRef paramMouthOpenY{"PARAM_MOUTH_OPEN_Y"};
};
