#include "motion/Motion.h"

#include "AMesh2DModel.h"
#include "id/ID.h"
#include "memory/MemoryParam.h"
#include "model/ModelContext.h"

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
    cachedParamIndex = model->getModelContext()->getParamIndex(cachedParamID);
    cachedModel = model;
    return cachedParamIndex;
}

}  // namespace mesh2d
