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
    ModelContext* ctx = model->getModelContext();
    // The kept index holds only while the model still has this parameter there: a model
    // loaded again (or a new model at the old one's address) may order its parameters
    // differently.
    if (cachedParamIndex >= 0 && cachedModel == model && cachedParamIndex < ctx->getParamCount() &&
        ctx->getParamID(cachedParamIndex) == cachedParamID) {
        return cachedParamIndex;
    }
    if (!cachedParamID) cachedParamID = ParamID::getID(*paramName);
    cachedParamIndex = ctx->getParamIndex(cachedParamID);
    cachedModel = model;
    return cachedParamIndex;
}

}  // namespace mesh2d
