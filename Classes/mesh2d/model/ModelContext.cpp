#include "model/ModelContext.h"

#include <cmath>
#include <cstring>

#include "memory/MemoryHolder.h"
#include "memory/MemoryParam.h"
#include "memory/UtMemory.h"

namespace mesh2d {

ModelContext::ModelContext(AMesh2DModel* model) : model(model) {
    contextHolder = new (UtMemory::tmpMemoryParam) MemoryHolderFixed(LDAllocator::MAIN, "ModelContext");
    contextHolderGPU = new (UtMemory::tmpMemoryParam) MemoryHolderFixed(LDAllocator::GPU, "ModelContext-GPU");
    memoryParam = new (UtMemory::tmpMemoryParam) MemoryParam(contextHolder, contextHolderGPU);
    paramIDList = new (memoryParam) LDVector<ParamID*>(memoryParam);
    paramValues = new (memoryParam) LDVector<float>(memoryParam);
    lastParamValues = new (memoryParam) LDVector<float>(memoryParam);
    paramMinValues = new (memoryParam) LDVector<float>(memoryParam);
    paramMaxValues = new (memoryParam) LDVector<float>(memoryParam);
    savedParamValues = new (memoryParam) LDVector<float>(memoryParam);
    paramUpdated = new (memoryParam) LDVector<char>(memoryParam);
    std::memset(pivotTableIndices, 0, sizeof pivotTableIndices);
    std::memset(pivotTableRatios, 0, sizeof pivotTableRatios);
}

ModelContext::~ModelContext() {
    delete paramUpdated;
    delete savedParamValues;
    delete paramMaxValues;
    delete paramMinValues;
    delete lastParamValues;
    delete paramValues;
    delete paramIDList;
    delete memoryParam;
    delete contextHolder;
    delete contextHolderGPU;
}

int ModelContext::getParamIndex(ParamID* id) {
    for (int i = paramIDList->size() - 1; i >= 0; --i) {
        if ((*paramIDList)[i] == id) return i;
    }
    return addFloatParam(id, 0, -1000000, 1000000);
}

int ModelContext::addFloatParam(ParamID* id, float value, float min, float max) {
    paramIDList->push_back(id);
    paramValues->push_back(value);
    lastParamValues->push_back(value);
    paramMinValues->push_back(min);
    paramMaxValues->push_back(max);
    paramUpdated->push_back(1);
    return paramIDList->size() - 1;
}

void ModelContext::setParamFloat(unsigned index, float value) {
    if (index >= static_cast<unsigned>(paramValues->size())) return;
    const int i = static_cast<int>(index);
    if (std::isnan(value)) value = 0;
    if (value < (*paramMinValues)[i]) value = (*paramMinValues)[i];
    if (value > (*paramMaxValues)[i]) value = (*paramMaxValues)[i];
    (*paramValues)[i] = value;
}

void ModelContext::saveParam() {
    const int n = paramValues->size();
    if (savedParamValues->size() < n) savedParamValues->updateSize(n, 0.0f);
    for (int i = 0; i < n; ++i) (*savedParamValues)[i] = (*paramValues)[i];
}

void ModelContext::loadParam() {
    int n = savedParamValues->size();
    if (n > paramValues->size()) n = paramValues->size();
    for (int i = 0; i < n; ++i) (*paramValues)[i] = (*savedParamValues)[i];
}

void ModelContext::markChangedParams() {
    for (int i = 0; i < paramValues->size(); ++i) {
        const float v = (*paramValues)[i];
        if (v != (*lastParamValues)[i]) {  // a NaN is never equal
            (*paramUpdated)[i] = 1;
            (*lastParamValues)[i] = v;
        }
    }
}

void ModelContext::clearChangedParams() {
    for (int i = 0; i < paramUpdated->size(); ++i) (*paramUpdated)[i] = 0;
    forceUpdate = false;
}

}  // namespace mesh2d
