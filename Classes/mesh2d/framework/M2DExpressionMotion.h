// An expression: a motion that holds a fixed set of parameter changes (set, add or
// multiply) and fades in and out like any motion.
//
// The current file format (one expression per file):
//   {"fade_in": 500, "fade_out": 500,
//    "params": [{"id": "PARAM_EYE_L_OPEN", "val": 0.5, "calc": "mult", "def": 1}, ...]}
// "calc" is "add" (also when absent or unknown), "mult" or "set"; "def" is the parameter's
// default (0 for add, 1 for mult). An add stores val - def, a mult val / def (a def of 0
// counts as 1), a set val. Fades default to 1000 ms; bytes that do not parse give an
// expression without changes.
//
// The old format holds several expressions in one file: the member "DEFAULT" gives the
// default values, every other member is an expression named by its key, each with
// "FADE_IN", "FADE_OUT" and "PARAMS" (parameter id -> value), stored as adds of the
// difference to the default.
#pragma once

#include <vector>

#include "id/ParamRef.h"
#include "motion/AMotion.h"
#include "type/LDMap.h"
#include "type/LDString.h"

namespace mesh2d {

class Value;

namespace framework {

struct M2DExpressionParam {
    LDString pid;
    int type;
    float value;
};

class M2DExpressionMotion : public AMotion {
public:
    static const char* const EXPRESSION_DEFAULT;
    static constexpr int TYPE_SET = 0;
    static constexpr int TYPE_ADD = 1;
    static constexpr int TYPE_MULT = 2;

    M2DExpressionMotion() {}
    ~M2DExpressionMotion() override {}

    // A new expression from a current-format file, owned by the caller; never null.
    static M2DExpressionMotion* loadJson(const void* bytes, int length);
    // The same from a path; null (with an error report) when the file cannot be loaded.
    static M2DExpressionMotion* loadJson(const LDString& path);
    // Every expression of an old-format file into map under its name. An expression that
    // replaces one of the same name lets go of it (AMotion::releaseWhenUnplayed): the map
    // owns what it holds, and a queue still playing the old one keeps it until it ends.
    static void loadExpressionJsonV09(LDMap<LDString, AMotion*>& map, const void* bytes, int length);
    static M2DExpressionMotion* loadJsonV09(Value& defaultExpression, Value& expression);

    void updateParamExe(AMesh2DModel* model, int64_t timeMSec, float weight, MotionQueueEnt* entry) override;

    const std::vector<M2DExpressionParam>& getParams() const { return paramList; }

private:
    std::vector<M2DExpressionParam> paramList;
    // The parameters of paramList, resolved on the first update and kept.
    std::vector<ParamRef> paramRefs;
};

}  // namespace framework
}  // namespace mesh2d
