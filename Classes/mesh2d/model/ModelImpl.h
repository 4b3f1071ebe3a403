// The root object of a model file: the parameter definitions, the parts groups and the
// canvas size. It owns the whole graph read from the file and the two holders it lives in.
#pragma once

#include "io/ISerializableV2.h"
#include "type/LDVector.h"

namespace mesh2d {

class MemoryHolderFixed;
class ParamDefSet;
class PartsData;

class ModelImpl : public ISerializableV2 {
public:
    ModelImpl();
    ~ModelImpl() override;

    // Reads everything into the model's own holders; the given param is not used.
    void readV2(BReader& reader, MemoryParam* param) override;
    // For a model without data: an empty definition set (without a definition list) and an
    // empty parts vector; what exists is left alone.
    void initDirect();

    // Reads the model object that stands at the reader's position, or gives null when the
    // object there is something else. Whatever else the stream held is released here.
    static ModelImpl* readFrom(BReader& reader);

    ParamDefSet* getParamDefSet() const { return paramDefSet; }
    // Entries may be null (an object of another class in the file).
    LDVector<PartsData*>* getPartsDataList() const { return partsDataList; }
    int getCanvasWidth() const { return canvasWidth; }
    int getCanvasHeight() const { return canvasHeight; }
    MemoryParam* getMemoryParam() const { return memoryParam; }

    static int INSTANCE_COUNT;

private:
    ParamDefSet* paramDefSet = nullptr;
    LDVector<PartsData*>* partsDataList = nullptr;
    int canvasWidth = 0;
    int canvasHeight = 0;
    MemoryParam* memoryParam;
    MemoryHolderFixed* memoryHolderMain;
    MemoryHolderFixed* memoryHolderGPU;
};

}  // namespace mesh2d
