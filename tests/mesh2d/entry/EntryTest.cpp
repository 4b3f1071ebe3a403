// The runtime's start and stop, in a process of its own: init and dispose nest like a
// reference count, and the runtime gives back everything it took.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Mesh2D.h"
#include "Mesh2DModelOpenGL.h"
#include "id/ID.h"
#include "memory/UtMemory.h"
#include <cstdlib>
#include <map>

#include "util/UtDebug.h"

using namespace mesh2d;

namespace {

// Counts the blocks the runtime takes from the application.
class CountingAllocator : public LDAllocator {
public:
    void* allocate(size_t size, Type) override {
        void* p = std::malloc(size);
        if (p) live[p] = size;
        return p;
    }
    void deallocate(void* ptr, Type) override {
        live.erase(ptr);
        std::free(ptr);
    }
    size_t liveBlocks() const { return live.size(); }
    size_t liveBytes() const {
        size_t n = 0;
        for (const auto& e : live) n += e.second;
        return n;
    }

private:
    std::map<void*, size_t> live;
};

std::vector<std::string>* lines = nullptr;

void sink(LogLevel, const char* text) { lines->push_back(text); }

bool logged(const std::string& text) {
    for (const std::string& l : *lines) {
        if (l.find(text) != std::string::npos) return true;
    }
    return false;
}

class Entry : public ::testing::Test {
protected:
    void SetUp() override {
        lines = new std::vector<std::string>();
        UtDebug::setLogSink(sink);
    }
    void TearDown() override {
        UtDebug::setLogSink(nullptr);
        delete lines;
        lines = nullptr;
    }
};

}  // namespace

TEST_F(Entry, InitAndDisposeNestLikeACount) {
    CountingAllocator alloc;
    EXPECT_EQ(Mesh2D::getInitCount(), 0);
    Mesh2D::init(&alloc);
    ASSERT_NE(UtMemory::tmpMemoryParam, nullptr);
    EXPECT_GT(alloc.liveBlocks(), 0u);
    EXPECT_NE(ParamID::getID("PARAM_UP"), nullptr);

    Mesh2D::init(&alloc);
    EXPECT_TRUE(logged("Mesh2D::init() skipped , already initialized."));
    EXPECT_EQ(Mesh2D::getInitCount(), 2);

    Mesh2D::dispose();
    EXPECT_TRUE(logged("Mesh2D::dispose() skipped , init count:1."));
    ASSERT_NE(UtMemory::tmpMemoryParam, nullptr);  // still up
    {
        Mesh2DModelOpenGL model;  // models work while any init is open
        EXPECT_EQ(model.getParamFloat("PARAM_UP"), 0.0f);
    }

    Mesh2D::dispose();
    EXPECT_EQ(UtMemory::tmpMemoryParam, nullptr);
    EXPECT_EQ(alloc.liveBlocks(), 0u) << alloc.liveBytes() << " bytes not given back";

    // One dispose too many, then the init that only brings the count back.
    Mesh2D::dispose();
    EXPECT_TRUE(logged("Mesh2D::dispose() skipped , already disposed."));
    EXPECT_EQ(Mesh2D::getInitCount(), -1);
    Mesh2D::init(&alloc);
    EXPECT_TRUE(logged("Mesh2D::init() skipped , wrong init count."));
    EXPECT_EQ(UtMemory::tmpMemoryParam, nullptr);
    EXPECT_EQ(Mesh2D::getInitCount(), 0);

    // A fresh start after a full stop works again, with the default allocator.
    Mesh2D::init();
    EXPECT_NE(ParamID::getID("PARAM_AGAIN"), nullptr);
    Mesh2D::dispose();
    EXPECT_EQ(Mesh2D::getInitCount(), 0);

    // A test's reset stops a running runtime whatever its count.
    Mesh2D::init(&alloc);
    Mesh2D::init(&alloc);
    Mesh2D::resetForTest();
    EXPECT_EQ(Mesh2D::getInitCount(), 0);
    EXPECT_EQ(UtMemory::tmpMemoryParam, nullptr);
    EXPECT_EQ(alloc.liveBlocks(), 0u);
}

TEST_F(Entry, VersionAndErrors) {
    EXPECT_STREQ(Mesh2D::getVersionStr(), "2.0.06");
    EXPECT_EQ(Mesh2D::getVersionNo(), 200040000);
    EXPECT_TRUE(Mesh2D::getBuildOption_RANGE_CHECK_POINT());
    EXPECT_TRUE(Mesh2D::getBuildOption_AVATAR_OPTION_A());
    Mesh2D::setError(2001);
    EXPECT_EQ(Mesh2D::getError(), 2001u);
    EXPECT_EQ(Mesh2D::getError(), 0u);
}
