// The base of the drawables of a model file (textured meshes). A parts group owns its
// drawables through this base; the drawable interface itself is declared on it by the
// drawable classes.
#pragma once

#include "io/ISerializableV2.h"

namespace mesh2d {

class IDrawData : public ISerializableV2 {
public:
    ~IDrawData() override {}
};

}  // namespace mesh2d
