// A model parameter named once by a framework object (the eye blink, a hair binding, an
// expression) and applied every frame: the name is interned on first use and the
// identifier kept, and the model context finds the index by the identifier in one step,
// so the per-frame calls neither look a name up nor allocate. Works for any model, and
// adds the parameter to a model that lacks it, as the by-name calls do.
#pragma once

#include "type/LDString.h"

namespace mesh2d {

class AMesh2DModel;
class ParamID;

class ParamRef {
public:
    explicit ParamRef(const char* name);
    ParamRef(const ParamRef& other);
    ParamRef& operator=(const ParamRef& other);

    // The parameter's index in the model; -1 without a model context or for a null name.
    int index(AMesh2DModel* model);
    const LDString& getName() const { return name; }

private:
    ParamID* resolve();

    LDString name;
    bool named;
    ParamID* id = nullptr;
    int generation = -1;  // the identifier tables' start the id belongs to
};

}  // namespace mesh2d
