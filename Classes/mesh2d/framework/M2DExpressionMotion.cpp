/*
 * Turns expression files into lists of parameter changes and applies them to a model while the
 * motion plays. The loaders work out each stored value once, relative to the parameter's default,
 * so the update only has to hand value and weight to the model. Both loadJson overloads end in the
 * same parse, and loadExpressionJsonV09 calls loadJsonV09 for each named expression. Json values
 * are read by reference, so the document is deleted only after the last read.
 */
#include "framework/M2DExpressionMotion.h"

#include "AMesh2DModel.h"
#include "json/Json.h"
#include "json/Value.h"
#include "util/UtDebug.h"
#include "util/UtFile.h"

namespace mesh2d {
namespace framework {

const char* const M2DExpressionMotion::EXPRESSION_DEFAULT = "DEFAULT";

namespace {

// A fade that is absent or not a number takes the fallback, so a file without fade_in gets 1000.
int intOr(Value& v, int fallback) { return v.isDouble() ? v.toInt(fallback) : fallback; }

LDString textOf(Value& v) { return v.toString(LDString(""), LDString("")); }

// The document's root when it is an object, else null (the document is deleted then).
Value* objectRoot(Json*& json) {
    // The caller's pointer is passed by reference and cleared on failure, so a caller that gets
    // null can return without deleting anything. On success the root still belongs to the
    // document, which the caller deletes when it is done reading.
    if (json && json->getRoot() && json->getRoot()->isMap()) return json->getRoot();
    delete json;
    json = nullptr;
    return nullptr;
}

}  // namespace

M2DExpressionMotion* M2DExpressionMotion::loadJson(const void* bytes, int length) {
    M2DExpressionMotion* expression = new M2DExpressionMotion();
    if (!expression) return nullptr;
    // A null pointer is paired with length 0, whatever length the caller gave.
    Json* json = Json::parseFromBytes(static_cast<const char*>(bytes), bytes ? length : 0, nullptr);
    Value* root = objectRoot(json);
    if (!root) return expression;

    expression->setFadeIn(intOr((*root)[LDString("fade_in")], 1000));
    expression->setFadeOut(intOr((*root)[LDString("fade_out")], 1000));
    Value& params = (*root)[LDString("params")];
    for (int i = 0; i < params.size(); ++i) {
        Value& p = params[i];
        // The type starts as add, so a calc that matches neither name below needs no branch of its
        // own.
        M2DExpressionParam param{textOf(p[LDString("id")]), TYPE_ADD,
                                 static_cast<float>(p[LDString("val")].toDouble(0))};
        Value& calc = p[LDString("calc")];
        if (calc.equals("mult")) {
            param.type = TYPE_MULT;
        } else if (calc.equals("set")) {
            param.type = TYPE_SET;
        }
        // The default is taken out here because the update applies changes on top of the model's
        // current value. An add with val 0.8 and def 0.2 stores 0.6; a mult with val 0.5 and def 2
        // stores 0.25. A set keeps val as it is.
        if (param.type == TYPE_ADD) {
            param.value -= static_cast<float>(p[LDString("def")].toDouble(0));
        } else if (param.type == TYPE_MULT) {
            float d = static_cast<float>(p[LDString("def")].toDouble(1));
            // Keeps the division finite: val 0.5 with def 0 stores 0.5.
            if (d == 0) d = 1;
            param.value /= d;
        }
        expression->paramList.push_back(param);
    }
    delete json;
    return expression;
}

M2DExpressionMotion* M2DExpressionMotion::loadJson(const LDString& path) {
    int size = 0;
    char* buffer = UtFile::loadFile(path, &size);
    if (!buffer) {
        UtDebug::error("load file failed : file : %s @M2DExpressionMotion#loadJson()", path.c_str());
        return nullptr;
    }
    M2DExpressionMotion* expression = loadJson(buffer, size);
    UtFile::releaseLoadBuffer(buffer);
    return expression;
}

void M2DExpressionMotion::loadExpressionJsonV09(LDMap<LDString, AMotion*>& map, const void* bytes, int length) {
    Json* json = Json::parseFromBytes(static_cast<const char*>(bytes), bytes ? length : 0, nullptr);
    Value* root = objectRoot(json);
    if (!root) return;
    Value& defaultExpression = (*root)[LDString(EXPRESSION_DEFAULT)];
    LDVector<LDString>* keys = root->getKeys();
    for (int i = keys->size() - 1; i >= 0; --i) {
        const LDString& key = (*keys)[i];
        // Compared with itself this member would become an expression whose offsets are all 0, so
        // it serves as the baseline only.
        if (key == EXPRESSION_DEFAULT) continue;
        M2DExpressionMotion* expression = loadJsonV09(defaultExpression, (*root)[key]);
        AMotion*& slot = map[key];
        // The one replaced may still be playing in a queue: it goes when that ends.
        if (slot != expression) AMotion::releaseWhenUnplayed(slot);
        slot = expression;
    }
    delete json;
}

M2DExpressionMotion* M2DExpressionMotion::loadJsonV09(Value& defaultExpression, Value& expression) {
    M2DExpressionMotion* motion = new M2DExpressionMotion();
    if (!motion) return nullptr;
    motion->setFadeIn(intOr(expression[LDString("FADE_IN")], 1000));
    motion->setFadeOut(intOr(expression[LDString("FADE_OUT")], 1000));
    Value& defaults = defaultExpression[LDString("PARAMS")];
    Value& params = expression[LDString("PARAMS")];
    LDVector<LDString>* keys = params.getKeys();
    // Without a key list the index starts at -1 and the expression keeps its fades but has no
    // changes.
    for (int i = keys ? keys->size() - 1 : -1; i >= 0; --i) {
        const LDString& key = (*keys)[i];
        // A parameter missing from the defaults counts as 0 there, so its whole value becomes the
        // offset. With a default of 1 and a value of 0.25 the stored add is -0.75.
        const float d = static_cast<float>(defaults[key].toDouble(0));
        const float v = static_cast<float>(params[key].toDouble(0));
        motion->paramList.push_back(M2DExpressionParam{LDString(key), TYPE_ADD, v - d});
    }
    return motion;
}

// The changes are constant over time, so time and queue entry are unused and the weight alone
// decides how strongly each one acts.
void M2DExpressionMotion::updateParamExe(AMesh2DModel* model, int64_t timeMSec, float weight, MotionQueueEnt* entry) {
    (void)timeMSec;
    (void)entry;
    // paramRefs runs parallel to paramList, entry i for entry i. Comparing counts is enough
    // because the loaders fill the list before they return the expression; code that edits the
    // list later must also clear the refs.
    if (paramRefs.size() != paramList.size()) {
        paramRefs.clear();
        paramRefs.reserve(paramList.size());
        for (const M2DExpressionParam& p : paramList) paramRefs.emplace_back(p.pid.c_str());
    }
    for (size_t i = 0; i < paramList.size(); ++i) {
        const M2DExpressionParam& p = paramList[i];
        switch (p.type) {
            case TYPE_SET:
                // The index is asked for with the model on each update, since one expression may
                // be applied to different models.
                model->setParamFloat(paramRefs[i].index(model), p.value, weight);
                break;
            case TYPE_ADD:
                model->addToParamFloat(paramRefs[i].index(model), p.value, weight);
                break;
            case TYPE_MULT:
                model->multParamFloat(paramRefs[i].index(model), p.value, weight);
                break;
            default:
                break;
        }
    }
}

}  // namespace framework
}  // namespace mesh2d
