// The allocation bases of the model runtime: the application allocator seam and the
// two object bases whose operators route every runtime object to a memory holder.
#pragma once

#include <cstddef>

namespace mesh2d {

class MemoryParam;

// The application's raw-memory provider, installed once at runtime start. Without one
// the runtime takes raw memory from malloc and free.
class LDAllocator {
public:
    enum Type { MAIN = 0, GPU = 1 };

    virtual ~LDAllocator() {}
    virtual void* allocate(size_t size, Type type) = 0;
    virtual void deallocate(void* ptr, Type type) = 0;
    virtual void init() {}
    virtual void dispose() {}
};

// Base of all managed runtime objects. Plain new goes to the global temporary holder,
// new with a MemoryParam to that param's current holder; every delete gives the block
// back through the page header in front of it. The operators are noexcept, so a holder
// that cannot get memory makes the new-expression yield null instead of throwing.
class LDObject {
public:
    LDObject() {}
    virtual ~LDObject() {}

    static void* operator new(size_t size) noexcept;
    static void* operator new[](size_t size) noexcept;
    static void* operator new(size_t size, MemoryParam* param) noexcept;
    static void* operator new(size_t size, MemoryParam* param, const char* file, int line) noexcept;
    static void* operator new(size_t size, void* place) noexcept { (void)size; return place; }

    static void operator delete(void* ptr) noexcept;
    static void operator delete[](void* ptr) noexcept;
    static void operator delete(void* ptr, MemoryParam* param) noexcept;
    static void operator delete(void* ptr, MemoryParam* param, const char* file, int line) noexcept;
    static void operator delete(void* ptr, void* place) noexcept { (void)ptr; (void)place; }
};

// Base of the few objects that exist before any holder does; their memory comes straight
// from the application allocator (type MAIN).
class LDUnmanagedObject {
public:
    LDUnmanagedObject() {}
    virtual ~LDUnmanagedObject() {}

    static void* operator new(size_t size) noexcept;
    static void* operator new[](size_t size) noexcept;
    static void* operator new(size_t size, const char* file, int line) noexcept;
    static void* operator new(size_t size, void* place) noexcept { (void)size; return place; }

    static void operator delete(void* ptr) noexcept;
    static void operator delete[](void* ptr) noexcept;
    static void operator delete(void* ptr, const char* file, int line) noexcept;
    static void operator delete(void* ptr, void* place) noexcept { (void)ptr; (void)place; }
};

}  // namespace mesh2d
