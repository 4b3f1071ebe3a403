/*
 * Starts and stops the runtime's shared services under a call counter and keeps the last load
 * error. init brings memory up first, and dispose takes it down last, after the identifiers and
 * JSON values. Both change the counter before testing it, so skipped calls count too.
 */
#include "Mesh2D.h"

#include <cstdio>

#include "id/ID.h"
#include "io/ByteBuffer.h"
#include "json/Value.h"
#include "memory/UtMemory.h"
#include "util/UtDebug.h"

namespace mesh2d {

int Mesh2D::initCount = 0;
bool Mesh2D::flag_first_init = true;
unsigned int Mesh2D::lastError = 0;

void Mesh2D::init(LDAllocator* allocator) {
    ++initCount;
    if (initCount > 1) {
        UtDebug::error("Mesh2D::init() skipped , already initialized.");
        return;
    }
    // Reached after surplus dispose calls: from -1 this init brings the count to 0 and starts
    // nothing.
    if (initCount < 1) {
        UtDebug::error("Mesh2D::init() skipped , wrong init count.");
        return;
    }
    UtMemory::staticInit_notForClientCall(allocator);
    if (flag_first_init) {
        flag_first_init = false;
        std::printf("Mesh2D version %s for %s\n", getVersionStr(), "Android ES2");
        std::fflush(stdout);
    }
    ID::staticInit_notForClientCall();
    ByteBuffer::staticInit_notForClientCall();
    Value::staticInit_notForClientCall();
}

void Mesh2D::dispose() {
    --initCount;
    if (initCount > 0) {
        UtDebug::println("Mesh2D::dispose() skipped , init count:%d.", initCount);
        return;
    }
    if (initCount < 0) {
        UtDebug::error("Mesh2D::dispose() skipped , already disposed.");
        return;
    }
    ID::staticRelease_notForClientCall();
    Value::staticRelease_notForClientCall();
    UtMemory::staticRelease_notForClientCall();
}

void Mesh2D::resetForTest() {
    if (initCount > 0) {
        // Cuts any nesting down to one level, so that this single dispose reaches 0 and really
        // stops the runtime, even after three inits.
        initCount = 1;
        dispose();
    }
    initCount = 0;
    flag_first_init = true;
    lastError = 0;
}

unsigned int Mesh2D::getError() {
    const unsigned int code = lastError;
    lastError = 0;
    return code;
}

}  // namespace mesh2d
