// What the avatar benchmarks share: an allocator for the Mesh2D runtime that knows how much
// it holds, and the set-up of a writable folder, the director and the runtime around a run.
#pragma once

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "memory/LDObject.h"

namespace benchmodel {

// Counts what the runtime takes from the application allocator: the bytes it holds now
// (live) and, when given, every allocation in `asked`.
class SizeCountingAllocator : public mesh2d::LDAllocator {
public:
    explicit SizeCountingAllocator(std::atomic<size_t>* asked = nullptr) : asked_(asked) {}
    void* allocate(size_t size, Type) override {
        if (asked_) ++*asked_;
        auto* p = static_cast<size_t*>(std::malloc(size + sizeof(size_t)));
        if (!p) return nullptr;
        *p = size;
        live += size;
        return p + 1;
    }
    void deallocate(void* ptr, Type) override {
        if (!ptr) return;
        size_t* p = static_cast<size_t*>(ptr) - 1;
        live -= *p;
        std::free(p);
    }
    size_t live = 0;

private:
    std::atomic<size_t>* asked_;
};

}  // namespace benchmodel
