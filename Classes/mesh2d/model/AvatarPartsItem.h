// A parts item of an avatar: a drawable list and a deformer list that can be moved into a
// parts group as a whole.
#pragma once

#include "io/ISerializableV2.h"
#include "type/LDVector.h"

namespace mesh2d {

class IBaseData;
class IDrawData;
class PartsData;

class AvatarPartsItem : public ISerializableV2 {
public:
    AvatarPartsItem();
    ~AvatarPartsItem() override;

    // A first object (kept, never used), the drawables, the deformers.
    void readV2(BReader& reader, MemoryParam* param) override;
    // Gives both lists to the parts group and forgets them.
    void replacePartsData(PartsData* parts);

    LDObject* getFirstObject() const { return firstObject; }
    LDVector<IDrawData*>* getDrawDataList() const { return drawDataList; }
    LDVector<IBaseData*>* getBaseDataList() const { return baseDataList; }

    static int INSTANCE_COUNT;

private:
    LDObject* firstObject = nullptr;  // not owned
    LDVector<IDrawData*>* drawDataList = nullptr;
    LDVector<IBaseData*>* baseDataList = nullptr;
};

}  // namespace mesh2d
