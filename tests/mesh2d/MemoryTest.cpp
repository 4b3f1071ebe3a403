// The memory holders: bins, alignment, free patterns, the fixed holder's pages, params,
// and the growth of the runtime's vector and map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "memory/MemoryHolder.h"
#include "memory/MemoryParam.h"
#include "memory/UtMemory.h"
#include "support/Runtime.h"
#include "type/LDMap.h"
#include "type/LDString.h"
#include "type/LDVector.h"

using namespace mesh2d;
using namespace mesh2d::memlayout;
using testsupport::allocator;
using testsupport::LogCapture;

namespace {

// Reads the page pointer that the holders store in the kHeaderWord bytes just before each block.
// The argument has to be a live pointer handed out by a holder: for null or for memory from
// elsewhere this would read a word that is no page pointer.
APageHeader* headerOf(const void* block) {
    return *reinterpret_cast<APageHeader* const*>(static_cast<const char*>(block) - kHeaderWord);
}

// The cast is checked at run time, so a block that lies on a fixed holder's page gives null
// instead of a wrongly typed page. The tests use this both to reach the page and to prove which
// kind of holder served a block.
MHPageHeaderTmp* tmpPageOf(const void* block) { return dynamic_cast<MHPageHeaderTmp*>(headerOf(block)); }

// Walks the nextPage links; an empty list, given as null, has length 0.
int listLength(const MHPageHeaderTmp* p) {
    int n = 0;
    for (; p; p = p->nextPage) ++n;
    return n;
}

int listLength(const MHPageHeaderFixed* p) {
    int n = 0;
    for (; p; p = p->nextPage) ++n;
    return n;
}

// Uses the remainder rather than a bit mask, so it also works for alignments that are no power of
// two, such as the 48 tried on the fixed holder.
bool aligned(const void* p, size_t a) { return reinterpret_cast<uintptr_t>(p) % a == 0; }

}  // namespace

// ---------------------------------------------------------------- temporary holder

TEST(TmpHolderBins, RequestSizeSelectsTheFirstBinWithRoomForTheHeaderWord) {
    struct Case {
        size_t size;
        int bin;
    };
    // The sizes come in pairs around each limit. A request of 32 - kHeaderWord plus its header
    // word fills a 32-byte chunk exactly and stays in bin 0; one byte more needs 33 and moves to
    // bin 1. Zero bytes still get a block, and whatever exceeds the 512-byte chunks goes to bin 5.
    const Case cases[] = {
        {0, 0},
        {1, 0},
        {32 - kHeaderWord, 0},
        {32 - kHeaderWord + 1, 1},
        {64 - kHeaderWord, 1},
        {64 - kHeaderWord + 1, 2},
        {128 - kHeaderWord, 2},
        {128 - kHeaderWord + 1, 3},
        {256 - kHeaderWord, 3},
        {256 - kHeaderWord + 1, 4},
        {512 - kHeaderWord, 4},
        {512 - kHeaderWord + 1, 5},
        {100000, 5},
    };
    MemoryHolderTmp holder(LDAllocator::MAIN, "bins");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(MemoryHolderTmp::binOfSize(c.size), c.bin);
        void* p = holder.malloc_exe(c.size, 4);
        ASSERT_NE(p, nullptr);
        MHPageHeaderTmp* page = tmpPageOf(p);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->binNo, c.bin);
        // Holds for bin 5 too, because the chunk size is read from the page and not from the bin,
        // whose own chunk size is 0.
        EXPECT_GE(page->chunkSize, c.size + kHeaderWord);
        std::memset(p, 0xAB, c.size);  // the whole block is usable
        // This form is told the page by the caller, while UtMemory::free_exe is given the block
        // alone.
        holder.free_exe(page, p);
    }
}

