// One parameter track of a keyframe motion: the parameter's name, one value per frame,
// the track kind and optional fades of its own.
#pragma once

#include "memory/LDObject.h"
#include "type/LDString.h"
#include "type/LDVector.h"

namespace mesh2d {

class AMesh2DModel;
class MemoryParam;
class ParamID;

class Motion : public LDObject {
public:
    // The track kinds.
    static constexpr int MOTION_TYPE_PARAM = 0;       // blends the parameter of that name
    static constexpr int MOTION_TYPE_PARTS_VISIBLE = 1;  // sets it to the frame value
    static constexpr int MOTION_TYPE_LAYOUT_X = 100;  // the layout tracks are read and kept only
    static constexpr int MOTION_TYPE_LAYOUT_Y = 101;
    static constexpr int MOTION_TYPE_LAYOUT_ANCHOR_X = 102;
    static constexpr int MOTION_TYPE_LAYOUT_ANCHOR_Y = 103;
    static constexpr int MOTION_TYPE_LAYOUT_SCALE_X = 104;
    static constexpr int MOTION_TYPE_LAYOUT_SCALE_Y = 105;
    // A layout key outside the six above.
    static constexpr int MOTION_TYPE_LAYOUT_OTHER = 199;

    // The name and the values come from param.
    explicit Motion(MemoryParam* param);
    ~Motion() override;

    Motion(const Motion&) = delete;
    Motion& operator=(const Motion&) = delete;

    // The index of the track's parameter in the model's context; the parameter is added
    // to the model when it lacks it. Cached per model.
    int getParamIndex(AMesh2DModel* model);

    const LDString& getParamName() const { return *paramName; }
    void setParamName(const char* name, int length);
    LDVector<float>* getValues() { return values; }
    const LDVector<float>* getValues() const { return values; }
    int getMotionType() const { return motionType; }
    void setMotionType(int type) { motionType = type; }
    // -1: the motion's own fade applies.
    int getFadeInMSec() const { return fadeInMSec; }
    int getFadeOutMSec() const { return fadeOutMSec; }
    void setFadeInMSec(int msec) { fadeInMSec = msec; }
    void setFadeOutMSec(int msec) { fadeOutMSec = msec; }

private:
    LDString* paramName;
    ParamID* cachedParamID = nullptr;
    int cachedParamIndex = -1;
    AMesh2DModel* cachedModel = nullptr;
    LDVector<float>* values;
    int motionType = MOTION_TYPE_PARAM;
    int fadeInMSec = -1;
    int fadeOutMSec = -1;
};

}  // namespace mesh2d
