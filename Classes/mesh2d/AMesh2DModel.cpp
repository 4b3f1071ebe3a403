/*
 * Forwards calls on a model to its runtime context, behind null checks, and loads model files into
 * it. Calls by name look up an index and go through the by-index forms. Loading checks the header,
 * then either takes data the file cache already holds for the same bytes or parses, checks and
 * validates it before the model receives it. The model owns its context outright, but its data is
 * either its own or one use of a cached object, and modelImplShared records which, so that
 * releaseModelImpl lets go of it the right way.
 */
#include "AMesh2DModel.h"

#include <cstring>

#include "Mesh2D.h"
#include "draw/DDTexture.h"
#include "graphics/DrawParam.h"
#include "id/ID.h"
#include "io/BReader.h"
#include "io/StreamFormat.h"
#include "memory/UtMemory.h"
#include "model/ModelContext.h"
#include "model/ModelFileCache.h"
#include "model/ModelImpl.h"
#include "model/ModelValidator.h"
#include "util/UtDebug.h"
#include "util/UtFile.h"

namespace mesh2d {

// Models alive: raised in the constructor, lowered in the destructor.
int AMesh2DModel::INSTANCE_COUNT = 0;

AMesh2DModel::AMesh2DModel() {
    ++INSTANCE_COUNT;
    // The context is created while the model has no data yet; loadModel_exe calls init once the
    // data is in place.
    modelContext = new (UtMemory::tmpMemoryParam) ModelContext(this);
}

AMesh2DModel::~AMesh2DModel() {
    releaseModelImpl();
    delete modelContext;
    --INSTANCE_COUNT;
}

void AMesh2DModel::init() {
    if (modelContext) modelContext->init();
}

void AMesh2DModel::update() {
    if (modelContext) modelContext->update();
}

int AMesh2DModel::getDrawDataIndex(const char* name) {
    if (!modelContext || !name) return -1;
    return modelContext->getDrawDataIndex(DrawDataID::getID(LDString(name)));
}

IDrawData* AMesh2DModel::getDrawData(int index) { return modelContext ? modelContext->getDrawData(index) : nullptr; }

float* AMesh2DModel::getTransformedPoints(int index, int* count) {
    if (!modelContext) return nullptr;
    IDrawData* d = modelContext->getDrawData(index);
    // The type test must come before the cast to DDTextureContext, which is valid just for
    // textured meshes. These early returns leave count unwritten, so callers must test the pointer
    // before using it.
    if (!d || d->getType() != IDrawData::TYPE_DD_TEXTURE) return nullptr;
    DDTextureContext* c = static_cast<DDTextureContext*>(modelContext->getDrawContext(index));
    return c ? c->getTransformedPoints(count) : nullptr;
}

unsigned short* AMesh2DModel::getIndexArray(int index, int* count) {
    if (!modelContext) return nullptr;
    IDrawData* d = modelContext->getDrawData(index);
    if (!d || d->getType() != IDrawData::TYPE_DD_TEXTURE) return nullptr;
    return static_cast<DDTexture*>(d)->getIndexArray(count);
}

// ---------------------------------------------------------------- parameters

int AMesh2DModel::getParamIndex(const char* name) {
    if (!modelContext || !name) return -1;
    return modelContext->getParamIndex(ParamID::getID(name));
}

float AMesh2DModel::getParamFloat(int index) {
    // The range test also catches the -1 that getParamIndex returns for a null name, so the
    // by-name forms need no check of their own.
    if (!modelContext || index < 0 || index >= modelContext->getParamCount()) return 0.0f;
    return modelContext->getParamFloat(index);
}

void AMesh2DModel::setParamFloat(int index, float value, float weight) {
    if (!modelContext || index < 0 || index >= modelContext->getParamCount()) return;
    // With current 10, value 20 and weight 0.25 the result is 10 * 0.75 + 20 * 0.25 = 12.5. At
    // weight 1 the current value is not read at all.
    const float v = weight == 1.0f ? value : modelContext->getParamFloat(index) * (1 - weight) + value * weight;
    modelContext->setParamFloat(static_cast<unsigned>(index), v);
}

void AMesh2DModel::addToParamFloat(int index, float value, float weight) {
    if (!modelContext || index < 0 || index >= modelContext->getParamCount()) return;
    modelContext->setParamFloat(static_cast<unsigned>(index), modelContext->getParamFloat(index) + value * weight);
}

void AMesh2DModel::multParamFloat(int index, float mult, float weight) {
    if (!modelContext || index < 0 || index >= modelContext->getParamCount()) return;
    // With current 10, mult 3 and weight 0.5 this gives 10 * (1 + 2 * 0.5) = 20; weight 0 leaves
    // the value as it is.
    modelContext->setParamFloat(static_cast<unsigned>(index), modelContext->getParamFloat(index) * (1 + (mult - 1) * weight));
}

float AMesh2DModel::getParamFloat(const char* name) { return getParamFloat(getParamIndex(name)); }
void AMesh2DModel::setParamFloat(const char* name, float value, float weight) { setParamFloat(getParamIndex(name), value, weight); }
void AMesh2DModel::addToParamFloat(const char* name, float value, float weight) {
    addToParamFloat(getParamIndex(name), value, weight);
}
void AMesh2DModel::multParamFloat(const char* name, float mult, float weight) { multParamFloat(getParamIndex(name), mult, weight); }

void AMesh2DModel::saveParam() {
    if (modelContext) modelContext->saveParam();
}

void AMesh2DModel::loadParam() {
    if (modelContext) modelContext->loadParam();
}

// ---------------------------------------------------------------- parts

int AMesh2DModel::getPartsDataIndex(const char* name) {
    if (!modelContext || !name) return -1;
    return modelContext->getPartsDataIndex(PartsDataID::getID(LDString(name)));
}

void AMesh2DModel::setPartsOpacity(int index, float opacity) {
    if (modelContext) modelContext->setPartsOpacity(index, opacity);
}

void AMesh2DModel::setPartsOpacity(const char* name, float opacity) { setPartsOpacity(getPartsDataIndex(name), opacity); }

float AMesh2DModel::getPartsOpacity(int index) { return modelContext ? modelContext->getPartsOpacity(index) : 0.0f; }

float AMesh2DModel::getPartsOpacity(const char* name) { return getPartsOpacity(getPartsDataIndex(name)); }

// The first name whose parameter is not 0 selects the visible group. Its opacity grows by 2 per
// second, so a full fade-in takes half a second, and the other groups are held under a limit
// computed from it. deltaSec is the time step of this call: 0.1 raises an opacity of 0.3 to 0.5.
void AMesh2DModel::setupPartsOpacityGroup_alphaImpl(const char** names, float deltaSec) {
    if (!names) return;
    constexpr int kMaxNames = 999;
    constexpr int kPrefixLength = 8;
    // Returns a pointer into the name itself. A name of 8 characters or fewer gives an empty text,
    // because skipping 8 could land past its terminator.
    auto groupOf = [](const char* name) {
        return std::strlen(name) > static_cast<size_t>(kPrefixLength) ? name + kPrefixLength : "";
    };
    int count = 0;
    while (count < kMaxNames && names[count]) ++count;
    if (count == 0) return;

    // A zero step means no fade: each group jumps to 0 or 1 by its own parameter, and several may
    // be shown at once.
    if (deltaSec == 0) {
        for (int i = 0; i < count; ++i) {
            setPartsOpacity(groupOf(names[i]), getParamFloat(names[i]) == 0 ? 0.0f : 1.0f);
        }
        return;
    }

    int visible = -1;
    float v = 1.0f;
    for (int i = 0; i < count; ++i) {
        if (getParamFloat(names[i]) == 0) continue;
        // When several parameters are set, the first in the list wins; the loop stops at the
        // second, so the message appears once per call.
        if (visible >= 0) {
            UtDebug::println("PartsVisible:Multiple visible error");
            break;
        }
        visible = i;
        v = getPartsOpacity(groupOf(names[i])) + 2 * deltaSec;
        if (v > 1) v = 1;
        setPartsOpacity(groupOf(names[i]), v);
    }
    if (visible < 0) {
        UtDebug::println("No Parts Visible/ use default[%s]", names[0]);
        visible = 0;
        v = 1.0f;
        // Loading first means the save below stores the previously saved values with names[0] set
        // to 1, rather than whatever was changed since.
        loadParam();
        setParamFloat(names[0], 1.0f);
        saveParam();
        setPartsOpacity(groupOf(names[0]), 1.0f);
    }
    // Keeps the backdrop from showing through too much during a cross-fade: its share behind two
    // overlapping groups, (1 - v) * (1 - limit), stays at or below 0.15. At v = 0.5 the product
    // 0.25 is too high, so limit becomes 1 - 0.15 / 0.5 = 0.7; at v = 0.1 it stays 0.9. At v = 1
    // the limit is 0 and the division is not reached.
    float limit = 1 - v;
    if (v * (1 - v) > 0.15f) limit = 1 - 0.15f / (1 - v);
    for (int i = 0; i < count; ++i) {
        if (i == visible) continue;
        const char* group = groupOf(names[i]);
        // Opacity is only ever lowered here, so a group already below the limit does not brighten
        // again.
        if (getPartsOpacity(group) > limit) setPartsOpacity(group, limit);
    }
}

// ---------------------------------------------------------------- data

float AMesh2DModel::getCanvasWidth() { return modelImpl ? static_cast<float>(modelImpl->getCanvasWidth()) : 0.0f; }

float AMesh2DModel::getCanvasHeight() { return modelImpl ? static_cast<float>(modelImpl->getCanvasHeight()) : 0.0f; }

void AMesh2DModel::setPremultipliedAlpha(bool on) {
    if (DrawParam* dp = getDrawParam()) dp->setPremultipliedAlpha(on);
}

bool AMesh2DModel::isPremultipliedAlpha() {
    DrawParam* dp = getDrawParam();
    return dp ? dp->isPremultipliedAlpha() : false;
}

void AMesh2DModel::setAnisotropy(int n) {
    if (DrawParam* dp = getDrawParam()) dp->setAnisotropy(n < 1 ? 1 : n);
}

int AMesh2DModel::getAnisotropy() {
    DrawParam* dp = getDrawParam();
    return dp ? dp->getAnisotropy() : 0;
}

// Data created here belongs to this model alone: the shared flag is false whenever modelImpl is
// null, so releaseModelImpl will delete it.
ModelImpl* AMesh2DModel::getModelImpl() {
    if (!modelImpl) {
        modelImpl = new (UtMemory::tmpMemoryParam) ModelImpl();
        if (modelImpl) modelImpl->initDirect();
    }
    return modelImpl;
}

void AMesh2DModel::setModelImpl(ModelImpl* impl) {
    if (impl == modelImpl) {
        // Data the model already shares stays shared: a second owner would delete it twice.
        return;
    }
    // This also clears the shared flag, so the new data counts as owned.
    releaseModelImpl();
    modelImpl = impl;
}

void AMesh2DModel::setSharedModelImpl(ModelImpl* impl) {
    // The caller has already taken the use that comes with impl. Reloading the same file can
    // therefore give up the old use here while the new one keeps the data in the cache.
    releaseModelImpl();
    modelImpl = impl;
    modelImplShared = impl != nullptr;
}

void AMesh2DModel::releaseModelImpl() {
    if (modelImplShared) {
        ModelFileCache::release(modelImpl);
    } else {
        delete modelImpl;
    }
    // Pointer and flag are reset together, so a second call just deletes null.
    modelImpl = nullptr;
    modelImplShared = false;
}

// ---------------------------------------------------------------- loading

int AMesh2DModel::loadModel_exe(AMesh2DModel* model, const LDString& path) {
    int size = 0;
    char* bytes = UtFile::loadFile(path, &size);
    if (!bytes) {
        UtDebug::error("load file failed : file : %s @AMesh2DModel#loadModel_exe()", path.c_str());
        return static_cast<int>(Mesh2D::LOAD_ERROR_FILE);
    }
    const int result = loadModel_exe(model, bytes, size);
    UtFile::releaseLoadBuffer(bytes);
    return result;
}

int AMesh2DModel::loadModel_exe(AMesh2DModel* model, const void* bytes, int length) {
    BReader reader(bytes, length);
    int version = 0;
    // The initializers of one declaration run in order, so the bytes are read in file order; as
    // arguments of a single call their order would not be guaranteed.
    const uint8_t m0 = reader.readByte(), m1 = reader.readByte(), m2 = reader.readByte();
    if (m0 == format::kMagic[0] && m1 == format::kMagic[1] && m2 == format::kMagic[2]) {
        version = reader.readByte();
    } else {
        // Without the magic these three bytes belong to the data, so the reader steps back and the
        // load goes on as version 0.
        reader.rollback(3);
        UtDebug::println("Warning: Invalid model data or too old version @AMesh2DModel#loadModel_exe().\n");
    }
    reader.setFormatVersion(version);
    if (version > format::kMaxFormatVersion) {
        UtDebug::error("Illegal data version ( available : %d < loaded :: %d )@AMesh2DModel#loadModel_exe()\n",
                       format::kMaxFormatVersion, version);
        return static_cast<int>(Mesh2D::LOAD_ERROR_VERSION);
    }

    // The same bytes as a file whose models are alive: their data, without a parse. Only
    // data that loaded without fault is ever shared.
    if (ModelImpl* shared = ModelFileCache::acquire(bytes, length)) {
        model->setSharedModelImpl(shared);
        model->init();
        return 0;
    }

    ModelImpl* impl = ModelImpl::readFrom(reader);
    // Files before the end mark tell a cut-off copy only by the reads that ran past the end;
    // without this check such a file would load as a part of its model.
    const bool truncated = reader.getBuffer().getRangeErrorCount() > 0;
    // The end mark is read from where the parse stopped, so a parse that consumed too few or too
    // many bytes also fails here. impl may still be null at this point, which delete accepts.
    if (truncated ||
        (version >= format::kFirstVersionWithEndMark && static_cast<uint32_t>(reader.readInt()) != format::kEndMark)) {
        UtDebug::error("Load Model EOF Check Error @AMesh2DModel#loadModel_exe() \n");
        delete impl;
        return static_cast<int>(Mesh2D::LOAD_ERROR_EOF);
    }

    // The file is untrusted: refuse any graph the runtime could not use safely.
    const char* reason = nullptr;
    // The order matters: validate dereferences impl, and it is run just on a graph that was read
    // without structure errors. A reason still null afterwards means the data is accepted.
    if (!impl) {
        reason = "the root object is not model data";
    } else if (reader.getStructureErrorCount() > 0) {
        reason = reader.getFirstStructureError();
    } else {
        reason = ModelValidator::validate(*impl, version);
    }
    if (reason) {
        UtDebug::error("Invalid model data ( %s ) @AMesh2DModel#loadModel_exe()\n", reason);
        delete impl;
        return static_cast<int>(Mesh2D::LOAD_ERROR_INVALID_DATA);
    }

    // If the cache takes the data, the model holds one use of it; otherwise the model is its owner
    // and deletes it.
    if (ModelFileCache::add(bytes, length, impl)) {
        model->setSharedModelImpl(impl);
    } else {
        model->setModelImpl(impl);
    }
    // Runs after the new data is set. Every failure above returns before that, leaving the model
    // with the data it had.
    model->init();
    return 0;
}

}  // namespace mesh2d
