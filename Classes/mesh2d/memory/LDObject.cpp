/*
 * Forwards the allocation operators of the two object bases to UtMemory. Managed objects take
 * blocks from a memory holder, while unmanaged ones go straight to the application allocator, so a
 * block must be released through the same base that obtained it.
 */
#include "memory/LDObject.h"

#include "memory/UtMemory.h"

namespace mesh2d {

void* LDObject::operator new(size_t size) noexcept { return UtMemory::malloc_debug(nullptr, size, nullptr, 0); }
void* LDObject::operator new[](size_t size) noexcept { return UtMemory::malloc_debug(nullptr, size, nullptr, 0); }
void* LDObject::operator new(size_t size, MemoryParam* param) noexcept { return UtMemory::malloc_exe(param, size); }
void* LDObject::operator new(size_t size, MemoryParam* param, const char* file, int line) noexcept {
    return UtMemory::malloc_debug(param, size, file, line);
}

void LDObject::operator delete(void* ptr) noexcept { UtMemory::free_exe(ptr); }
void LDObject::operator delete[](void* ptr) noexcept { UtMemory::free_exe(ptr); }
// C++ calls a delete with extra parameters by itself only when a constructor throws after the
// matching new; an ordinary delete-expression uses the plain form above.
void LDObject::operator delete(void* ptr, MemoryParam* param) noexcept {
    (void)param;
    UtMemory::free_exe(ptr);
}
void LDObject::operator delete(void* ptr, MemoryParam* param, const char* file, int line) noexcept {
    (void)param;
    UtMemory::free_debug(ptr, file, line);
}

void* LDUnmanagedObject::operator new(size_t size) noexcept { return UtMemory::allocator_malloc(size, LDAllocator::MAIN); }
void* LDUnmanagedObject::operator new[](size_t size) noexcept { return UtMemory::allocator_malloc(size, LDAllocator::MAIN); }
void* LDUnmanagedObject::operator new(size_t size, const char* file, int line) noexcept {
    (void)file;
    (void)line;
    return UtMemory::allocator_malloc(size, LDAllocator::MAIN);
}

// Frees with the same type, MAIN, that each operator new of this base passes, so the allocator
// sees matching pairs.
void LDUnmanagedObject::operator delete(void* ptr) noexcept { UtMemory::allocator_free(ptr, LDAllocator::MAIN); }
void LDUnmanagedObject::operator delete[](void* ptr) noexcept { UtMemory::allocator_free(ptr, LDAllocator::MAIN); }
void LDUnmanagedObject::operator delete(void* ptr, const char* file, int line) noexcept {
    (void)file;
    (void)line;
    UtMemory::allocator_free(ptr, LDAllocator::MAIN);
}

}  // namespace mesh2d
