/*
 * Hands the runtime an allocator that tracks its live blocks, starts and stops the runtime's
 * global state around the test run, and gathers its log text. Blocks enter a map on allocation and
 * leave it on return, so whatever remains after the releases in TearDown was not given back. The
 * log sink is a free function, so LogCapture objects share one static list of lines.
 */
#include "support/Runtime.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "id/ID.h"
#include "io/ByteBuffer.h"
#include "json/Value.h"
#include "memory/UtMemory.h"

namespace mesh2d {
namespace testsupport {

void* CountingAllocator::allocate(size_t size, Type type) {
    if (failAll) return nullptr;
    void* p = std::malloc(size);
    if (p) {
        live[p] = {size, type};
        ++allocCount;
    }
    return p;
}

void CountingAllocator::deallocate(void* ptr, Type type) {
    auto it = live.find(ptr);
    // Null ends up here too, since allocate enters only non-null blocks.
    if (it == live.end()) {
        ADD_FAILURE() << "deallocate of a block the allocator did not give out";
        return;
    }
    EXPECT_EQ(it->second.second, type) << "block given back with another allocation type";
    live.erase(it);
    std::free(ptr);
}

size_t CountingAllocator::liveBytes() const {
    size_t n = 0;
    for (const auto& e : live) n += e.second.first;
    return n;
}

size_t CountingAllocator::sizeOf(const void* ptr) const {
    auto it = live.find(ptr);
    return it == live.end() ? 0 : it->second.first;
}

CountingAllocator& allocator() {
    // Created on first use and never deleted, so it outlives static objects destroyed at exit.
    static CountingAllocator* a = new CountingAllocator();
    return *a;
}

namespace {

std::vector<std::string>& captured() {
    static std::vector<std::string>* lines = new std::vector<std::string>();
    return *lines;
}

void captureSink(LogLevel level, const char* text) {
    (void)level;
    captured().push_back(text);
}

// Starts the runtime's global state as runtime start-up does, and stops it afterwards;
// everything the runtime took from the allocator must have come back.
class RuntimeEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // UtMemory starts first and is released last, so the steps in between run with the
        // allocator installed.
        UtMemory::staticInit_notForClientCall(&allocator());
        ID::staticInit_notForClientCall();
        ByteBuffer::staticInit_notForClientCall();
        Value::staticInit_notForClientCall();
    }
    void TearDown() override {
        ID::staticRelease_notForClientCall();
        Value::staticRelease_notForClientCall();
        UtMemory::staticRelease_notForClientCall();
        EXPECT_EQ(allocator().liveBlocks(), 0u) << "runtime memory not given back: " << allocator().liveBytes() << " bytes";
    }
};

// Registered during static initialisation; GoogleTest takes ownership of the object.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new RuntimeEnvironment());

}  // namespace

LogCapture::LogCapture() {
    // The list is shared, so a second capture would empty the first one's lines.
    captured().clear();
    UtDebug::setLogSink(captureSink);
}

LogCapture::~LogCapture() {
    UtDebug::setLogSink(nullptr);
    captured().clear();
}

std::string LogCapture::text() const {
    std::string all;
    for (const std::string& s : captured()) all += s;
    return all;
}

const std::vector<std::string>& LogCapture::lines() const { return captured(); }

void LogCapture::clear() { captured().clear(); }

}  // namespace testsupport
}  // namespace mesh2d
