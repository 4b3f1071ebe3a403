/*
 * Keeps the current holder in step with the chosen allocation type, starting with the main holder;
 * UtMemory::malloc_exe() reads the holder and the alignment from here.
 */
#include "memory/MemoryParam.h"

#include "memory/MemoryHolder.h"
#include "util/UtDebug.h"

namespace mesh2d {

MemoryParam::MemoryParam(AMemoryHolder* main, AMemoryHolder* gpu)
    : curMemoryHolder(main),
      allocType(LDAllocator::MAIN),
      curAlign(static_cast<int>(memlayout::kMinAlign)),
      memoryHolderMain(main),
      memoryHolderGPU(gpu) {}

AMemoryHolder* MemoryParam::getMemoryHolder(LDAllocator::Type type) {
    if (type == LDAllocator::MAIN) return memoryHolderMain;
    if (type == LDAllocator::GPU) {
        if (memoryHolderGPU) return memoryHolderGPU;
        UtDebug::error("memoryHolderGPU is NULL , but selected :: %d @MemoryParam#getMemoryHolder()", static_cast<int>(type));
        return memoryHolderMain;
    }
    UtDebug::error("alloc type not implmented :: %d @MemoryParam#getMemoryHolder()", static_cast<int>(type));
    return memoryHolderMain;
}

// Returns the previous type so a caller can set it back. The requested type is kept even when
// getMemoryHolder() falls back to the main holder.
LDAllocator::Type MemoryParam::setAllocType(LDAllocator::Type type) {
    LDAllocator::Type old = allocType;
    allocType = type;
    curMemoryHolder = getMemoryHolder(type);
    return old;
}

}  // namespace mesh2d
