// The runtime's global memory: the application allocator, the global temporary holder
// and the global static holder, with their params.
#pragma once

#include <cstddef>

#include "memory/LDObject.h"

namespace mesh2d {

class MemoryHolderTmp;
class MemoryHolderFixed;
class AMemoryHolder;

class UtMemory {
public:
    static void staticInit_notForClientCall(LDAllocator* allocator);
    static void staticRelease_notForClientCall();

    // Raw memory from the installed allocator, or malloc and free without one.
    static void* allocator_malloc(size_t size, LDAllocator::Type type);
    static void allocator_free(void* ptr, LDAllocator::Type type);

    // A block from the param's current holder (null: the global temporary memory).
    static void* malloc_exe(MemoryParam* param, size_t size);
    static void* malloc_debug(MemoryParam* param, size_t size, const char* file, int line);
    // numPts zeroed x, y pairs from the param's holder; null for none or when it fails.
    static float* zeroedPoints(MemoryParam* param, int numPts);
    // Gives a block of any holder back; null does nothing.
    static void free_exe(void* ptr);
    static void free_debug(void* ptr, const char* file, int line);
    static void placementNew_debug(void* ptr, const char* file, int line);

    // Reports an allocation that could not be served.
    static void reportOutOfMemory(size_t size, const char* holderName);

    static LDAllocator* allocator;
    static MemoryHolderTmp* tmpMemoryHolderImpl;
    static AMemoryHolder* tmpMemoryHolder;
    static MemoryParam* tmpMemoryParam;
    static MemoryHolderFixed* staticMemoryHolder;
    static MemoryParam* staticMemoryParam;
};

}  // namespace mesh2d
