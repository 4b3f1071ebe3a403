#include "support/TestModel.h"

#include "id/ID.h"
#include "model/ModelContext.h"
#include "motion/ModelParams.h"

namespace mesh2d {
namespace testsupport {

namespace {
TestModel* of(AMesh2DModel* model) { return reinterpret_cast<TestModel*>(model); }
}  // namespace

TestModel::TestModel() : ctx(new ModelContext(nullptr)) {}

TestModel::~TestModel() { delete ctx; }

AMesh2DModel* TestModel::model() { return reinterpret_cast<AMesh2DModel*>(this); }

int TestModel::addParam(const std::string& id, float min, float max, float value) {
    return ctx->addFloatParam(ParamID::getID(id.c_str()), value, min, max);
}

bool TestModel::hasParam(const std::string& id) const {
    ParamID* pid = ParamID::getID(id.c_str());
    for (int i = 0; i < ctx->getParamCount(); ++i) {
        if (ctx->getParamID(i) == pid) return true;
    }
    return false;
}

float TestModel::param(const std::string& id) const {
    ParamID* pid = ParamID::getID(id.c_str());
    for (int i = ctx->getParamCount() - 1; i >= 0; --i) {
        if (ctx->getParamID(i) == pid) return ctx->getParamFloat(i);
    }
    return 0;
}

void TestModel::setParam(const std::string& id, float value) {
    ctx->setParamFloat(static_cast<unsigned>(ctx->getParamIndex(ParamID::getID(id.c_str()))), value);
}

int TestModel::addParts(const std::string& id, float opacity) {
    const int index = static_cast<int>(opacities.size());
    parts[id] = index;
    opacities.push_back(opacity);
    return index;
}

int TestModel::partsIndex(const std::string& id) const {
    auto it = parts.find(id);
    return it == parts.end() ? -1 : it->second;
}

float TestModel::partsOpacity(const std::string& id) const {
    const int i = partsIndex(id);
    return i < 0 ? 0 : opacities[static_cast<size_t>(i)];
}

void TestModel::setPartsOpacity(const std::string& id, float opacity) {
    const int i = partsIndex(id);
    if (i >= 0) opacities[static_cast<size_t>(i)] = opacity;
}

}  // namespace testsupport

// The model calls, on the test model.
using testsupport::of;

ModelContext* ModelParams::getContext(AMesh2DModel* model) { return &of(model)->context(); }

int ModelParams::getParamIndex(AMesh2DModel* model, const char* name) {
    return of(model)->context().getParamIndex(ParamID::getID(name));
}

float ModelParams::getParamFloat(AMesh2DModel* model, int index) { return of(model)->context().getParamFloat(index); }

void ModelParams::setParamFloat(AMesh2DModel* model, int index, float value, float weight) {
    ModelContext& c = of(model)->context();
    if (weight != 1.0f) value = c.getParamFloat(index) * (1 - weight) + value * weight;
    c.setParamFloat(static_cast<unsigned>(index), value);
}

float ModelParams::getParamFloat(AMesh2DModel* model, const char* name) {
    return getParamFloat(model, getParamIndex(model, name));
}

void ModelParams::setParamFloat(AMesh2DModel* model, const char* name, float value, float weight) {
    setParamFloat(model, getParamIndex(model, name), value, weight);
}

void ModelParams::addToParamFloat(AMesh2DModel* model, const char* name, float value, float weight) {
    const int i = getParamIndex(model, name);
    ModelContext& c = of(model)->context();
    c.setParamFloat(static_cast<unsigned>(i), c.getParamFloat(i) + value * weight);
}

void ModelParams::multParamFloat(AMesh2DModel* model, const char* name, float mult, float weight) {
    const int i = getParamIndex(model, name);
    ModelContext& c = of(model)->context();
    c.setParamFloat(static_cast<unsigned>(i), c.getParamFloat(i) * (1 + (mult - 1) * weight));
}

int ModelParams::getPartsDataIndex(AMesh2DModel* model, const char* partsId) { return of(model)->partsIndex(partsId); }

float ModelParams::getPartsOpacity(AMesh2DModel* model, int partsIndex) {
    std::vector<float>& o = of(model)->partsOpacities();
    return partsIndex >= 0 && partsIndex < static_cast<int>(o.size()) ? o[static_cast<size_t>(partsIndex)] : 0;
}

void ModelParams::setPartsOpacity(AMesh2DModel* model, int partsIndex, float opacity) {
    std::vector<float>& o = of(model)->partsOpacities();
    if (partsIndex >= 0 && partsIndex < static_cast<int>(o.size())) o[static_cast<size_t>(partsIndex)] = opacity;
}

}  // namespace mesh2d
