/*
 * Sets up and tears down the global holders and routes allocation and release for the runtime.
 * Requests go through a param to its current holder, and the holders get their pages from the
 * installed allocator or from std::malloc. A release needs only the block, since the word in front
 * of it names the page header that takes it back. staticInit_notForClientCall() has to run before
 * allocations that pass no param.
 */
#include "memory/UtMemory.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "memory/MemoryHolder.h"
#include "memory/MemoryParam.h"
#include "util/UtDebug.h"

namespace mesh2d {

LDAllocator* UtMemory::allocator = nullptr;
MemoryHolderTmp* UtMemory::tmpMemoryHolderImpl = nullptr;
AMemoryHolder* UtMemory::tmpMemoryHolder = nullptr;
MemoryParam* UtMemory::tmpMemoryParam = nullptr;
MemoryHolderFixed* UtMemory::staticMemoryHolder = nullptr;
MemoryParam* UtMemory::staticMemoryParam = nullptr;

void UtMemory::staticInit_notForClientCall(LDAllocator* alloc) {
    if (alloc) alloc->init();
    // Set before the holders are used, because their pages come through allocator_malloc().
    allocator = alloc;

    tmpMemoryHolderImpl = new MemoryHolderTmp(LDAllocator::MAIN, "global-tmp");
    if (!tmpMemoryHolderImpl) {
        reportOutOfMemory(sizeof(MemoryHolderTmp), "global-tmp");
        return;
    }
    // The socket holder and the param live in blocks of the temporary holder they give access to.
    void* socketBlock = tmpMemoryHolderImpl->malloc_exe(sizeof(MemoryHolderSocket), static_cast<int>(memlayout::kMinAlign));
    tmpMemoryHolder = socketBlock ? new (socketBlock) MemoryHolderSocket(tmpMemoryHolderImpl) : nullptr;
    void* paramBlock = tmpMemoryHolderImpl->malloc_exe(sizeof(MemoryParam), static_cast<int>(memlayout::kMinAlign));
    tmpMemoryParam = paramBlock ? new (paramBlock) MemoryParam(tmpMemoryHolder, nullptr) : nullptr;

    staticMemoryHolder = new (tmpMemoryParam) MemoryHolderFixed(LDAllocator::MAIN, "global-static", 4096);
    staticMemoryParam = new (tmpMemoryParam) MemoryParam(staticMemoryHolder, nullptr);
}

void UtMemory::staticRelease_notForClientCall() {
    delete staticMemoryParam;
    staticMemoryParam = nullptr;
    if (tmpMemoryParam) {
        // Built with placement new in a raw block, so the destructor and the release are separate
        // steps.
        tmpMemoryParam->~MemoryParam();
        free_exe(tmpMemoryParam);
        tmpMemoryParam = nullptr;
    }
    delete staticMemoryHolder;
    staticMemoryHolder = nullptr;
    if (tmpMemoryHolder) {
        tmpMemoryHolder->~AMemoryHolder();
        free_exe(tmpMemoryHolder);
        tmpMemoryHolder = nullptr;
    }
    // Last of the holders, because its pages contain the socket holder and param released above;
    // the allocator must still be there to take the pages back.
    delete tmpMemoryHolderImpl;
    tmpMemoryHolderImpl = nullptr;
    if (allocator) allocator->dispose();
    allocator = nullptr;
}

void* UtMemory::allocator_malloc(size_t size, LDAllocator::Type type) {
    return allocator ? allocator->allocate(size, type) : std::malloc(size);
}

void UtMemory::allocator_free(void* ptr, LDAllocator::Type type) {
    // Blocks must be released under the same allocator setting they were made with, or std::free()
    // would get memory of an allocator, or the reverse.
    if (allocator) {
        allocator->deallocate(ptr, type);
    } else {
        std::free(ptr);
    }
}

void* UtMemory::malloc_exe(MemoryParam* param, size_t size) {
    if (!param) param = tmpMemoryParam;
    // Before the setup and after the release there is no global param, so a null param ends in a
    // reported failure.
    if (!param || !param->getCurMemoryHolder()) {
        reportOutOfMemory(size, "(no holder)");
        return nullptr;
    }
    return param->getCurMemoryHolder()->malloc_exe(size, param->getCurAlign());
}

float* UtMemory::zeroedPoints(MemoryParam* param, int numPts) {
    if (numPts <= 0) return nullptr;
    const size_t bytes = sizeof(float) * 2 * static_cast<size_t>(numPts);
    float* points = static_cast<float*>(malloc_exe(param, bytes));
    if (points) std::memset(points, 0, bytes);
    return points;
}

void* UtMemory::malloc_debug(MemoryParam* param, size_t size, const char* file, int line) {
    (void)file;
    (void)line;
    return malloc_exe(param, size);
}

void UtMemory::free_exe(void* ptr) {
    if (!ptr) return;
    // Valid only for blocks from a holder, as other memory has no page header pointer in front.
    APageHeader* header = *reinterpret_cast<APageHeader**>(static_cast<char*>(ptr) - memlayout::kHeaderWord);
    header->free_exe(ptr);
}

void UtMemory::free_debug(void* ptr, const char* file, int line) {
    (void)file;
    (void)line;
    free_exe(ptr);
}

void UtMemory::placementNew_debug(void* ptr, const char* file, int line) {
    (void)ptr;
    (void)file;
    (void)line;
}

void UtMemory::reportOutOfMemory(size_t size, const char* holderName) {
    UtDebug::error("out of memory : %zu bytes from %s @UtMemory", size, holderName ? holderName : "?");
}

}  // namespace mesh2d
