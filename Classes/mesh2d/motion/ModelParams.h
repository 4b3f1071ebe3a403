// The calls that motions, the hair physics and the framework make on a model: its
// parameters by name and by index, with the weighted writes, and its parts opacities.
// They behave as the model's own calls of the same names:
//   setParamFloat:   value when weight is exactly 1, else current * (1 - weight) + value * weight
//   addToParamFloat: current + value * weight
//   multParamFloat:  current * (1 + (mult - 1) * weight)
// A parameter the model lacks is added (value 0, range -1000000 .. 1000000); every write
// goes through the context, which clamps to the range and turns NaN into 0. A parts id the
// model lacks has index -1; opacity calls with an index outside the model do nothing and
// read 0.
#pragma once

namespace mesh2d {

class AMesh2DModel;
class ModelContext;

class ModelParams {
public:
    static ModelContext* getContext(AMesh2DModel* model);

    static float getParamFloat(AMesh2DModel* model, const char* name);
    static void setParamFloat(AMesh2DModel* model, const char* name, float value, float weight);
    static void addToParamFloat(AMesh2DModel* model, const char* name, float value, float weight);
    static void multParamFloat(AMesh2DModel* model, const char* name, float mult, float weight);

    static int getParamIndex(AMesh2DModel* model, const char* name);
    static float getParamFloat(AMesh2DModel* model, int index);
    static void setParamFloat(AMesh2DModel* model, int index, float value, float weight);

    static int getPartsDataIndex(AMesh2DModel* model, const char* partsId);
    static float getPartsOpacity(AMesh2DModel* model, int partsIndex);
    static void setPartsOpacity(AMesh2DModel* model, int partsIndex, float opacity);
};

}  // namespace mesh2d
