/*
 * Shows one part of each group and fades the others out as the model's VISIBLE parameters change.
 * Loading flattens all groups into one parts list, with groupSizes telling where each group ends.
 * An update first resolves indices if the model changed, then fades each group by the time passed,
 * and last copies the resulting opacities to linked parts.
 */
#include "framework/M2DPose.h"

#include "AMesh2DModel.h"
#include "id/ID.h"
#include "model/ModelContext.h"
#include "json/Json.h"
#include "json/Value.h"
#include "util/UtSystem.h"

namespace mesh2d {
namespace framework {

namespace {
// The opacity at which the fading curves of the shown and the hidden parts cross, and how
// much of what lies behind may show through during a change.
constexpr float kPhi = 0.5f;
constexpr float kMaxBackOpacity = 0.15f;

LDString textOf(Value& v) { return v.toString(LDString(""), LDString("")); }
}  // namespace

// Indices belong to one model, so the target gets -1 and needs initIndex before use. The ids carry
// over together with the generation they were looked up in.
M2DPartsParam& M2DPartsParam::operator=(const M2DPartsParam& other) {
    if (this != &other) {
        partsID = other.partsID;
        link = other.link;
        visibleID = other.visibleID;
        partsDataID = other.partsDataID;
        idGeneration = other.idGeneration;
        paramIndex = -1;
        partsIndex = -1;
    }
    return *this;
}

void M2DPartsParam::initIndex(AMesh2DModel* model) {
    // Ids are looked up again only when the identifier tables have changed; the indices below are
    // resolved on every call because they depend on the model.
    if (idGeneration != ID::getGeneration()) {
        LDString name("VISIBLE:");
        name += partsID;
        visibleID = ParamID::getID(name.c_str());
        partsDataID = PartsDataID::getID(partsID);
        idGeneration = ID::getGeneration();
    }
    ModelContext* ctx = model->getModelContext();
    paramIndex = ctx ? ctx->getParamIndex(visibleID) : -1;
    partsIndex = ctx ? ctx->getPartsDataIndex(partsDataID) : -1;
    // Switches the part on. For group members initParam overwrites this at once, while linked
    // parts keep the 1.
    model->setParamFloat(paramIndex, 1.0f, 1.0f);
}

// The last model and update time are left out, since they describe the other pose's play and not
// its file.
M2DPose::M2DPose(const M2DPose& other)
    : parts(other.parts), groupSizes(other.groupSizes), fadeInMSec(other.fadeInMSec), source(other.source) {}

M2DPose* M2DPose::load(const void* bytes, int length) {
    M2DPose* pose = new M2DPose();
    Json* json = Json::parseFromBytes(static_cast<const char*>(bytes), bytes ? length : 0, nullptr);
    if (!json || !json->getRoot() || !json->getRoot()->isMap()) {
        delete json;
        return pose;
    }
    Value& root = *json->getRoot();
    Value& fade = root[LDString("fade_in")];
    if (!fade.isNull()) {
        pose->fadeInMSec = fade.isDouble() ? fade.toInt(DEFAULT_FADE_IN_MSEC) : DEFAULT_FADE_IN_MSEC;
        // The fade time is a divisor later on, so it must stay above 0; 1 ms makes a change
        // practically immediate.
        if (pose->fadeInMSec <= 0) pose->fadeInMSec = 1;
    }
    Value& groups = root[LDString("parts_visible")];
    for (int g = 0; g < groups.size(); ++g) {
        Value& group = groups[g][LDString("group")];
        // Groups of 2 and 3 parts give sizes 2 and 3, and the parts of the second group sit at
        // indices 2 to 4.
        int count = 0;
        for (int i = 0; i < group.size(); ++i) {
            Value& entry = group[i];
            M2DPartsParam part(textOf(entry[LDString("id")]));
            Value& links = entry[LDString("link")];
            if (!links.isNull()) {
                for (int k = 0; k < links.size(); ++k) part.getLink().push_back(M2DPartsParam(textOf(links[k])));
            }
            pose->parts.push_back(part);
            ++count;
        }
        pose->groupSizes.push_back(count);
    }
    delete json;
    return pose;
}

void M2DPose::updateParam(AMesh2DModel* model) {
    // Indices must be resolved for this model before any group is touched.
    if (model != lastModel) initParam(model);
    lastModel = model;

    const int64_t now = UtSystem::getTimeMSec();
    // A last time of 0 marks the first update, which has no step to measure and so advances no
    // fade.
    float deltaTimeSec = lastTimeMSec == 0 ? 0.0f : static_cast<float>(now - lastTimeMSec) / 1000.0f;
    lastTimeMSec = now;
    // A clock that moved back must not turn a fade in into a fade out.
    if (deltaTimeSec < 0) deltaTimeSec = 0;

    int start = 0;
    for (int size : groupSizes) {
        normalizePartsOpacityGroup(model, deltaTimeSec, start, size);
        start += size;
    }
    // Runs after all groups, so that linked parts receive this frame's final opacities.
    copyOpacityOtherParts(model);
}

void M2DPose::initParam(AMesh2DModel* model) {
    int start = 0;
    for (int size : groupSizes) {
        for (int j = start; j < start + size; ++j) {
            M2DPartsParam& part = parts[static_cast<size_t>(j)];
            part.initIndex(model);
            // A part the model lacks is skipped with its links, which copyOpacityOtherParts passes
            // over as well.
            if (part.getPartsIndex() < 0) continue;
            // The first part of each group starts shown and switched on, the rest hidden and off.
            const float value = j == start ? 1.0f : 0.0f;
            model->setPartsOpacity(part.getPartsIndex(), value);
            model->setParamFloat(part.getParamIndex(), value, 1.0f);
            for (M2DPartsParam& link : part.getLink()) link.initIndex(model);
        }
        start += size;
    }
}

// Works in two passes: the first finds the switched-on part and its new opacity, the second writes
// that opacity and limits the others by it.
void M2DPose::normalizePartsOpacityGroup(AMesh2DModel* model, float deltaTimeSec, int start, int count) {
    int visible = -1;
    float visibleOpacity = 1.0f;
    for (int i = start; i < start + count; ++i) {
        const M2DPartsParam& part = parts[static_cast<size_t>(i)];
        if (part.getPartsIndex() < 0) continue;
        if (model->getParamFloat(part.getParamIndex()) != 0) {
            if (visible >= 0) break;  // the first switched-on part wins
            visible = i;
            // Opacity grows by the share of the fade time that has passed: 16 ms of a 500 ms fade
            // add 0.032.
            visibleOpacity = model->getPartsOpacity(part.getPartsIndex()) +
                             deltaTimeSec / (static_cast<float>(fadeInMSec) / 1000.0f);
            if (visibleOpacity > 1) visibleOpacity = 1;
        }
    }
    // With nothing switched on, the group falls back to its first part at full opacity, without a
    // fade.
    if (visible < 0) {
        visible = start;
        visibleOpacity = 1.0f;
    }
    for (int i = start; i < start + count; ++i) {
        const M2DPartsParam& part = parts[static_cast<size_t>(i)];
        if (part.getPartsIndex() < 0) continue;
        if (i == visible) {
            model->setPartsOpacity(part.getPartsIndex(), visibleOpacity);
            continue;
        }
        const float v = visibleOpacity;
        // Both branches give 0.5 at v = 0.5. Below that the limit falls from 1 towards 0.5, above
        // it from 0.5 to 0.
        float a = v < kPhi ? (kPhi - 1) * v / kPhi + 1 : (1 - v) * kPhi / (1 - kPhi);
        // What shows through is the product of both transparencies. At v = 0.5 that is 0.25, too
        // much, so the limit rises to 1 - 0.15 / 0.5 = 0.7. At v = 1 the product is 0, so the
        // division by zero is not reached.
        if ((1 - a) * (1 - v) > kMaxBackOpacity) a = 1 - kMaxBackOpacity / (1 - v);
        float o = model->getPartsOpacity(part.getPartsIndex());
        // The limit only lowers a part, so one that is already fainter does not light up again.
        if (a < o) o = a;
        model->setPartsOpacity(part.getPartsIndex(), o);
    }
}

void M2DPose::copyOpacityOtherParts(AMesh2DModel* model) {
    for (const M2DPartsParam& part : parts) {
        // Negative indices mark parts this model does not have, both here and among the links.
        if (part.getLink().empty() || part.getPartsIndex() < 0) continue;
        const float o = model->getPartsOpacity(part.getPartsIndex());
        for (const M2DPartsParam& link : part.getLink()) {
            if (link.getPartsIndex() >= 0) model->setPartsOpacity(link.getPartsIndex(), o);
        }
    }
}

}  // namespace framework
}  // namespace mesh2d
