/*
 * Serves blocks by moving a cursor forward through pages taken from the allocator; the pages go
 * back in clear(), which the destructor runs too. A request uses a page of the available list,
 * sorted by remaining bytes, or a new page, and the word in front of the block records that page.
 * Afterwards the page is placed again, in order among the available pages or on the filled list,
 * which later requests do not search.
 */
#include <cstdint>
#include <initializer_list>
#include <new>

#include "memory/MemoryHolder.h"
#include "memory/UtMemory.h"
#include "util/UtDebug.h"

namespace mesh2d {

using namespace memlayout;

unsigned MemoryHolderFixed::defaultPageSize = 8192;
int MemoryHolderFixed::holderCount = 0;
int MHPageHeaderFixed::pageAmount = 0;

namespace {

size_t effectiveAlign(int align) {
    size_t a = align > 0 ? static_cast<size_t>(align) : 0;
    return a < kMinAlign ? kMinAlign : a;
}

// Divides instead of masking, so align need not be a power of two, but it must not be zero.
// Address 1001 with align 16 gives 1016 / 16 = 63, times 16 = 1008.
char* alignUp(char* p, size_t align) {
    uintptr_t v = reinterpret_cast<uintptr_t>(p);
    return reinterpret_cast<char*>((v + align - 1) / align * align);
}

}  // namespace

MemoryHolderFixed::MemoryHolderFixed(LDAllocator::Type allocType, const char* name, unsigned pageSize)
    : allocType(allocType), name(name), holderNo(holderCount++), pageSize(pageSize) {}

MemoryHolderFixed::~MemoryHolderFixed() { clear(); }

char* MemoryHolderFixed::blockAddress(const MHPageHeaderFixed* page, size_t align) {
    // Skipping the header word before rounding up leaves room for it in front of the block.
    return alignUp(page->curPos + kHeaderWord, align);
}

MHPageHeaderFixed* MemoryHolderFixed::createPage(size_t size, size_t align) {
    // Adds the worst case in front of the block: page header, header word and alignment padding,
    // so the request that caused the page is sure to fit.
    size_t n = size + kFixedPageHeaderArea + kHeaderWord + align;
    if (n < size) return nullptr;  // the request wrapped around
    if (n < pageSize) n = pageSize;
    void* raw = UtMemory::allocator_malloc(n, allocType);
    if (!raw) return nullptr;
    char* start = static_cast<char*>(raw);
    MHPageHeaderFixed* page = new (raw) MHPageHeaderFixed();
    page->endAddress = start + n;
    page->pageSize = n;
    // One header word before an aligned address, so blockAddress() lands exactly on that address
    // for the first block.
    page->curPos = alignUp(start + kFixedPageHeaderArea, align) - kHeaderWord;
    page->rest = static_cast<size_t>(page->endAddress - page->curPos);
    page->pageNo = MHPageHeaderFixed::pageAmount++;
    page->nextPage = availablePageList;
    availablePageList = page;
    return page;
}

void MemoryHolderFixed::unlinkAvailable(MHPageHeaderFixed* page) {
    MHPageHeaderFixed** link = &availablePageList;
    while (*link && *link != page) link = &(*link)->nextPage;
    if (*link) *link = page->nextPage;
    page->nextPage = nullptr;
}

void MemoryHolderFixed::insertSorted(MHPageHeaderFixed* page) {
    MHPageHeaderFixed** link = &availablePageList;
    while (*link && (*link)->rest > page->rest) link = &(*link)->nextPage;
    page->nextPage = *link;
    *link = page;
}

void* MemoryHolderFixed::malloc_exe(size_t size, int alignRequest) {
    const size_t align = effectiveAlign(alignRequest);
    auto fits = [&](const MHPageHeaderFixed* page) {
        char* p = blockAddress(page, align);
        // p is compared with the end first because a negative difference cast to size_t would look
        // like a huge amount of room.
        return p <= page->endAddress && size <= static_cast<size_t>(page->endAddress - p);
    };

    MHPageHeaderFixed* page = nullptr;
    // If the head, with the largest rest, does not fit, no other page is tried. With rests 900,
    // 500 and 200 and a need of 300 including word and padding, the page with 500 is taken.
    if (availablePageList && fits(availablePageList)) {
        // The list is sorted by rest, largest first: the last page of the unbroken run of
        // fitting pages is the smallest that still fits.
        page = availablePageList;
        while (page->nextPage && fits(page->nextPage)) page = page->nextPage;
    } else {
        page = createPage(size, align);
        if (!page) {
            UtMemory::reportOutOfMemory(size, name);
            return nullptr;
        }
    }

    char* p = blockAddress(page, align);
    *reinterpret_cast<APageHeader**>(p - kHeaderWord) = page;
    page->curPos = p + size;
    page->rest = static_cast<size_t>(page->endAddress - page->curPos);

    // The rest has shrunk, so the page's old place in the order no longer holds.
    unlinkAvailable(page);
    if (page->rest <= kFixedFilledRest) {
        page->nextPage = filledPageList;
        filledPageList = page;
    } else {
        insertSorted(page);
    }
    return p;
}

void MemoryHolderFixed::clear() {
    for (MHPageHeaderFixed** list : {&availablePageList, &filledPageList}) {
        MHPageHeaderFixed* page = *list;
        while (page) {
            // Read before the free, because the header lies at the start of the memory being
            // released.
            MHPageHeaderFixed* next = page->nextPage;
            page->~MHPageHeaderFixed();
            UtMemory::allocator_free(page, allocType);
            page = next;
        }
        *list = nullptr;
    }
}

void MemoryHolderFixed::checkPages(MHPageHeaderFixed* page) {
    for (; page; page = page->nextPage) {
        if (static_cast<size_t>(page->endAddress - reinterpret_cast<char*>(page)) != page->pageSize) {
            UtDebug::println("PageHeader is corrupted!");
            UtDebug::debugBreak();
        }
    }
}

void MemoryHolderFixed::healthCheck() {
    checkPages(availablePageList);
    checkPages(filledPageList);
}

void MemoryHolderFixed::dumpPages() {
    for (MHPageHeaderFixed* list : {availablePageList, filledPageList}) {
        for (MHPageHeaderFixed* page = list; page; page = page->nextPage) {
            UtDebug::println("\t\tpage[%02d] 0x%08X (size %6d ,rest %6d)", page->pageNo,
                             static_cast<unsigned>(reinterpret_cast<uintptr_t>(page)), static_cast<int>(page->pageSize),
                             static_cast<int>(page->rest));
        }
    }
}

}  // namespace mesh2d
