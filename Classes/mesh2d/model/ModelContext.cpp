/*
 * Holds the runtime state of one model and takes it from parameter values to drawn output. init
 * flattens the model's groups into parallel lists, where the data object and its context share an
 * index, and puts parent deformers ahead of their children. Each update flags changed parameters,
 * runs the deformers, then runs the drawables and chains them into buckets by draw order, and
 * finally clears the flags. draw walks those buckets, so it shows the order found by the last
 * update. release empties the lists but keeps them allocated for the next init; the destructor
 * alone deletes them.
 */
#include "model/ModelContext.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "AMesh2DModel.h"
#include "graphics/DrawParam.h"
#include "id/ID.h"
#include "memory/MemoryHolder.h"
#include "memory/MemoryParam.h"
#include "memory/UtMemory.h"
#include "model/IBaseData.h"
#include "model/IDrawData.h"
#include "model/ModelImpl.h"
#include "model/PartsData.h"
#include "param/ParamDefSet.h"

namespace mesh2d {

// The construction order is a dependency chain: the two holders come first, memoryParam is built
// on them, and every list is then allocated through memoryParam. The destructor undoes this in
// reverse.
ModelContext::ModelContext(AMesh2DModel* model) : model(model) {
    contextHolder = new (UtMemory::tmpMemoryParam) MemoryHolderFixed(LDAllocator::MAIN, "ModelContext");
    contextHolderGPU = new (UtMemory::tmpMemoryParam) MemoryHolderFixed(LDAllocator::GPU, "ModelContext-GPU");
    memoryParam = new (UtMemory::tmpMemoryParam) MemoryParam(contextHolder, contextHolderGPU);
    paramIDList = new (memoryParam) LDVector<ParamID*>(memoryParam);
    paramValues = new (memoryParam) LDVector<float>(memoryParam);
    lastParamValues = new (memoryParam) LDVector<float>(memoryParam);
    paramMinValues = new (memoryParam) LDVector<float>(memoryParam);
    paramMaxValues = new (memoryParam) LDVector<float>(memoryParam);
    savedParamValues = new (memoryParam) LDVector<float>(memoryParam);
    paramUpdated = new (memoryParam) LDVector<char>(memoryParam);
    paramIndexByID = new (memoryParam) LDVector<int>(memoryParam);
    baseDataList = new (memoryParam) LDVector<IBaseData*>(memoryParam);
    drawDataList = new (memoryParam) LDVector<IDrawData*>(memoryParam);
    partsDataList = new (memoryParam) LDVector<PartsData*>(memoryParam);
    baseContextList = new (memoryParam) LDVector<IBaseContext*>(memoryParam);
    drawContextList = new (memoryParam) LDVector<IDrawContext*>(memoryParam);
    partsContextList = new (memoryParam) LDVector<PartsDataContext*>(memoryParam);
    orderListFirst = new (memoryParam) LDVector<unsigned short>(memoryParam);
    orderListLast = new (memoryParam) LDVector<unsigned short>(memoryParam);
    nextList = new (memoryParam) LDVector<unsigned short>(memoryParam);
    usedOrderBits = new (memoryParam) LDVector<uint64_t>(memoryParam);
    std::memset(pivotTableIndices, 0, sizeof pivotTableIndices);
    std::memset(pivotTableRatios, 0, sizeof pivotTableRatios);
}

ModelContext::~ModelContext() {
    // The contexts must go while the lists that hold them still exist, and the lists must go
    // before memoryParam and the holders their memory comes from.
    release();
    delete usedOrderBits;
    delete nextList;
    delete orderListLast;
    delete orderListFirst;
    delete partsContextList;
    delete drawContextList;
    delete baseContextList;
    delete partsDataList;
    delete drawDataList;
    delete baseDataList;
    delete paramIndexByID;
    delete paramUpdated;
    delete savedParamValues;
    delete paramMaxValues;
    delete paramMinValues;
    delete lastParamValues;
    delete paramValues;
    delete paramIDList;
    delete memoryParam;
    delete contextHolder;
    delete contextHolderGPU;
}

// Reached when the inline lookup in getParamIndex finds nothing. A numbered identifier is settled
// by the table alone, so a missing or negative entry leads straight to adding it.
int ModelContext::findOrAddParam(ParamID* id) {
    const int no = id ? id->getNo() : -1;
    if (no >= 0) {
        if (no < paramIndexByID->size() && (*paramIndexByID)[no] >= 0) return (*paramIndexByID)[no];
    } else {
        // An identifier outside the registry (none in practice): the plain search.
        for (int i = paramIDList->size() - 1; i >= 0; --i) {
            if ((*paramIDList)[i] == id) return i;
        }
    }
    return addFloatParam(id, 0, -1000000, 1000000);
}

// All six per-parameter lists grow together, so one index is valid in each of them.
// savedParamValues is left out and catches up in saveParam. The change flag starts at 1 because
// value and last value are equal, and markChangedParams would otherwise see no change.
int ModelContext::addFloatParam(ParamID* id, float value, float min, float max) {
    paramIDList->push_back(id);
    paramValues->push_back(value);
    lastParamValues->push_back(value);
    paramMinValues->push_back(min);
    paramMaxValues->push_back(max);
    paramUpdated->push_back(1);
    const int index = paramIDList->size() - 1;
    const int no = id ? id->getNo() : -1;
    if (no >= 0) {
        if (no >= paramIndexByID->size()) {
            // Room for every identifier interned so far, so the table seldom grows again.
            const int registered = ParamID::idlist ? ParamID::idlist->size() : 0;
            // With number 12 and 40 registered identifiers, the table gets 40 entries and a
            // capacity of 60; with number 50 it gets 51 entries and a capacity of 76. New entries
            // hold -1, meaning no parameter yet.
            const int want = no + 1 > registered ? no + 1 : registered;
            paramIndexByID->prepare_capacity(want + want / 2);
            paramIndexByID->updateSize(want, -1);
        }
        // The size is tested again because the table may still be too short if it could not grow;
        // the parameter is then listed but not entered here.
        if (no < paramIndexByID->size()) {
            // The identifier already had an index. Its old entry stays in the lists, but lookups
            // now give the new one, so indexes that objects have kept must be fetched again.
            if ((*paramIndexByID)[no] >= 0) ++paramLayoutVersion;
            (*paramIndexByID)[no] = index;
        }
    }
    return index;
}

// Sets no change flag itself; the next markChangedParams notices the difference. A negative int
// passed as index becomes a huge unsigned number and is ignored too.
void ModelContext::setParamFloat(unsigned index, float value) {
    if (index >= static_cast<unsigned>(paramValues->size())) return;
    const int i = static_cast<int>(index);
    // NaN has to be replaced before the clamp, since both comparisons are false for it and would
    // let it through. The 0 is then clamped as well: in a range of 1 to 10 it ends as 1.
    if (std::isnan(value)) value = 0;
    if (value < (*paramMinValues)[i]) value = (*paramMinValues)[i];
    if (value > (*paramMaxValues)[i]) value = (*paramMaxValues)[i];
    (*paramValues)[i] = value;
}

// The saved list grows but never shrinks here, so parameters added since the last save get a slot
// of their own.
void ModelContext::saveParam() {
    const int n = paramValues->size();
    if (savedParamValues->size() < n) savedParamValues->updateSize(n, 0.0f);
    for (int i = 0; i < n; ++i) (*savedParamValues)[i] = (*paramValues)[i];
}

// Restores only the entries both lists have. After saving 3 parameters and adding 2 more, the
// first 3 are restored and the last 2 keep their current values. The change flags follow at the
// next update.
void ModelContext::loadParam() {
    int n = savedParamValues->size();
    if (n > paramValues->size()) n = paramValues->size();
    for (int i = 0; i < n; ++i) (*paramValues)[i] = (*savedParamValues)[i];
}

// Flags are only raised here, never lowered, so a flag set by addFloatParam survives until
// clearChangedParams. Setting a value and then setting it back between two updates counts as no
// change.
void ModelContext::markChangedParams() {
    for (int i = 0; i < paramValues->size(); ++i) {
        const float v = (*paramValues)[i];
        if (v != (*lastParamValues)[i]) {  // a NaN is never equal
            (*paramUpdated)[i] = 1;
            (*lastParamValues)[i] = v;
        }
    }
}

void ModelContext::clearChangedParams() {
    for (int i = 0; i < paramUpdated->size(); ++i) (*paramUpdated)[i] = 0;
    forceUpdate = false;
}

namespace {

template <class T>
void deleteAll(LDVector<T*>* list) {
    for (int i = list->size() - 1; i >= 0; --i) delete (*list)[i];
    list->clear();
}

}  // namespace

// Contexts are deleted because this object owns them, while the lists of data objects are merely
// cleared. Raising the layout version first invalidates every parameter index kept from before.
// The scratch size returns to 0 so that the next init measures it afresh. Safe to repeat on an
// already empty context, as the destructor does after an earlier release.
void ModelContext::release() {
    ++paramLayoutVersion;
    UtMemory::free_exe(sharedPivotTables);
    sharedPivotTables = nullptr;
    sharedPivotTableCount = 0;
    UtMemory::free_exe(pointScratch);
    pointScratch = nullptr;
    pointScratchPoints = 0;
    deleteAll(baseContextList);
    deleteAll(drawContextList);
    deleteAll(partsContextList);
    baseDataList->clear();
    drawDataList->clear();
    partsDataList->clear();
    orderListFirst->clear();
    orderListLast->clear();
    nextList->clear();
    usedOrderBits->clear();
    paramIDList->clear();
    paramValues->clear();
    lastParamValues->clear();
    paramMinValues->clear();
    paramMaxValues->clear();
    savedParamValues->clear();
    paramUpdated->clear();
    paramIndexByID->clear();
}

void ModelContext::init() { init(model ? model->getModelImpl() : nullptr); }

// Rebuilds everything from the start. With a null model the context ends up empty but still marked
// for a forced update. Groups and drawables keep their file order, whereas deformers wait in a
// temporary list until they can be sorted by parent.
void ModelContext::init(ModelImpl* modelImpl) {
    ++initVersion;
    release();
    forceUpdate = true;
    if (!modelImpl) return;

    LDVector<IBaseData*>* pending = new (UtMemory::tmpMemoryParam) LDVector<IBaseData*>(UtMemory::tmpMemoryParam, 100);
    LDVector<IBaseContext*>* pendingContexts =
        new (UtMemory::tmpMemoryParam) LDVector<IBaseContext*>(UtMemory::tmpMemoryParam, 400);
    // Deleting a null pointer does nothing, so this covers either allocation failing; the context
    // then stays empty.
    if (!pending || !pendingContexts) {
        delete pending;
        delete pendingContexts;
        return;
    }

    if (LDVector<PartsData*>* parts = modelImpl->getPartsDataList()) {
        for (PartsData* p : *parts) {
            if (!p) continue;
            PartsDataContext* partsContext = p->init(*this);
            if (!partsContext) continue;
            // The index counts accepted groups, not listed ones: if the second of three groups
            // gives no context, the third gets index 1. Deformers and drawables keep this number
            // to find their group's context.
            const int partsIndex = partsDataList->size();
            partsDataList->push_back(p);
            partsContextList->push_back(partsContext);
            if (LDVector<IBaseData*>* deformers = p->getBaseData()) {
                for (IBaseData* b : *deformers) {
                    if (!b) continue;
                    IBaseContext* c = b->init(*this);
                    if (!c) continue;
                    c->setPartsIndex(partsIndex);
                    pending->push_back(b);
                    pendingContexts->push_back(c);
                }
            }
            if (LDVector<IDrawData*>* drawables = p->getDrawData()) {
                for (IDrawData* d : *drawables) {
                    if (!d) continue;
                    IDrawContext* c = d->init(*this);
                    if (!c) continue;
                    c->setPartsIndex(partsIndex);
                    drawDataList->push_back(d);
                    drawContextList->push_back(c);
                }
            }
        }
    }

    // Parents before children: passes over the pending deformers until one moves nothing.
    BaseDataID* root = BaseDataID::DST_BASE_ID();
    // For a child listed before its parent, the first pass skips the child and places the parent,
    // the second places the child, and the third moves nothing and ends the loop. A cycle of
    // parents also ends it, since none of its members can ever be placed. Placed slots become
    // null, so the cleanup below deletes only contexts that were left over.
    for (bool moved = true; moved;) {
        moved = false;
        for (int i = 0; i < pending->size(); ++i) {
            IBaseData* b = (*pending)[i];
            if (!b) continue;
            BaseDataID* target = b->getTargetBaseDataID();
            if (target == nullptr || target == root || getBaseDataIndex(target) >= 0) {
                baseDataList->push_back(b);
                baseContextList->push_back((*pendingContexts)[i]);
                (*pending)[i] = nullptr;
                (*pendingContexts)[i] = nullptr;
                moved = true;
            }
        }
    }
    // Deformers whose parent never turned up are never updated.
    for (int i = pendingContexts->size() - 1; i >= 0; --i) delete (*pendingContexts)[i];

    if (ParamDefSet* defs = modelImpl->getParamDefSet()) {
        if (LDVector<ParamDefFloat*>* list = defs->getParamDefFloatList()) {
            for (ParamDefFloat* def : *list) {
                // addFloatParam appends without looking for an existing entry, so a numbered
                // identifier that is already listed gets a second one, and lookups give the later
                // entry with the range defined here.
                if (def) addFloatParam(def->getParamID(), def->getDefaultValue(), def->getMinValue(), def->getMaxValue());
            }
        }
    }
    forceUpdate = true;
    delete pendingContexts;
    delete pending;
    shareEqualPivots();
    // Allocated last because the drawables raise pointScratchPoints during their init, and only
    // now is the largest size known.
    pointScratch = UtMemory::zeroedPoints(memoryParam, pointScratchPoints);
}

// Gives objects with equal pivots a common table number so that one update can fill the table once
// for all of them. Objects whose pivots nobody shares keep -1. For pivots A, B, A, A the first
// object leads, the first, third and fourth get number 0, the second keeps -1, and one table is
// allocated.
void ModelContext::shareEqualPivots() {
    // Every object's pivots with its record, deformers first.
    const int baseCount = baseDataList->size();
    const int count = baseCount + drawDataList->size();
    if (count == 0) return;
    auto managerOf = [&](int k) {
        return k < baseCount ? (*baseDataList)[k]->getPivotManager() : (*drawDataList)[k - baseCount]->getPivotManager();
    };
    auto recordOf = [&](int k) -> PivotParamIndices& {
        return k < baseCount ? (*baseContextList)[k]->pivotParams : (*drawContextList)[k - baseCount]->pivotParams;
    };
    // The first object with the same pivots for each (-1: none before), then numbers for
    // the pivots that more than one object has.
    int* first = static_cast<int*>(UtMemory::malloc_exe(UtMemory::tmpMemoryParam, sizeof(int) * static_cast<size_t>(count)));
    if (!first) return;
    int shared = 0;
    for (int k = 0; k < count; ++k) {
        first[k] = -1;
        recordOf(k).sharedTable = -1;
        PivotManager* m = managerOf(k);
        if (!m) continue;
        for (int j = 0; j < k; ++j) {
            PivotManager* other = managerOf(j);
            // Only objects with no earlier match are candidates, so every member of a group points
            // directly at its first object and never at another follower.
            if (first[j] < 0 && other && (other == m || m->samePivotsAs(*other))) {
                first[k] = j;
                break;
            }
        }
        if (first[k] < 0) continue;
        PivotParamIndices& leader = recordOf(first[k]);
        // The leader gets its number only when a second object joins it, which keeps the numbers
        // dense and the table array small.
        if (leader.sharedTable < 0) leader.sharedTable = shared++;
        recordOf(k).sharedTable = leader.sharedTable;
    }
    UtMemory::free_exe(first);
    if (shared == 0) return;
    const size_t bytes = sizeof(SharedPivotTable) * static_cast<size_t>(shared);
    sharedPivotTables = static_cast<SharedPivotTable*>(UtMemory::malloc_exe(memoryParam, bytes));
    if (!sharedPivotTables) {
        // Without the array the numbers would refer to nothing, so every object goes back to
        // having no shared table.
        for (int k = 0; k < count; ++k) recordOf(k).sharedTable = -1;
        return;
    }
    // Zeroed stamps mark each table as not yet filled, because update never runs with stamp 0.
    std::memset(static_cast<void*>(sharedPivotTables), 0, bytes);
    sharedPivotTableCount = shared;
}

// The order of the steps is essential: parameters are flagged before anything reads the flags,
// deformers run in parent-first order, and drawables follow because they may depend on a deformer.
// The shared pivot tables can be reached only while updating is true.
void ModelContext::update() {
    markChangedParams();
    ++updateStamp;
    if (updateStamp == 0) ++updateStamp;  // the stamp of no update
    updating = true;

    const int lo = IDrawData::totalMinOrder;
    const int hi = IDrawData::totalMaxOrder;
    const int orders = hi - lo + 1;
    const int drawCount = drawDataList->size();
    // The range is read anew at each update, since loading another model may have widened it in
    // the meantime. For 500 to 700 there are 201 slots and, rounded up, 4 words of bits.
    orderBase = lo;
    orderListFirst->updateSize(orders, NOT_USED_ORDER);
    orderListLast->updateSize(orders, NOT_USED_ORDER);
    nextList->updateSize(drawCount, NOT_USED_ORDER);
    if (orderListFirst->size() == orders && orderListLast->size() == orders) {
        // Filling every byte with 0xFF makes each unsigned short 0xFFFF, which is NOT_USED_ORDER,
        // so all chains start out empty. updateSize alone would not reset entries left from the
        // previous update.
        std::memset(orderListFirst->getPtr(), 0xFF, sizeof(unsigned short) * static_cast<size_t>(orders));
        std::memset(orderListLast->getPtr(), 0xFF, sizeof(unsigned short) * static_cast<size_t>(orders));
    }
    if (nextList->size() == drawCount && drawCount > 0) {
        std::memset(nextList->getPtr(), 0xFF, sizeof(unsigned short) * static_cast<size_t>(drawCount));
    }
    const int words = (orders + 63) / 64;
    usedOrderBits->updateSize(words, 0);
    if (usedOrderBits->size() == words) std::memset(usedOrderBits->getPtr(), 0, sizeof(uint64_t) * static_cast<size_t>(words));

    const int baseCount = baseDataList->size();
    for (int i = 0; i < baseCount; ++i) {
        IBaseData* b = (*baseDataList)[i];
        IBaseContext* c = (*baseContextList)[i];
        b->setupInterpolate(*this, c);
        b->setupTransform(*this, c);
    }

    const int orderSlots = orderListFirst->size();
    // If any table did not reach its size, no chains are built, as the writes below would run past
    // its end. Interpolation and transformation still take place.
    const bool ordered = orderSlots == orders && orderListLast->size() == orders && nextList->size() == drawCount &&
                         usedOrderBits->size() == words;
    uint64_t* used = usedOrderBits->getPtr();
    unsigned short* first = orderListFirst->getPtr();
    unsigned short* last = orderListLast->getPtr();
    unsigned short* next = nextList->getPtr();
    for (int i = 0; i < drawCount; ++i) {
        IDrawData* d = (*drawDataList)[i];
        IDrawContext* c = (*drawContextList)[i];
        d->setupInterpolate(*this, c);
        d->setupTransform(*this, c);
        // Chain entries are 16 bits wide and 0xFFFF is the end mark, so a drawable from index
        // 65535 on cannot be chained and is not drawn.
        if (!ordered || i >= NOT_USED_ORDER) continue;
        int k = c->drawOrder - lo;
        // Orders outside the range go to the nearest end slot. With a range starting at 500, the 0
        // stored for a table that is not covered gives -500 and lands in slot 0.
        if (k < 0) k = 0;
        if (k >= orders) k = orders - 1;
        // An empty slot starts a chain and sets its bit; slot 100, for instance, is bit 36 of word
        // 1. Otherwise the drawable is linked behind the last one: for drawables 2, 5 and 9 of
        // equal order, first is 2, next[2] is 5, next[5] is 9 and last is 9.
        if (last[k] == NOT_USED_ORDER) {
            first[k] = static_cast<unsigned short>(i);
            used[k >> 6] |= uint64_t{1} << (k & 63);
        } else {
            next[last[k]] = static_cast<unsigned short>(i);
        }
        last[k] = static_cast<unsigned short>(i);
    }

    updating = false;
    clearChangedParams();
}

void ModelContext::draw(DrawParam& dp) {
    dp.setupDraw();
    const int orders = orderListFirst->size();
    const int drawCount = drawContextList->size();
    const unsigned short* first = orderListFirst->getPtr();
    const int nextCount = nextList->size();
    const unsigned short* next = nextList->getPtr();
    const int words = usedOrderBits->size() < (orders + 63) / 64 ? usedOrderBits->size() : (orders + 63) / 64;
    const uint64_t* used = usedOrderBits->getPtr();
    for (int w = 0; w < words; ++w) {
        // Takes the lowest set bit and then clears it, so slots are visited in rising draw order
        // without testing the empty ones.
        for (uint64_t bits = used[w]; bits != 0; bits &= bits - 1) {
            const int k = 64 * w + __builtin_ctzll(bits);
            if (k >= orders) break;
            for (int j = first[k]; j != NOT_USED_ORDER && j < drawCount;) {
                IDrawContext* c = (*drawContextList)[j];
                if (c->available && !c->outsideParam) {
                    PartsDataContext* parts = getPartsContext(c->getPartsIndex());
                    // The group's opacity is fetched at draw time, so a setPartsOpacity call made
                    // after the update still takes effect. A drawable without a group context gets
                    // 0.
                    c->partsOpacity = parts ? parts->getPartsOpacity() : 0.0f;
                    c->getDrawData()->draw(dp, *this, c);
                }
                if (j >= nextCount) break;
                const int n = next[j];
                // Chains are built with rising indexes, so a next index that does not rise ends
                // the walk, which also rules out an endless loop.
                if (n == NOT_USED_ORDER || n <= j) break;
                j = n;
            }
        }
    }
}

// An index outside the list is ignored, and getPartsOpacity answers 0 for one.
void ModelContext::setPartsOpacity(int index, float opacity) {
    if (index < 0 || index >= partsContextList->size()) return;
    (*partsContextList)[index]->setPartsOpacity(opacity);
}

float ModelContext::getPartsOpacity(int index) const {
    if (index < 0 || index >= partsContextList->size()) return 0.0f;
    return (*partsContextList)[index]->getPartsOpacity();
}

// Identifiers are compared by pointer, not by content. init calls this while the list is still
// being filled, where -1 means that the parent has not been placed yet.
int ModelContext::getBaseDataIndex(BaseDataID* id) const {
    for (int i = baseDataList->size() - 1; i >= 0; --i) {
        IBaseData* b = (*baseDataList)[i];
        if (b && b->getBaseDataID() == id) return i;
    }
    return -1;
}

int ModelContext::getDrawDataIndex(DrawDataID* id) const {
    for (int i = drawDataList->size() - 1; i >= 0; --i) {
        IDrawData* d = (*drawDataList)[i];
        if (d && d->getDrawDataID() == id) return i;
    }
    return -1;
}

int ModelContext::getPartsDataIndex(PartsDataID* id) const {
    for (int i = partsDataList->size() - 1; i >= 0; --i) {
        PartsData* p = (*partsDataList)[i];
        if (p && p->getPartsDataID() == id) return i;
    }
    return -1;
}

}  // namespace mesh2d
