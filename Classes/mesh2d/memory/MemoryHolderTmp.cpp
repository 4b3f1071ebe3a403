/*
 * Hands out and takes back single blocks from pages cut into equal chunks. A request is matched to
 * one of five chunk sizes, or to a sixth bin whose pages hold one block each, and flag bits in the
 * page header record which chunks are in use. A bin keeps pages with an empty chunk apart from
 * full ones, and malloc_exe() and free_exe() move a page across when it fills or stops being full.
 * The word in front of a block leads UtMemory::free_exe() back to the page and its holder.
 */
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>

#include "memory/MemoryHolder.h"
#include "memory/UtMemory.h"
#include "util/UtDebug.h"

namespace mesh2d {

using namespace memlayout;

const uint32_t MemoryHolderTmp::CHUNK_SIZE[5] = {32, 64, 128, 256, 512};
int MemoryHolderTmp::holderCount = 0;

// ---------------------------------------------------------------- page header

char* MHPageHeaderTmp::getStartAddress(int index) const {
    return const_cast<char*>(reinterpret_cast<const char*>(this)) + kTmpPageHeaderArea + static_cast<size_t>(index) * chunkSize;
}

// The word lies just before the chunk's start, for index 1 and up inside the tail of the previous
// chunk. That tail is free because binOfSize() counts the word as part of the request.
void** MHPageHeaderTmp::getAllocHeaderPtr(int index) const {
    return reinterpret_cast<void**>(getStartAddress(index) - kHeaderWord);
}

// Bits run from the highest down: index 0 is 0x80000000 in word 0, index 33 is 0x40000000 in word
// 1. Taking a chunk also lowers emptyCount; -1 means the page is full.
int MHPageHeaderTmp::getFirstEmptyIndexAndSetFlag(const uint32_t* fullMask) {
    for (int word = 0; word < 3; ++word) {
        // Words beyond the last chunk have a mask and flags of 0, so they are skipped like full
        // ones.
        if (flags[word] == fullMask[word]) continue;
        for (int bit = 0; bit < 32; ++bit) {
            uint32_t m = 0x80000000u >> bit;
            if (!(flags[word] & m)) {
                int index = word * 32 + bit;
                if (index >= chunkCount) return -1;
                flags[word] |= m;
                --emptyCount;
                return index;
            }
        }
    }
    return -1;
}

void MHPageHeaderTmp::clearFlag(int index) { flags[index / 32] &= ~(0x80000000u >> (index % 32)); }

void MHPageHeaderTmp::free_exe(void* ptr) { holder->free_exe(this, ptr); }

// ---------------------------------------------------------------- bins

void MHBin::init(uint16_t no, uint32_t chunk, uint32_t page) {
    binNo = no;
    chunkSize = chunk;
    pageSize = page;
    fullMask[0] = fullMask[1] = fullMask[2] = 0;
    // A chunk size of 0 marks the bin whose pages hold one block of whatever size was asked for.
    if (chunk == 0) {
        chunkCount = 1;
        fullMask[0] = 0x80000000u;
        return;
    }
    int count = static_cast<int>((page - kTmpPageOverhead) / chunk);
    if (count > kTmpMaxChunks) count = kTmpMaxChunks;
    chunkCount = static_cast<uint16_t>(count);
    // The flag pattern of a page whose chunks are all in use.
    if (count <= 32) {
        // Sets the top count bits: 16 chunks give 0xFFFF0000. Zero is handled apart because
        // shifting a 32-bit value by 32 is undefined.
        fullMask[0] = count == 0 ? 0u : ~0u << (32 - count);
    } else if (count <= 64) {
        fullMask[0] = ~0u;
        fullMask[1] = count == 64 ? ~0u : ~0u << (64 - count);
    } else {
        fullMask[0] = fullMask[1] = ~0u;
        fullMask[2] = count == 96 ? ~0u : ~0u << (96 - count);
    }
}

// ---------------------------------------------------------------- holder

uint32_t MemoryHolderTmp::pageSizeOfBin(int bin) {
    if (bin < 0 || bin >= 5) return 0;
    return static_cast<uint32_t>((bin < 3 ? 2048 : 4096) + kTmpPageOverhead);
}

// With an 8-byte header word, 24 bytes need 32 and go to bin 0, 25 need 33 and go to bin 1, and
// 505 need 513 and go to bin 5.
int MemoryHolderTmp::binOfSize(size_t size) {
    for (int b = 0; b < 5; ++b) {
        if (size + kHeaderWord <= CHUNK_SIZE[b]) return b;
    }
    return 5;
}

MemoryHolderTmp::MemoryHolderTmp(LDAllocator::Type allocType, const char* name)
    : allocType(allocType), name(name), holderNo(holderCount++) {
    for (int b = 0; b < 5; ++b) bins[b].init(static_cast<uint16_t>(b), CHUNK_SIZE[b], pageSizeOfBin(b));
    bins[5].init(5, 0, 0);
}

MemoryHolderTmp::~MemoryHolderTmp() { clear(); }

MHPageHeaderTmp* MemoryHolderTmp::createPage(MHBin& bin, uint32_t chunkSize) {
    size_t n = static_cast<size_t>(chunkSize) + kTmpPageOverhead;
    if (n < bin.pageSize) n = bin.pageSize;
    if (n > UINT32_MAX) return nullptr;
    void* raw = UtMemory::allocator_malloc(n, allocType);
    if (!raw) return nullptr;
    uintptr_t rawAddr = reinterpret_cast<uintptr_t>(raw);
    uintptr_t headerAddr = (rawAddr + kTmpPageAlign - 1) / kTmpPageAlign * kTmpPageAlign;
    MHPageHeaderTmp* page = new (reinterpret_cast<void*>(headerAddr)) MHPageHeaderTmp();
    page->holder = this;
    // Kept to find the address to free later. It is at most kTmpPageAlign - 1, which has to fit in
    // 8 bits.
    page->offsetFromRaw = static_cast<uint8_t>(headerAddr - rawAddr);
    page->binNo = static_cast<uint8_t>(bin.binNo);
    page->chunkSize = chunkSize;
    page->pageSize = static_cast<uint32_t>(n);
    page->chunkCount = bin.chunkSize == 0 ? 1 : bin.chunkCount;
    page->emptyCount = page->chunkCount;
    return page;
}

bool MemoryHolderTmp::unlink(MHPageHeaderTmp*& list, MHPageHeaderTmp* page) {
    MHPageHeaderTmp** link = &list;
    while (*link && *link != page) link = &(*link)->nextPage;
    if (!*link) return false;
    *link = page->nextPage;
    page->nextPage = nullptr;
    return true;
}

void* MemoryHolderTmp::malloc_exe(size_t size, int align) {
    (void)align;  // chunks are aligned by the page and chunk sizes
    ++mallocCount;
    const int b = binOfSize(size);
    MHBin& bin = bins[b];
    uint32_t chunkSize = bin.chunkSize;
    if (b == 5) {
        // Chunk and page sizes are held in 32 bits, so the sum with word and overhead must not
        // exceed that range.
        if (size > UINT32_MAX - kTmpPageOverhead - kHeaderWord) {
            UtMemory::reportOutOfMemory(size, name);
            return nullptr;
        }
        chunkSize = static_cast<uint32_t>(size + kHeaderWord);
    }

    MHPageHeaderTmp* page = nullptr;
    int index = -1;
    MHPageHeaderTmp* prev = nullptr;
    for (MHPageHeaderTmp* p = bin.freePages; p; prev = p, p = p->nextPage) {
        if (b == 5 && (p->emptyCount == 0 || p->chunkSize < chunkSize)) continue;
        index = p->getFirstEmptyIndexAndSetFlag(bin.fullMask);
        if (index >= 0) {
            page = p;
            // The last chunk was taken, so the page leaves the list that is searched; prev is
            // needed to close the gap.
            if (page->emptyCount == 0) {
                (prev ? prev->nextPage : bin.freePages) = page->nextPage;
                page->nextPage = bin.filledPages;
                bin.filledPages = page;
            }
            break;
        }
    }

    if (!page) {
        page = createPage(bin, chunkSize);
        if (!page) {
            UtMemory::reportOutOfMemory(size, name);
            return nullptr;
        }
        index = page->getFirstEmptyIndexAndSetFlag(bin.fullMask);
        // A page with a single chunk is full after its first block and goes straight to the filled
        // list.
        MHPageHeaderTmp*& list = page->emptyCount == 0 ? bin.filledPages : bin.freePages;
        page->nextPage = list;
        list = page;
    }

    *page->getAllocHeaderPtr(index) = static_cast<APageHeader*>(page);
    return page->getStartAddress(index);
}

void MemoryHolderTmp::deletePage(MHBin& bin, MHPageHeaderTmp* page) {
    // A bin 5 page goes from full to empty in one free and is still on the filled list here, while
    // pages of the other bins are on the free list.
    if (!unlink(bin.filledPages, page)) unlink(bin.freePages, page);
    // Computed before the destructor ends the life of the field it reads.
    char* raw = reinterpret_cast<char*>(page) - page->offsetFromRaw;
    page->~MHPageHeaderTmp();
    UtMemory::allocator_free(raw, allocType);
}

void MemoryHolderTmp::free_exe(APageHeader* header, void* ptr) {
    MHPageHeaderTmp* page = static_cast<MHPageHeaderTmp*>(header);
    MHBin& bin = bins[page->binNo];
    const ptrdiff_t offset = static_cast<char*>(ptr) - page->getStartAddress(0);
    const int index = static_cast<int>(offset / static_cast<ptrdiff_t>(page->chunkSize ? page->chunkSize : 1));
    // Division rounds toward zero, so an address slightly before the first chunk would give index
    // 0; the offset test rejects it.
    if (offset < 0 || index >= page->chunkCount || !page->isUsed(index)) {
        UtDebug::error("free of a block that is not in use @MemoryHolderTmp#free_exe()");
        return;
    }
    page->clearFlag(index);
    ++page->emptyCount;

    if (page->emptyCount == page->chunkCount) {
        bool release = page->binNo == 5;
        if (!release) {
            int freeElsewhere = 0;
            for (MHPageHeaderTmp* p = bin.freePages; p; p = p->nextPage) {
                if (p != page) freeElsewhere += p->emptyCount;
            }
            // An empty page is kept as a reserve unless the bin's other pages have at least half a
            // page of empty chunks: with 16 chunks per page, 8 elsewhere are enough to release it.
            release = freeElsewhere >= page->chunkCount / 2;
        }
        if (release) {
            deletePage(bin, page);
            return;
        }
    }
    if (page->emptyCount == 1) {
        // The page was full: back to the head of the free-chunk list.
        unlink(bin.filledPages, page);
        page->nextPage = bin.freePages;
        bin.freePages = page;
    }
}

void MemoryHolderTmp::releaseList(MHPageHeaderTmp*& list) {
    while (list) {
        MHPageHeaderTmp* page = list;
        list = page->nextPage;
        char* raw = reinterpret_cast<char*>(page) - page->offsetFromRaw;
        page->~MHPageHeaderTmp();
        UtMemory::allocator_free(raw, allocType);
    }
}

// Frees pages without looking at their flags, so blocks still held by callers become invalid.
void MemoryHolderTmp::clear() {
    for (MHBin& bin : bins) {
        releaseList(bin.filledPages);
        releaseList(bin.freePages);
    }
}

void MemoryHolderTmp::dumpPages() {
    std::string text = "----- pages -----\n";
    char cell[64];
    for (const MHBin& bin : bins) {
        std::snprintf(cell, sizeof cell, "bin[%3d] : ", bin.binNo);
        text += cell;
        auto dumpList = [&](const MHPageHeaderTmp* list) {
            for (const MHPageHeaderTmp* p = list; p; p = p->nextPage) {
                int used = p->chunkCount - p->emptyCount;
                if (bin.chunkSize == 0) {
                    std::snprintf(cell, sizeof cell, "[%2d/%2d %8d] ", used, p->chunkCount, static_cast<int>(p->chunkSize));
                } else if (p->chunkCount > 32) {
                    // A page with the first three of its 64 chunks in use prints as [ 3/64
                    // E0000000 00000000].
                    std::snprintf(cell, sizeof cell, "[%2d/%2d %08X %08X] ", used, p->chunkCount, p->flags[0], p->flags[1]);
                } else {
                    std::snprintf(cell, sizeof cell, "[%2d/%2d %08X] ", used, p->chunkCount, p->flags[0]);
                }
                text += cell;
            }
        };
        dumpList(bin.freePages);
        text += " << FULL >> ";
        dumpList(bin.filledPages);
        text += "\n";
    }
    text += "\n----------------\n";
    UtDebug::print("%s", text.c_str());
}

}  // namespace mesh2d
