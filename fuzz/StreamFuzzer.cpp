// Model files from the server are untrusted: read any bytes as a model file the way
// loading does, then once more as a bare object stream.
#include <cstddef>
#include <cstdint>

#include "id/ID.h"
#include "io/BReader.h"
#include "io/StreamFormat.h"
#include "json/Value.h"
#include "memory/MemoryHolder.h"
#include "memory/MemoryParam.h"
#include "memory/UtMemory.h"
#include "model/ModelContext.h"
#include "model/ModelImpl.h"
#include "model/PartsData.h"
#include "param/ParamDefSet.h"
#include "util/UtDebug.h"

using namespace mesh2d;

namespace {

void quiet(LogLevel, const char*) {}

void readAsModelFile(const uint8_t* data, int size) {
    BReader reader(data, size);
    int version = 0;
    if (reader.readByte() == format::kMagic[0] && reader.readByte() == format::kMagic[1] &&
        reader.readByte() == format::kMagic[2]) {
        version = reader.readByte();
    } else {
        reader.rollback(3);
    }
    if (version > format::kMaxFormatVersion) return;
    reader.setFormatVersion(version);
    ModelImpl* model = ModelImpl::readFrom(reader);
    if (version >= format::kFirstVersionWithEndMark) reader.readInt();
    if (!model) return;

    // What a model context takes from the data: the parameters and the parts opacities.
    ModelContext ctx(nullptr);
    if (ParamDefSet* defs = model->getParamDefSet()) {
        if (LDVector<ParamDefFloat*>* list = defs->getParamDefFloatList()) {
            for (ParamDefFloat* def : *list) {
                if (def) ctx.addFloatParam(def->getParamID(), def->getDefaultValue(), def->getMinValue(), def->getMaxValue());
            }
        }
    }
    if (LDVector<PartsData*>* parts = model->getPartsDataList()) {
        for (PartsData* p : *parts) {
            if (p) delete p->init(ctx);
        }
    }
    delete model;
}

void readAsObjects(const uint8_t* data, int size) {
    MemoryHolderFixed holder(LDAllocator::MAIN, "fuzz", 1024);
    MemoryParam param(&holder, nullptr);
    BReader reader(data, size);
    while (!reader.getBuffer().isAtEnd()) {
        LDObject* obj = reader.readObject(&param);
        // The model data is the one object with holders of its own.
        if (ModelImpl* model = dynamic_cast<ModelImpl*>(obj)) delete model;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    UtDebug::setLogSink(quiet);
    UtMemory::staticInit_notForClientCall(nullptr);
    ByteBuffer::staticInit_notForClientCall();
    Value::staticInit_notForClientCall();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    // Fresh identifier tables for every input, so that they do not grow across the run.
    ID::staticInit_notForClientCall();
    readAsModelFile(data, static_cast<int>(size));
    readAsObjects(data, static_cast<int>(size));
    ID::staticRelease_notForClientCall();
    return 0;
}