TEST(TmpHolderBins, EachSizedBinHoldsItsChunksPerPage) {
    // With the chunk sizes 32, 64, 128, 256 and 512, the first three bins have 2048 bytes of
    // chunks per page (64 * 32, 32 * 64, 16 * 128) and the last two have 4096 (16 * 256, 8 * 512).
    // The page overhead comes on top.
    const int chunksPerPage[5] = {64, 32, 16, 16, 8};
    MemoryHolderTmp holder(LDAllocator::MAIN, "bins");
    for (int b = 0; b < 5; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(holder.bin(b).chunkSize, MemoryHolderTmp::CHUNK_SIZE[b]);
        EXPECT_EQ(holder.bin(b).chunkCount, chunksPerPage[b]);
        EXPECT_EQ(holder.bin(b).pageSize, chunksPerPage[b] * MemoryHolderTmp::CHUNK_SIZE[b] + kTmpPageOverhead);
    }
    // Bin 5 has no size of its own: each of its pages is cut for one request and holds a single
    // chunk.
    EXPECT_EQ(holder.bin(5).chunkSize, 0u);
    EXPECT_EQ(holder.bin(5).chunkCount, 1);
}

// Chunks are counted from the highest bit of the first word downwards, 32 to a word. For 70
// chunks, 64 fill the first two words and the remaining 6 set the top six bits of the third,
// 0xFC000000. Three words limit a page to 96 chunks.
TEST(TmpHolderBins, FullMasksMarkExactlyTheChunksOfAPage) {
    struct Case {
        uint32_t chunkSize;
        int count;
        uint32_t mask0, mask1, mask2;
    };
    const Case cases[] = {
        {32, 1, 0x80000000u, 0, 0},
        {32, 5, 0xF8000000u, 0, 0},
        {32, 32, 0xFFFFFFFFu, 0, 0},
        {32, 33, 0xFFFFFFFFu, 0x80000000u, 0},
        {32, 40, 0xFFFFFFFFu, 0xFF000000u, 0},
        {32, 64, 0xFFFFFFFFu, 0xFFFFFFFFu, 0},
        {32, 70, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFC000000u},
        {32, 96, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {0, 1, 0x80000000u, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        MHBin bin;
        // init is not told the number of chunks but has to find it from the page size: the
        // overhead plus 5 * 32 bytes must give 5. A chunk size of 0 goes with a page size of 0 and
        // must still count as one chunk.
        bin.init(0, c.chunkSize, c.chunkSize ? static_cast<uint32_t>(kTmpPageOverhead + c.chunkSize * c.count) : 0);
        EXPECT_EQ(bin.chunkCount, c.count);
        EXPECT_EQ(bin.fullMask[0], c.mask0);
        EXPECT_EQ(bin.fullMask[1], c.mask1);
        EXPECT_EQ(bin.fullMask[2], c.mask2);
    }
}

// Blocks of many sizes stay live together and are filled to their last byte. If two of them
// overlapped, or one reached into a neighbour's header word, the second loop would find a wrong
// page pointer there.
TEST(TmpHolderAlignment, EveryBlockIsAlignedAndPrecededByItsPageHeader) {
    MemoryHolderTmp holder(LDAllocator::MAIN, "align");
    std::vector<void*> blocks;
    for (size_t size : {1, 7, 24, 25, 60, 100, 200, 300, 500, 505, 3000}) {
        for (int i = 0; i < 20; ++i) {
            void* p = holder.malloc_exe(size, 4);
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(aligned(p, kMinAlign)) << size;
            MHPageHeaderTmp* page = tmpPageOf(p);
            ASSERT_NE(page, nullptr);
            EXPECT_TRUE(aligned(page, kTmpPageAlign));
            const char* c = static_cast<const char*>(p);
            // Together with the next check this keeps the block between the end of the header area
            // and the end of the page, so filling it cannot touch the page's own fields.
            EXPECT_GE(c, reinterpret_cast<const char*>(page) + kTmpPageHeaderArea);
            EXPECT_LE(c + size, reinterpret_cast<const char*>(page) + page->pageSize);
            std::memset(p, static_cast<int>(size), size);
            blocks.push_back(p);
        }
    }
    // The header words survived every block being filled.
    for (void* p : blocks) {
        MHPageHeaderTmp* page = tmpPageOf(p);
        ASSERT_NE(page, nullptr);
        // The page names the holder it belongs to, which must still be this one after all the
        // filling.
        EXPECT_EQ(page->holder, &holder);
        UtMemory::free_exe(p);
    }
}

TEST(TmpHolderFree, FreeingAChunkOfAFullPageMovesItToTheHeadOfTheFreeList) {
    MemoryHolderTmp holder(LDAllocator::MAIN, "full");
    std::vector<void*> blocks;
    // 64 blocks fill the first page of bin 0 and move it to the filled list; the other 3 open a
    // second page, the only one on the free list at that point.
    for (int i = 0; i < 64 + 3; ++i) blocks.push_back(holder.malloc_exe(16, 4));
    const MHBin& bin = holder.bin(0);
    MHPageHeaderTmp* first = tmpPageOf(blocks[0]);
    EXPECT_EQ(bin.filledPages, first);
    EXPECT_EQ(first->emptyCount, 0);
    EXPECT_EQ(listLength(bin.freePages), 1);

    UtMemory::free_exe(blocks[10]);
    // The page goes in front of the second page, although that one has far more room, so the next
    // request is served from it.
    EXPECT_EQ(bin.freePages, first);
    EXPECT_EQ(bin.filledPages, nullptr);
    EXPECT_EQ(first->emptyCount, 1);
    // The freed chunk is the one handed out next.
    void* again = holder.malloc_exe(16, 4);
    // The head page has exactly one free chunk, so the address is fully determined.
    EXPECT_EQ(again, blocks[10]);
    blocks[10] = again;
    for (void* p : blocks) UtMemory::free_exe(p);
}

// Emptying a page may leave it on the free list, which saves asking the allocator again when
// requests hover around a page boundary. It is given back only when the remaining pages could take
// half a page of blocks themselves.
TEST(TmpHolderFree, AnEmptiedPageStaysAsReserveUnlessOtherPagesHaveHalfAPageFree) {
    struct Case {
        int freedOnOtherPage;
        bool released;
    };
    // A page of bin 0 has 64 chunks: its reserve is kept while the other pages together
    // have fewer than 32 free chunks.
    const Case cases[] = {{0, false}, {31, false}, {32, true}, {50, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.freedOnOtherPage);
        MemoryHolderTmp holder(LDAllocator::MAIN, "reserve");
        std::vector<void*> full;
        for (int i = 0; i < 64; ++i) full.push_back(holder.malloc_exe(8, 4));
        void* lone = holder.malloc_exe(8, 4);
        // The 65th block must have opened a second page, otherwise freeing it would not empty a
        // page at all.
        ASSERT_NE(tmpPageOf(lone), tmpPageOf(full[0]));
        for (int i = 0; i < c.freedOnOtherPage; ++i) UtMemory::free_exe(full[i]);

        const size_t before = allocator().liveBlocks();
        UtMemory::free_exe(lone);
        // The allocator hands out whole pages, so one live block less means that one page was
        // released.
        EXPECT_EQ(allocator().liveBlocks(), c.released ? before - 1 : before);
        // A kept page counts as one entry, and the other page adds one as soon as it has a free
        // chunk. With 31 freed the list has 2 pages; with 32 the emptied page is gone and only the
        // other remains.
        EXPECT_EQ(listLength(holder.bin(0).freePages), c.released ? (c.freedOnOtherPage ? 1 : 0) : (c.freedOnOtherPage ? 2 : 1));
        // Starts after the chunks already freed, so that none is freed twice.
        for (int i = c.freedOnOtherPage; i < 64; ++i) UtMemory::free_exe(full[i]);
    }
}

TEST(TmpHolderFree, LargeBlocksGetAPageOfTheirOwnThatIsAlwaysReleased) {
    MemoryHolderTmp holder(LDAllocator::MAIN, "large");
    const size_t before = allocator().liveBlocks();
    void* p = holder.malloc_exe(5000, 4);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(allocator().liveBlocks(), before + 1);
    MHPageHeaderTmp* page = tmpPageOf(p);
    EXPECT_EQ(page->chunkSize, 5000 + kHeaderWord);
    EXPECT_EQ(page->pageSize, 5000 + kHeaderWord + kTmpPageOverhead);
    // Its single chunk is taken at once, so the page goes straight to the filled list.
    EXPECT_EQ(holder.bin(5).filledPages, page);
    UtMemory::free_exe(p);
    // No reserve is kept here, unlike in the sized bins: a page cut for one request would rarely
    // suit the next.
    EXPECT_EQ(allocator().liveBlocks(), before);
}

TEST(TmpHolderFree, AlternatingAllocateAndFreeReusesTheReservePage) {
    MemoryHolderTmp holder(LDAllocator::MAIN, "alternate");
    void* p = holder.malloc_exe(40, 4);
    UtMemory::free_exe(p);
    // This counts requests made so far, not live blocks. Releasing the page and fetching it again
    // in each round would leave the number of live blocks unchanged but would show up here.
    const size_t allocations = allocator().allocations();
    for (int i = 0; i < 100; ++i) {
        void* q = holder.malloc_exe(40, 4);
        EXPECT_EQ(q, p);
        UtMemory::free_exe(q);
    }
    EXPECT_EQ(allocator().allocations(), allocations);
}

TEST(TmpHolderFree, ClearReturnsEveryPage) {
    const size_t before = allocator().liveBlocks();
    {
        MemoryHolderTmp holder(LDAllocator::MAIN, "clear");
        // The sizes 10, 100 and 400 fall into three different bins with a page each, and each
        // block of 2000 gets its own page, which makes 5.
        for (size_t size : {10, 100, 400, 2000, 2000}) holder.malloc_exe(size, 4);
        EXPECT_EQ(allocator().liveBlocks(), before + 5);
        holder.clear();
        EXPECT_EQ(allocator().liveBlocks(), before);
        // The holder stays usable after clear. This block is left unfreed on purpose: the last
        // check shows that the destructor returns its page.
        holder.malloc_exe(10, 4);
    }
    EXPECT_EQ(allocator().liveBlocks(), before);
}

TEST(TmpHolderFree, DoubleFreeIsReportedAndIgnored) {
    MemoryHolderTmp holder(LDAllocator::MAIN, "double");
    // This block stays in use, so the page has 63 of its 64 chunks free after the first free. If
    // the second free were counted as well, the figure would be 64 and the page would look empty.
    void* keep = holder.malloc_exe(8, 4);
    void* p = holder.malloc_exe(8, 4);
    UtMemory::free_exe(p);
    // The capture starts after the valid free, so the message can only come from the second one.
    LogCapture log;
    UtMemory::free_exe(p);
    EXPECT_TRUE(log.contains("not in use"));
    EXPECT_EQ(tmpPageOf(keep)->emptyCount, 63);
    UtMemory::free_exe(keep);
}

TEST(UtMemoryFree, NullDoesNothing) {
    const size_t before = allocator().liveBlocks();
    UtMemory::free_exe(nullptr);
    UtMemory::free_debug(nullptr, __FILE__, __LINE__);
    EXPECT_EQ(allocator().liveBlocks(), before);
}

// ---------------------------------------------------------------- fixed holder

TEST(FixedHolder, BlocksHonourTheRequestedAlignmentAndAtLeastTheMinimum) {
    MemoryHolderFixed holder(LDAllocator::MAIN, "align", 1024);
    // Values below kMinAlign, including 0, are raised to it, so for an alignment of 3 only the
    // minimum is checked. 48 shows that the alignment need not be a power of two.
    for (int align : {0, 1, 3, 4, 8, 16, 32, 64, 48}) {
        for (size_t size : {1, 3, 17, 100}) {
            void* p = holder.malloc_exe(size, align);
            ASSERT_NE(p, nullptr);
            const size_t expected = std::max<size_t>(kMinAlign, static_cast<size_t>(align));
            EXPECT_TRUE(aligned(p, expected)) << "align " << align << " size " << size;
            MHPageHeaderFixed* page = dynamic_cast<MHPageHeaderFixed*>(headerOf(p));
            ASSERT_NE(page, nullptr);
            EXPECT_LE(static_cast<char*>(p) + size, page->endAddress);
            std::memset(p, 0xCD, size);
        }
    }
    holder.healthCheck();
}

TEST(FixedHolder, ALargeRequestGetsAPageOfExactlyItsSizePlusTheOverhead) {
    MemoryHolderFixed holder(LDAllocator::MAIN, "large", 8192);
    const size_t size = 10000;
    void* p = holder.malloc_exe(size, 0);
    ASSERT_NE(p, nullptr);
    // The kMinAlign bytes are slack for moving the start of the block up to an aligned address,
    // wherever the header area ends.
    const size_t pageSize = size + kFixedPageHeaderArea + kHeaderWord + kMinAlign;
    // The rest is only the alignment slack, so the page is filled at once.
    ASSERT_EQ(listLength(holder.filledPages()), 1);
    EXPECT_EQ(holder.filledPages()->pageSize, pageSize);
    EXPECT_LE(holder.filledPages()->rest, kFixedFilledRest);
    EXPECT_EQ(holder.availablePages(), nullptr);
    // The allocator knows the page by the address of its header, so the header lies at the very
    // start of the allocated memory.
    EXPECT_EQ(allocator().sizeOf(holder.filledPages()), pageSize);
}

TEST(FixedHolder, AllocationTakesTheSmallestPageThatStillFits) {
    MemoryHolderFixed holder(LDAllocator::MAIN, "bestfit", 1024);
    void* a = holder.malloc_exe(100, 16);   // page A, rest about 850
    void* b = holder.malloc_exe(900, 16);   // does not fit A: page B, rest about 40
    MHPageHeaderFixed* pageA = static_cast<MHPageHeaderFixed*>(headerOf(a));
    MHPageHeaderFixed* pageB = static_cast<MHPageHeaderFixed*>(headerOf(b));
    ASSERT_NE(pageA, pageB);
    // The list runs from the largest rest to the smallest, so A stands before B although B was
    // added later.
    ASSERT_EQ(holder.availablePages(), pageA);
    ASSERT_EQ(pageA->nextPage, pageB);
    void* small = holder.malloc_exe(8, 16);  // both fit: the smaller rest wins
    EXPECT_EQ(headerOf(small), pageB);
    void* medium = holder.malloc_exe(200, 16);  // only A fits
    EXPECT_EQ(headerOf(medium), pageA);
}

TEST(FixedHolder, AvailablePagesStaySortedByRestLargestFirst) {
    MemoryHolderFixed holder(LDAllocator::MAIN, "sorted", 2048);
    // The fixed seed makes each run of the same build repeat the same requests, so a failure can
    // be reproduced.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> sizes(1, 700);
    for (int i = 0; i < 500; ++i) {
        // The shift cycles through the alignments 8, 16 and 32, so the bytes lost to alignment
        // differ from one request to the next.
        void* p = holder.malloc_exe(static_cast<size_t>(sizes(rng)), 8 << (i % 3));
        ASSERT_NE(p, nullptr);
        // Checked after each request, because an allocation shrinks the rest of one page, which
        // may then have to move behind its neighbours or over to the filled list.
        for (const MHPageHeaderFixed* page = holder.availablePages(); page && page->nextPage; page = page->nextPage) {
            ASSERT_GE(page->rest, page->nextPage->rest);
        }
        for (const MHPageHeaderFixed* page = holder.filledPages(); page; page = page->nextPage) {
            ASSERT_LE(page->rest, kFixedFilledRest);
        }
    }
    for (const MHPageHeaderFixed* page = holder.availablePages(); page; page = page->nextPage) {
        EXPECT_GT(page->rest, kFixedFilledRest);
    }
}

TEST(FixedHolder, FreeDoesNothingAndClearReturnsEveryPage) {
    const size_t before = allocator().liveBlocks();
    MemoryHolderFixed holder(LDAllocator::MAIN, "clear", 512);
    std::vector<void*> blocks;
    for (int i = 0; i < 40; ++i) blocks.push_back(holder.malloc_exe(100, 8));
    const size_t pages = allocator().liveBlocks() - before;
    // Each page is on exactly one of the two lists, so their lengths add up to the blocks taken
    // from the allocator.
    EXPECT_EQ(pages, static_cast<size_t>(listLength(holder.availablePages()) + listLength(holder.filledPages())));
    for (void* p : blocks) UtMemory::free_exe(p);
    // The frees above returned nothing: blocks of this holder live until clear or the end of the
    // holder.
    EXPECT_EQ(allocator().liveBlocks() - before, pages);
    holder.clear();
    EXPECT_EQ(allocator().liveBlocks(), before);
    EXPECT_EQ(holder.availablePages(), nullptr);
    EXPECT_EQ(holder.filledPages(), nullptr);
}

TEST(FixedHolder, HealthCheckReportsACorruptedPage) {
    MemoryHolderFixed holder(LDAllocator::MAIN, "health", 512);
    holder.malloc_exe(10, 8);
    LogCapture log;
    holder.healthCheck();
    EXPECT_FALSE(log.contains("PageHeader is corrupted!"));
    MHPageHeaderFixed* page = holder.availablePages();
    const size_t saved = page->pageSize;
    // One byte off is enough to make the header disagree with itself. The true size is put back
    // below, before the holder goes out of scope and gives up its pages.
    page->pageSize = saved + 1;
    holder.healthCheck();
    EXPECT_TRUE(log.contains("PageHeader is corrupted!"));
    page->pageSize = saved;
}

TEST(FixedHolder, ExhaustedAllocatorGivesNullAndAReport) {
    MemoryHolderFixed holder(LDAllocator::MAIN, "exhausted", 512);
    MemoryParam param(&holder, nullptr);
    LogCapture log;
    // The switch belongs to the allocator shared by the tests, so it is on only for the two
    // requests and is reset before the checks.
    allocator().failAll = true;
    void* p = holder.malloc_exe(10, 8);
    // The operator new for a param yields null here, and the constructor must then be skipped, or
    // it would run on no storage.
    LDString* s = new (&param) LDString("x", &param);
    allocator().failAll = false;
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(s, nullptr);
    EXPECT_TRUE(log.contains("out of memory"));
}

// ---------------------------------------------------------------- params and objects

TEST(MemoryParamTest, GpuWithoutAGpuHolderReportsAndUsesTheMainHolder) {
    MemoryHolderFixed main(LDAllocator::MAIN, "main", 512);
    MemoryHolderFixed gpu(LDAllocator::GPU, "gpu", 512);
    MemoryParam withGpu(&main, &gpu);
    MemoryParam withoutGpu(&main, nullptr);
    LogCapture log;

    EXPECT_EQ(withGpu.getAllocType(), LDAllocator::MAIN);
    EXPECT_EQ(withGpu.getCurMemoryHolder(), &main);
    EXPECT_EQ(withGpu.getCurAlign(), static_cast<int>(kMinAlign));
    // setAllocType returns the type that was set before, so a caller can switch for a while and
    // then restore it.
    EXPECT_EQ(withGpu.setAllocType(LDAllocator::GPU), LDAllocator::MAIN);
    EXPECT_EQ(withGpu.getCurMemoryHolder(), &gpu);
    void* p = UtMemory::malloc_exe(&withGpu, 32);
    // The block's header word points to the page on the GPU holder's list, which proves where the
    // memory came from and not just which holder was selected.
    EXPECT_EQ(headerOf(p), gpu.availablePages());
    withGpu.setAllocType(LDAllocator::MAIN);
    EXPECT_EQ(withGpu.getCurMemoryHolder(), &main);
    // Has to come before withoutGpu is used, since the same capture collects the errors provoked
    // below.
    EXPECT_FALSE(log.contains("ERROR"));

    withoutGpu.setAllocType(LDAllocator::GPU);
    EXPECT_EQ(withoutGpu.getCurMemoryHolder(), &main);
    EXPECT_TRUE(log.contains("memoryHolderGPU is NULL , but selected :: 1 @MemoryParam#getMemoryHolder()"));
    // A value outside the enumeration falls back to the main holder as well, with a report of its
    // own.
    EXPECT_EQ(withoutGpu.getMemoryHolder(static_cast<LDAllocator::Type>(7)), &main);
    EXPECT_TRUE(log.contains("alloc type not implmented :: 7 @MemoryParam#getMemoryHolder()"));
}

TEST(LDObjectMemory, NewWithAParamUsesItsHolderAndPlainNewTheTemporaryHolder) {
    MemoryHolderFixed holder(LDAllocator::MAIN, "objects", 1024);
    MemoryParam param(&holder, nullptr);
    LDString* inHolder = new (&param) LDString("abc", &param);
    ASSERT_NE(inHolder, nullptr);
    EXPECT_EQ(headerOf(inHolder), holder.availablePages());
    LDString* inTmp = new LDString("abc");
    ASSERT_NE(inTmp, nullptr);
    EXPECT_NE(tmpPageOf(inTmp), nullptr);
    EXPECT_EQ(tmpPageOf(inTmp)->holder, UtMemory::tmpMemoryHolderImpl);
    // The same delete serves both objects, whichever holder they came from. For the one in the
    // fixed holder it gives no memory back, as that holder does so only when cleared or destroyed.
    delete inTmp;
    delete inHolder;
}

// ---------------------------------------------------------------- vector and map growth

TEST(LDVectorGrowth, CapacityStartsAtTenAndDoubles) {
    LDVector<int> v(UtMemory::tmpMemoryParam);
    EXPECT_EQ(v.capacity(), 0);
    std::vector<int> capacities;
    for (int i = 0; i < 41; ++i) {
        v.push_back(i);
        // Notes a capacity only when it changes. The changes come with the 1st, 11th, 21st and
        // 41st element, which is why 41 are pushed.
        if (capacities.empty() || capacities.back() != v.capacity()) capacities.push_back(v.capacity());
    }
    EXPECT_EQ(capacities, (std::vector<int>{10, 20, 40, 80}));
    for (int i = 0; i < 41; ++i) EXPECT_EQ(v[i], i);
}

TEST(LDVectorGrowth, StringElementsSurviveGrowthAndAreReleased) {
    // A holder used by nothing else, so that the bins examined at the end show only what this
    // vector took.
    MemoryHolderTmp holder(LDAllocator::MAIN, "strings");
    MemoryHolderSocket socket(&holder);
    MemoryParam param(&socket, nullptr);
    {
        LDVector<LDString> v(&param);
        // The temporary string is made without the param. The vector's own copy must use the
        // vector's param, as the check of getMemoryParam below confirms.
        for (int i = 0; i < 25; ++i) v.push_back(LDString(std::to_string(i * 7).c_str()));
        // Copying an element of the vector itself while it grows.
        v.push_back(v[0]);
        ASSERT_EQ(v.size(), 26);
        for (int i = 0; i < 25; ++i) {
            EXPECT_STREQ(v[i].c_str(), std::to_string(i * 7).c_str());
            // The hash is kept with the string, so it has to move along with the characters when
            // the array grows.
            EXPECT_EQ(v[i].getHash(), LDString::calcHash(v[i].c_str(), v[i].length()));
            EXPECT_EQ(v[i].getMemoryParam(), &param);
        }
        EXPECT_STREQ(v[25].c_str(), "0");
        v.erase(v.begin() + 3);
        // Element 3 was "21"; after the erase its successor, 4 * 7, has moved into its place.
        EXPECT_STREQ(v[3].c_str(), "28");
        EXPECT_EQ(v.size(), 25);
    }
    // Every string buffer and the array came back: only empty reserve pages are left.
    for (int b = 0; b < MemoryHolderTmp::BIN_COUNT; ++b) {
        EXPECT_EQ(holder.bin(b).filledPages, nullptr) << b;
        for (const MHPageHeaderTmp* p = holder.bin(b).freePages; p; p = p->nextPage) EXPECT_EQ(p->emptyCount, p->chunkCount);
    }
}

TEST(LDVectorGrowth, ConstructionPrepareUpdateAndErase) {
    // The capacity is 5 and the size 3; the last argument asks for zeroed elements.
    LDVector<float> zeroed(UtMemory::tmpMemoryParam, 5, 3, true);
    EXPECT_EQ(zeroed.size(), 3);
    EXPECT_EQ(zeroed.capacity(), 5);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(zeroed[i], 0.0f);

    LDVector<int> v(UtMemory::tmpMemoryParam);
    // An explicit request is met exactly, without rounding up to ten, and a smaller one later
    // succeeds without shrinking the array.
    EXPECT_TRUE(v.prepare_capacity(7));
    EXPECT_EQ(v.capacity(), 7);
    EXPECT_TRUE(v.prepare_capacity(3));
    EXPECT_EQ(v.capacity(), 7);
    v.updateSize(4, 9);
    EXPECT_EQ(v.size(), 4);
    // The fill value goes only to the elements added, here 4 to 11. The first four keep their 9,
    // even though the array has to grow beyond 7.
    v.updateSize(12, -1);
    EXPECT_EQ(v.size(), 12);
    EXPECT_EQ(v[3], 9);
    EXPECT_EQ(v[11], -1);
    for (int i = 0; i < 12; ++i) v[i] = i;
    auto it = v.erase(v.begin() + 5);
    // erase returns the position it was given, which now holds the following element.
    EXPECT_EQ(*it, 6);
    EXPECT_EQ(v.size(), 11);
    // Positions outside the elements come back unchanged and nothing is removed, so the size is
    // still 11.
    EXPECT_EQ(v.erase(v.end()), v.end());
    EXPECT_EQ(v.erase(v.begin() - 1), v.begin() - 1);
    EXPECT_EQ(v.size(), 11);
    // Shrinking cuts off the tail and ignores the fill value: element 1 is still 1.
    v.updateSize(2, 0);
    EXPECT_EQ(v.size(), 2);
    EXPECT_EQ(v[1], 1);
}

TEST(LDVectorGrowth, WithoutAParamItReportsAndUsesTemporaryMemory) {
    LogCapture log;
    LDVector<int> v;
    EXPECT_TRUE(log.contains("BREAK POINT@LDVector"));
    // An element is needed first, because the next check reads the header word in front of the
    // array.
    v.push_back(3);
    EXPECT_NE(tmpPageOf(v.getPtr()), nullptr);
}

TEST(LDMapGrowth, FirstKeyMakesRoomForTenAndRepeatedKeysReturnTheirValue) {
    LDMap<LDString, int> map(UtMemory::tmpMemoryParam);
    std::vector<int> capacities;
    // The map grows with its 1st, 11th and 21st key, so 21 keys show three capacities.
    for (int i = 0; i < 21; ++i) {
        map[LDString(("key" + std::to_string(i)).c_str())] = i * 2;
        if (capacities.empty() || capacities.back() != map.capacity()) capacities.push_back(map.capacity());
    }
    EXPECT_EQ(capacities, (std::vector<int>{10, 20, 40}));
    EXPECT_EQ(map.size(), 21);
    // Each lookup builds a new key object, so a match must depend on the characters and not on the
    // address. The unchanged size shows that none was inserted again.
    for (int i = 0; i < 21; ++i) EXPECT_EQ(map[LDString(("key" + std::to_string(i)).c_str())], i * 2);
    EXPECT_EQ(map.size(), 21);
    EXPECT_STREQ(map.pairAt(4).first.c_str(), "key4");  // insertion order
    // Reading through [] adds a missing key with the value 0, whereas find returns null and leaves
    // the map as it is.
    EXPECT_EQ(map[LDString("new")], 0);
    EXPECT_EQ(map.size(), 22);
    EXPECT_EQ(map.find(LDString("absent")), nullptr);
    EXPECT_EQ(map.size(), 22);
    EXPECT_TRUE(map.prepare_capacity(45, true));
    EXPECT_EQ(map.capacity(), 45);
    map.clear();
    EXPECT_EQ(map.size(), 0);
    // clear gives up the array too, not just the pairs, so the next key has to make room again.
    EXPECT_EQ(map.capacity(), 0);
}
