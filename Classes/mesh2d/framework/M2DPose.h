// A pose: groups of parts of which only one shows at a time (an arm raised, the same arm
// lowered). Each frame the part whose visibility parameter ("VISIBLE:" + part id) a
// motion switched on fades in over the fade-in time, the others of its group fade out
// just enough that the background never shows through by more than 15 %, and linked parts
// copy the opacity of the part they belong to.
//
// The pose file (JSON):
//   {"fade_in": 500,
//    "parts_visible": [{"group": [{"id": "PARTS_ARM_A", "link": ["PARTS_HAND_A"]},
//                                 {"id": "PARTS_ARM_B"}]}, ...]}
// "fade_in" absent or null: 500 ms; not a number: 500; below 1: 1. "link" may be absent.
// Bytes that do not parse give a pose without groups.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "type/LDString.h"

namespace mesh2d {

class AMesh2DModel;
class ParamID;
class PartsDataID;

namespace framework {

class M2DPartsParam {
public:
    explicit M2DPartsParam(const LDString& id) : partsID(id) {}
    M2DPartsParam(const M2DPartsParam& other)
        : partsID(other.partsID),
          link(other.link),
          visibleID(other.visibleID),
          partsDataID(other.partsDataID),
          idGeneration(other.idGeneration) {}
    M2DPartsParam& operator=(const M2DPartsParam& other);

    // Resolves the visibility parameter and the part on the model, and switches the
    // parameter on. The two identifiers are interned by name once (again only under new
    // identifier tables): a turn to another model looks nothing up by name.
    void initIndex(AMesh2DModel* model);

    const LDString& getPartsID() const { return partsID; }
    int getParamIndex() const { return paramIndex; }
    // -1 when the model has no such part.
    int getPartsIndex() const { return partsIndex; }
    std::vector<M2DPartsParam>& getLink() { return link; }
    const std::vector<M2DPartsParam>& getLink() const { return link; }

private:
    LDString partsID;
    int paramIndex = -1;
    int partsIndex = -1;
    std::vector<M2DPartsParam> link;
    ParamID* visibleID = nullptr;
    PartsDataID* partsDataID = nullptr;
    int idGeneration = -1;
};

class M2DPose {
public:
    static constexpr int DEFAULT_FADE_IN_MSEC = 500;

    M2DPose() {}
    // A pose of the same file as other without reading it again (M2DFileCache hands these
    // out): the same groups, links and fade-in, and a state of its own, as a pose just
    // loaded has: no last update, no model, no part resolved.
    M2DPose(const M2DPose& other);
    M2DPose& operator=(const M2DPose&) = delete;
    virtual ~M2DPose() {}

    // A new pose that the caller owns; never null.
    static M2DPose* load(const void* bytes, int length);

    // Applies the pose to the model for this frame. A model other than the last one is
    // first reset: every group shows its first part.
    void updateParam(AMesh2DModel* model);

    void initParam(AMesh2DModel* model);
    void normalizePartsOpacityGroup(AMesh2DModel* model, float deltaTimeSec, int start, int count);
    void copyOpacityOtherParts(AMesh2DModel* model);

    int getFadeInMSec() const { return fadeInMSec; }
    int getGroupCount() const { return static_cast<int>(groupSizes.size()); }
    int getGroupSize(int group) const { return groupSizes[static_cast<size_t>(group)]; }
    const std::vector<M2DPartsParam>& getParts() const { return parts; }

private:
    friend class M2DFileCache;

    std::vector<M2DPartsParam> parts;
    std::vector<int> groupSizes;
    int fadeInMSec = DEFAULT_FADE_IN_MSEC;
    int64_t lastTimeMSec = 0;
    AMesh2DModel* lastModel = nullptr;
    // The parsed pose this one was copied from, kept while a copy lives (M2DFileCache).
    std::shared_ptr<const M2DPose> source;
};

}  // namespace framework
}  // namespace mesh2d
