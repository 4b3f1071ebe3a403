// Settings files from the server are untrusted: parse any bytes (with no terminator
// behind them) and walk the tree with every kind of lookup.
#include <cstddef>
#include <cstdint>

#include "id/ID.h"
#include "io/ByteBuffer.h"
#include "json/Json.h"
#include "json/Value.h"
#include "memory/UtMemory.h"
#include "util/UtDebug.h"

using namespace mesh2d;

namespace {

// Drops every log message, so malformed inputs do not flood the run's output.
void quiet(LogLevel, const char*) {}

// Tries each conversion and lookup on every value it visits, whatever its kind, and ignores the
// results. The depth check comes after these calls, so a value at depth 65 is still probed but its
// children are not, which bounds the recursion.
void walk(Value& v, int depth) {
    const LDString empty(static_cast<MemoryParam*>(nullptr));
    v.c_str(empty, empty);
    v.toInt(1);
    v.toDouble(1);
    v.toBoolean(true);
    v.equals("x");
    v.equals(1.0);
    v[0];
    v[-1];
    v[LDString("model")];
    if (depth > 64) return;
    if (v.isArray()) {
        for (int i = 0; i < v.size(); ++i) walk(v[i], depth + 1);
    } else if (v.isMap()) {
        LDVector<LDString>* keys = v.getKeys();
        for (int i = 0; i < keys->size(); ++i) walk(v[(*keys)[i]], depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    UtDebug::setLogSink(quiet);
    UtMemory::staticInit_notForClientCall(nullptr);
    ID::staticInit_notForClientCall();
    ByteBuffer::staticInit_notForClientCall();
    Value::staticInit_notForClientCall();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Skips inputs over 1,048,576 bytes, which also keeps the cast to int in range.
    if (size > (1u << 20)) return 0;
    Json* json = Json::parseFromBytes(reinterpret_cast<const char*>(data), static_cast<int>(size), nullptr);
    if (json) {
        // A parsed document may have no root. The walk must finish before the document is deleted.
        if (Value* root = json->getRoot()) walk(*root, 0);
        delete json;
    }
    return 0;
}
