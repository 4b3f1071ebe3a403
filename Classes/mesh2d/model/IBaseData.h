// The base of the deformers of a model file (affine and box-grid). A parts group owns
// its deformers through this base; the deformer interface itself is declared on it by
// the deformer classes.
#pragma once

#include "io/ISerializableV2.h"

namespace mesh2d {

class IBaseData : public ISerializableV2 {
public:
    ~IBaseData() override {}
};

}  // namespace mesh2d
