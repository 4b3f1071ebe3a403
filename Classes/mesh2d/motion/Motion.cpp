#include "motion/Motion.h"

#include "id/ID.h"
#include "memory/MemoryParam.h"
#include "model/ModelContext.h"
#include "motion/ModelParams.h"

namespace mesh2d {

Motion::Motion(MemoryParam* param) {
    paramName = new (param) LDString(param);
    values = new (param) LDVector<float>(param);
}

Motion::~Motion() {
    delete paramName;
    delete values;
}

void Motion::setParamName(const char* name, int length) {
    *paramName = LDString(name, length);
}

int Motion::getParamIndex(AMesh2DModel* model) {
    if (cachedParamIndex >= 0 && cachedModel == model) return cachedParamIndex;
    if (!cachedParamID) cachedParamID = ParamID::getID(*paramName);
    cachedParamIndex = ModelParams::getContext(model)->getParamIndex(cachedParamID);
    cachedModel = model;
    return cachedParamIndex;
}

}  // namespace mesh2d
