// Base of the classes that a model file's object stream creates by class number.
#pragma once

#include "memory/LDObject.h"

namespace mesh2d {

class BReader;
class MemoryParam;

class ISerializableV2 : public LDObject {
public:
    ~ISerializableV2() override {}
    // Reads the object's fields; everything it allocates comes from param.
    virtual void readV2(BReader& reader, MemoryParam* param) = 0;
};

}  // namespace mesh2d
