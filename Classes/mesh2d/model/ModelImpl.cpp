/*
 * Builds, fills and tears down the root of a model's object graph. The constructor creates the
 * memory holders, readV2 or initDirect then allocates the graph through memoryParam, and the
 * destructor undoes this in reverse. readFrom drives a load and keeps the reader's other objects
 * apart from the graph.
 */
#include "model/ModelImpl.h"

#include "io/BReader.h"
#include "memory/MemoryHolder.h"
#include "memory/MemoryParam.h"
#include "memory/UtMemory.h"
#include "model/PartsData.h"
#include "param/ParamDefSet.h"

namespace mesh2d {

int ModelImpl::INSTANCE_COUNT = 0;

ModelImpl::ModelImpl() {
    ++INSTANCE_COUNT;
    // The holders and their param come from the temporary param, since they must exist before
    // anything can be allocated from them.
    memoryHolderMain = new (UtMemory::tmpMemoryParam)
        MemoryHolderFixed(LDAllocator::MAIN, "ModelImpl", MemoryHolderFixed::defaultPageSize);
    memoryHolderGPU = new (UtMemory::tmpMemoryParam)
        MemoryHolderFixed(LDAllocator::GPU, "ModelImpl-GPU", MemoryHolderFixed::defaultPageSize);
    memoryParam = new (UtMemory::tmpMemoryParam) MemoryParam(memoryHolderMain, memoryHolderGPU);
}

ModelImpl::~ModelImpl() {
    // The graph goes first: its objects lie in the holders' memory, and their destructors must run
    // while that memory exists.
    delete paramDefSet;
    deleteOwnedList(partsDataList);
    delete memoryParam;
    delete memoryHolderMain;
    delete memoryHolderGPU;
    --INSTANCE_COUNT;
}

void ModelImpl::readV2(BReader& reader, MemoryParam* param) {
    (void)param;
    // The reads follow the order of the stream, so they cannot be rearranged.
    paramDefSet = reader.readObjectAs<ParamDefSet>(memoryParam);
    partsDataList = reader.readVectorOf<PartsData>(memoryParam);
    canvasWidth = reader.readInt();
    canvasHeight = reader.readInt();
}

void ModelImpl::initDirect() {
    // The null tests make a repeated call, or one after readV2, harmless to what is already there.
    if (!paramDefSet) paramDefSet = new (memoryParam) ParamDefSet();
    if (!partsDataList) partsDataList = new (memoryParam) LDVector<PartsData*>(memoryParam);
}

ModelImpl* ModelImpl::readFrom(BReader& reader) {
    // Anything the stream holds besides the model data goes to a scratch holder that is
    // released here; the model data keeps its graph in holders of its own.
    MemoryHolderFixed* scratch = new (UtMemory::tmpMemoryParam) MemoryHolderFixed(LDAllocator::MAIN, "ModelRead", 1024);
    MemoryParam* scratchParam = new (UtMemory::tmpMemoryParam) MemoryParam(scratch, nullptr);
    // The scratch param can go right after this call because readV2 ignores it and allocates from
    // the model's own.
    ModelImpl* model = reader.readObjectAs<ModelImpl>(scratchParam);
    delete scratchParam;
    delete scratch;
    return model;
}

}  // namespace mesh2d
