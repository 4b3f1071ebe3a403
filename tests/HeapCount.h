// Counts the heap allocations of a test program while counting is on, for the checks that a
// steady frame allocates nothing. The operators new and delete are replaced for the whole
// program, so one source file of a program includes this header, and no other.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace qmtest::heap {

inline std::atomic<bool> counting{false};
inline std::atomic<unsigned long> allocations{0};

inline void* take(std::size_t size) noexcept {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}

inline void* takeOrThrow(std::size_t size) {
    if (void* p = take(size)) return p;
    throw std::bad_alloc();
}

}  // namespace qmtest::heap

void* operator new(std::size_t size) { return qmtest::heap::takeOrThrow(size); }
void* operator new[](std::size_t size) { return qmtest::heap::takeOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return qmtest::heap::take(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return qmtest::heap::take(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
