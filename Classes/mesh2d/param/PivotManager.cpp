#include "param/PivotManager.h"

#include <cstdint>

#include "Mesh2DDef.h"
#include "id/ID.h"
#include "io/BReader.h"
#include "model/ModelContext.h"
#include "util/UtDebug.h"

namespace mesh2d {

ParamPivots::~ParamPivots() { delete pivotValues; }

void ParamPivots::readV2(BReader& reader, MemoryParam* param) {
    paramID = reader.readObjectAs<ParamID>(param);
    pivotCount = reader.readInt();
    pivotValues = reader.readObjectAs<LDVector<float>>(param);
    const int available = pivotValues ? pivotValues->size() : 0;
    countMatched = pivotCount == available;
    if (pivotCount < 0 || pivotCount > available) {
        reader.getBuffer().addError("pivot count does not match its values");
        pivotCount = pivotCount < 0 ? 0 : available;
    }
}

PivotManager::~PivotManager() { deleteOwnedList(paramPivotTable); }

void PivotManager::readV2(BReader& reader, MemoryParam* param) { paramPivotTable = reader.readVectorOf<ParamPivots>(param); }

void PivotManager::initDirect(MemoryParam* param) {
    if (!paramPivotTable) paramPivotTable = new (param) LDVector<ParamPivots*>(param);
}

namespace {

// The index of the k-th parameter of a manager in this context: from the object's kept
// indexes when it has them, from the context (one step by identifier) otherwise. Never
// from the pivots' own record: the pivots are shared by every model of the file.
int paramIndexOf(ModelContext& ctx, const ParamPivots& pivots, int k, PivotParamIndices* indices) {
    if (!indices || k >= PivotParamIndices::kSlots) return ctx.getParamIndex(pivots.getParamID());
    if (indices->layoutVersion != ctx.getParamLayoutVersion()) {
        indices->layoutVersion = ctx.getParamLayoutVersion();
        for (int& slot : indices->index) slot = PivotParamIndices::kUnresolved;
    }
    int& slot = indices->index[k];
    if (slot == PivotParamIndices::kUnresolved) slot = ctx.getParamIndex(pivots.getParamID());
    return slot;
}

}  // namespace

bool PivotManager::checkParamUpdated(ModelContext& ctx, PivotParamIndices* indices) const {
    if (ctx.requireSetup()) return true;
    if (!paramPivotTable) return false;
    ModelContext::SharedPivotTable* shared = indices ? ctx.getSharedPivotTable(indices->sharedTable) : nullptr;
    if (shared && shared->checkedStamp == ctx.getUpdateStamp()) return shared->updated;
    bool updated = false;
    for (int i = paramPivotTable->size() - 1; i >= 0 && !updated; --i) {
        const ParamPivots* pivots = (*paramPivotTable)[i];
        if (!pivots) continue;
        const int index = paramIndexOf(ctx, *pivots, i, indices);
        updated = index >= 0 && index < ctx.getParamCount() && ctx.isParamUpdated(index);
    }
    if (shared) {
        shared->checkedStamp = ctx.getUpdateStamp();
        shared->updated = updated;
    }
    return updated;
}

bool PivotManager::samePivotsAs(const PivotManager& other) const {
    if (!paramPivotTable || !other.paramPivotTable) return false;
    if (paramPivotTable->size() != other.paramPivotTable->size()) return false;
    for (int i = 0; i < paramPivotTable->size(); ++i) {
        const ParamPivots* a = (*paramPivotTable)[i];
        const ParamPivots* b = (*other.paramPivotTable)[i];
        if (!a || !b) {
            if (a != b) return false;
            continue;
        }
        if (a->getParamID() != b->getParamID() || a->getPivotCount() != b->getPivotCount()) return false;
        const float* va = a->getPivotValues();
        const float* vb = b->getPivotValues();
        for (int k = 0; k < a->getPivotCount(); ++k) {
            if (!(va[k] == vb[k])) return false;  // a NaN is never the same
        }
    }
    return true;
}

int PivotManager::calcPivotValue(ModelContext& ctx, bool* outside, PivotParamIndices* indices) {
    if (!paramPivotTable) return 0;
    const float gosa = DEF::GOSA;
    const int version = ctx.getInitVersion();
    int interpolating = 0;
    const int count = paramPivotTable->size();
    for (int slot = 0; slot < count; ++slot) {
        ParamPivots* pivots = (*paramPivotTable)[slot];
        if (!pivots) continue;
        // The index of this model (kept per object context, or one step by identifier);
        // the record in the pivots only tells the last lookup, since the pivots are
        // shared by every model of the file.
        const int index = paramIndexOf(ctx, *pivots, slot, indices);
        pivots->setParamIndex(index, version);
        const float v = index >= 0 && index < ctx.getParamCount() ? ctx.getParamFloat(index) : 0.0f;
        const int n = pivots->getPivotCount();
        const float* p = pivots->getPivotValues();

        int pivotIndex = 0;
        float ratio = 0;
        if (n == 0) {
            pivotIndex = -1;
        } else if (n == 1) {
            if (!(p[0] - gosa < v && v < p[0] + gosa) && outside) *outside = true;
        } else if (v < p[0] - gosa) {
            if (outside) *outside = true;
        } else if (v < p[0] + gosa) {
            // on the first pivot
        } else {
            bool found = false;
            for (int k = 1; k < n; ++k) {
                if (v < p[k] + gosa) {
                    if (v > p[k] - gosa) {
                        pivotIndex = k;
                    } else {
                        pivotIndex = k - 1;
                        ratio = (v - p[k - 1]) / (p[k] - p[k - 1]);
                        ++interpolating;
                    }
                    found = true;
                    break;
                }
            }
            if (!found) {
                if (outside) *outside = true;
                pivotIndex = n - 1;
            }
        }
        pivots->setTmpPivotIndex(pivotIndex);
        pivots->setTmpT(ratio);
    }
    return interpolating;
}

// The common table in one pass: every parameter on a pivot (index 0 or more) and the
// combinations within 0 .. 0xFFFE. All steps then add, so an index can only leave the
// range at its end, and each corner is the base plus the strides of its upper pivots:
// the same table as the general walk below. False (nothing written) otherwise.
bool PivotManager::fillTableDirect(unsigned short* indices, float* ratios, int m) const {
    if (!paramPivotTable) return false;
    int64_t base = 0, stride = 1;
    int64_t steps[DEF::MAX_INTERPOLATING_PARAMS];
    int j = 0;
    for (const ParamPivots* pivots : *paramPivotTable) {
        if (!pivots) continue;
        const int64_t d = pivots->getTmpPivotIndex();
        if (d < 0) return false;
        if (pivots->getTmpT() != 0 && j < m) {
            steps[j] = stride;
            ratios[j++] = pivots->getTmpT();
        }
        base += stride * d;
        stride *= pivots->getPivotCount();
        if (stride > 0xFFFF) stride = 0x10000;
        if (base >= 0xFFFF) return false;
    }
    if (j != m) return false;
    const int count = 1 << m;
    for (int k = 0; k < count; ++k) {
        int64_t c = base;
        for (int b = 0; b < m; ++b) {
            if ((k >> b) & 1) c += steps[b];
        }
        if (c >= 0xFFFF) return false;
        indices[k] = static_cast<unsigned short>(c);
    }
    indices[count] = ModelContext::PIVOT_TABLE_END;
    ratios[m] = -1;
    return true;
}

void PivotManager::calcPivotIndexies(unsigned short* indices, float* ratios, int m) {
    if (m < 0) m = 0;
    if (m > DEF::MAX_INTERPOLATING_PARAMS) {
        UtDebug::println("=================================================");
        if (m < 63) {
            UtDebug::println("Over the interpolation buffer size :: %lld\n ", static_cast<long long>(1LL << m));
        } else {
            UtDebug::println("Over the interpolation buffer size :: 2^%d\n ", m);
        }
        UtDebug::println("please enlarge Mesh2D.h / PIVOT_TABLE_SIZE ");
        UtDebug::println("=================================================");
        m = DEF::MAX_INTERPOLATING_PARAMS;
    }
    const int count = 1 << m;
    if (fillTableDirect(indices, ratios, m)) return;
    // Combination indices that leave 0 .. 0xFFFE stay marked as invalid.
    const int64_t invalid = -1;
    int64_t combination[DEF::PIVOT_TABLE_SIZE];
    for (int k = 0; k < count; ++k) combination[k] = 0;
    auto add = [&](int k, int64_t delta) {
        if (combination[k] == invalid) return;
        const int64_t c = combination[k] + delta;
        combination[k] = c < 0 || c >= 0xFFFF ? invalid : c;
    };

    int64_t stride = 1;
    int bit = 1;
    int j = 0;
    if (paramPivotTable) {
        for (const ParamPivots* pivots : *paramPivotTable) {
            if (!pivots) continue;
            const int64_t d = pivots->getTmpPivotIndex();
            if (pivots->getTmpT() != 0 && j < m) {
                for (int k = 0; k < count; ++k) add(k, stride * ((k / bit) % 2 == 1 ? d + 1 : d));
                ratios[j++] = pivots->getTmpT();
                bit *= 2;
            } else {
                for (int k = 0; k < count; ++k) add(k, stride * d);
            }
            stride *= pivots->getPivotCount();
            // Past the end of any data array: no later parameter can bring it back.
            if (stride > 0xFFFF) stride = 0x10000;
        }
    }
    for (int k = 0; k < count; ++k) {
        const int64_t c = combination[k];
        indices[k] = c == invalid ? ModelContext::PIVOT_TABLE_END : static_cast<unsigned short>(c);
    }
    // Fewer ratios than m (a caller passing a larger m) leave the unused corners in place.
    for (; j < m; ++j) ratios[j] = 0;
    indices[count] = ModelContext::PIVOT_TABLE_END;
    ratios[m] = -1;
}

}  // namespace mesh2d
