// The read-only view of a model's settings file (model.json): the model and texture
// files, initial parameter values and part opacities, hit areas, the physics, pose and
// expression files, the motions grouped by name, and the layout values.
//
// Indexes are not checked against the counts: callers ask only below them. Returned texts
// stay valid as long as the setting object.
#pragma once

#include <map>
#include <string>

namespace mesh2d {
namespace framework {

class ModelSetting {
public:
    virtual ~ModelSetting() {}

    virtual const char* getModelName() = 0;
    virtual const char* getModelFile() = 0;

    // The array index is the model's texture slot number.
    virtual int getTextureNum() = 0;
    virtual const char* getTextureDir() = 0;
    virtual const char* getTextureFile(int n) = 0;

    virtual int getInitParamNum() = 0;
    virtual float getInitParamValue(int n) = 0;
    virtual const char* getInitParamID(int n) = 0;

    virtual int getInitPartsVisibleNum() = 0;
    virtual float getInitPartsVisibleValue(int n) = 0;
    virtual const char* getInitPartsVisibleID(int n) = 0;

    // The drawable id of a hit area and the area's name.
    virtual int getHitAreasNum() = 0;
    virtual const char* getHitAreaID(int n) = 0;
    virtual const char* getHitAreaName(int n) = 0;

    virtual const char* getPhysicsFile() = 0;
    virtual const char* getPoseFile() = 0;

    virtual int getExpressionNum() = 0;
    virtual const char* getExpressionName(int n) = 0;
    virtual const char* getExpressionFile(int n) = 0;

    virtual int getMotionNum(const char* group) = 0;
    virtual int getMotionGroupNum() = 0;
    // Null when the file has no motions.
    virtual const char* getMotionGroupName(int n) = 0;
    virtual const char* getMotionFile(const char* group, int n) = 0;
    virtual const char* getMotionSound(const char* group, int n) = 0;
    // Milliseconds.
    virtual int getMotionFadeIn(const char* group, int n) = 0;
    virtual int getMotionFadeOut(const char* group, int n) = 0;

    // Copies every layout value into layout (other entries stay); false when the file has
    // no layout values.
    virtual bool getLayout(std::map<std::string, float>& layout) = 0;
};

}  // namespace framework
}  // namespace mesh2d
