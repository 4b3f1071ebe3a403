// Test support: the runtime started around every test with a counting allocator, and a
// capture of the runtime's log output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "memory/LDObject.h"
#include "util/UtDebug.h"

namespace mesh2d {
namespace testsupport {

// Counts what the holders take from the application allocator.
class CountingAllocator : public LDAllocator {
public:
    void* allocate(size_t size, Type type) override;
    void deallocate(void* ptr, Type type) override;

    size_t liveBlocks() const { return live.size(); }
    size_t liveBytes() const;
    size_t allocations() const { return allocCount; }
    // The size of a live block, 0 when it is not one.
    size_t sizeOf(const void* ptr) const;
    // When set, every allocation fails.
    bool failAll = false;

private:
    std::map<const void*, std::pair<size_t, Type>> live;
    size_t allocCount = 0;
};

// The allocator the runtime runs on during the tests.
CountingAllocator& allocator();

// Collects the runtime's log output while alive.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    // Everything logged, joined.
    std::string text() const;
    const std::vector<std::string>& lines() const;
    bool contains(const std::string& s) const { return text().find(s) != std::string::npos; }
    void clear();
};

}  // namespace testsupport
}  // namespace mesh2d
