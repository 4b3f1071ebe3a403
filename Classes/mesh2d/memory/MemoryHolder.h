// Memory holders: the fixed holder (a pointer bump through pages, released as a whole)
// and the temporary holder (six bins of equal chunks, each block given back on its own).
//
// Every block that a holder returns is preceded by one pointer-sized word holding the
// address of the page header of the page it lies in, so a block is freed from its
// address alone. Every block is aligned to at least alignof(std::max_align_t).
#pragma once

#include <cstddef>
#include <cstdint>

#include "memory/LDObject.h"

namespace mesh2d {

namespace memlayout {
// The word in front of each block that points at its page header.
constexpr size_t kHeaderWord = sizeof(void*);
// The smallest alignment any block gets.
constexpr size_t kMinAlign = alignof(std::max_align_t);
constexpr size_t roundUp(size_t value, size_t align) { return (value + align - 1) / align * align; }
}  // namespace memlayout

class APageHeader {
public:
    virtual ~APageHeader() {}
    virtual void free_exe(void* ptr) = 0;
};

class AMemoryHolder : public LDObject {
public:
    ~AMemoryHolder() override {}
    virtual void* malloc_exe(size_t size, int align) = 0;
    virtual void free_exe(APageHeader* header, void* ptr) = 0;
    virtual void clear() = 0;
    virtual void healthCheck() {}
};

// ---------------------------------------------------------------- fixed holder

class MemoryHolderFixed;

class MHPageHeaderFixed : public APageHeader {
public:
    void free_exe(void* ptr) override { (void)ptr; }

    MHPageHeaderFixed* nextPage = nullptr;
    char* endAddress = nullptr;
    size_t pageSize = 0;
    char* curPos = nullptr;  // from here the next header word may be placed
    size_t rest = 0;         // bytes from curPos to the end
    int pageNo = 0;

    static int pageAmount;
};

namespace memlayout {
// The header area at the start of each fixed page: the header and room for the first
// block's header word.
constexpr size_t kFixedPageHeaderArea = roundUp(sizeof(MHPageHeaderFixed) + kHeaderWord, 64);
// A page with this little room left goes to the filled list.
constexpr size_t kFixedFilledRest = 31;
}  // namespace memlayout

class MemoryHolderFixed : public AMemoryHolder {
public:
    MemoryHolderFixed(LDAllocator::Type allocType, const char* name, unsigned pageSize = defaultPageSize);
    ~MemoryHolderFixed() override;

    void* malloc_exe(size_t size, int align) override;
    void free_exe(APageHeader* header, void* ptr) override { (void)header; (void)ptr; }
    void clear() override;
    void healthCheck() override;

    void dumpPages();
    void checkPages(MHPageHeaderFixed* page);

    MHPageHeaderFixed* availablePages() const { return availablePageList; }
    MHPageHeaderFixed* filledPages() const { return filledPageList; }
    const char* getName() const { return name; }
    int getHolderNo() const { return holderNo; }
    unsigned getPageSize() const { return pageSize; }
    LDAllocator::Type getAllocType() const { return allocType; }

    static unsigned defaultPageSize;

private:
    static char* blockAddress(const MHPageHeaderFixed* page, size_t align);
    MHPageHeaderFixed* createPage(size_t size, size_t align);
    void insertSorted(MHPageHeaderFixed* page);
    void unlinkAvailable(MHPageHeaderFixed* page);

    MHPageHeaderFixed* availablePageList = nullptr;  // sorted by rest, largest first
    MHPageHeaderFixed* filledPageList = nullptr;
    LDAllocator::Type allocType;
    const char* name;
    int holderNo;
    unsigned pageSize;

    static int holderCount;
};

// ---------------------------------------------------------------- temporary holder

class MemoryHolderTmp;

class MHPageHeaderTmp : public APageHeader {
public:
    void free_exe(void* ptr) override;

    // The block of chunk i and the header word in front of it.
    char* getStartAddress(int index) const;
    void** getAllocHeaderPtr(int index) const;
    // Takes the first free chunk, most significant flag bit first; -1 when full.
    int getFirstEmptyIndexAndSetFlag(const uint32_t* fullMask);
    void clearFlag(int index);
    bool isUsed(int index) const { return (flags[index / 32] >> (31 - index % 32)) & 1u; }

    MemoryHolderTmp* holder = nullptr;
    uint32_t flags[3] = {0, 0, 0};
    uint16_t emptyCount = 0;
    uint16_t chunkCount = 0;
    uint32_t chunkSize = 0;
    uint32_t pageSize = 0;
    MHPageHeaderTmp* nextPage = nullptr;
    uint8_t offsetFromRaw = 0;  // distance from the raw allocation to this header
    uint8_t binNo = 0;
};

namespace memlayout {
// Pages of the temporary holder: the header stands at the first 32-byte boundary of the
// raw allocation, and the chunks begin kTmpPageHeaderArea bytes after it.
constexpr size_t kTmpPageAlign = 32;
constexpr size_t kTmpPageHeaderArea = roundUp(sizeof(MHPageHeaderTmp) + kHeaderWord, kTmpPageAlign);
constexpr size_t kTmpPageOverhead = kTmpPageAlign + kTmpPageHeaderArea;
constexpr int kTmpMaxChunks = 96;  // three flag words
}  // namespace memlayout

class MHBin {
public:
    void init(uint16_t binNo, uint32_t chunkSize, uint32_t pageSize);
    int getChunkCount() const { return chunkCount; }

    uint32_t chunkSize = 0;  // 0: the large-block bin
    uint32_t pageSize = 0;
    uint16_t chunkCount = 0;
    uint16_t binNo = 0;
    uint32_t fullMask[3] = {0, 0, 0};
    MHPageHeaderTmp* filledPages = nullptr;
    MHPageHeaderTmp* freePages = nullptr;  // pages with free chunks
};

class MemoryHolderTmp : public LDUnmanagedObject {
public:
    static constexpr int BIN_COUNT = 6;
    static const uint32_t CHUNK_SIZE[5];
    // The page size of each sized bin: two or four KiB of chunks plus the page overhead.
    static uint32_t pageSizeOfBin(int bin);
    // The bin a request of this many bytes goes to.
    static int binOfSize(size_t size);

    MemoryHolderTmp(LDAllocator::Type allocType, const char* name);
    ~MemoryHolderTmp() override;

    virtual void* malloc_exe(size_t size, int align);
    virtual void free_exe(APageHeader* header, void* ptr);
    virtual void clear();

    void dumpPages();
    const MHBin& bin(int i) const { return bins[i]; }
    // How many blocks were asked for so far; for checking that a path allocates nothing.
    unsigned long getMallocCount() const { return mallocCount; }
    const char* getName() const { return name; }

private:
    MHPageHeaderTmp* createPage(MHBin& bin, uint32_t chunkSize);
    void deletePage(MHBin& bin, MHPageHeaderTmp* page);
    static bool unlink(MHPageHeaderTmp*& list, MHPageHeaderTmp* page);
    void releaseList(MHPageHeaderTmp*& list);

    LDAllocator::Type allocType;
    const char* name;
    int holderNo;
    MHBin bins[BIN_COUNT];
    unsigned long mallocCount = 0;

    static int holderCount;
};

// Makes the temporary holder usable wherever an AMemoryHolder is expected.
class MemoryHolderSocket : public AMemoryHolder {
public:
    explicit MemoryHolderSocket(MemoryHolderTmp* impl) : impl(impl) {}
    ~MemoryHolderSocket() override {}
    void* malloc_exe(size_t size, int align) override { return impl->malloc_exe(size, align); }
    void free_exe(APageHeader* header, void* ptr) override { impl->free_exe(header, ptr); }
    void clear() override { impl->clear(); }

private:
    MemoryHolderTmp* impl;
};

// Records for tracking single allocations; kept as empty shells.
class MemoryInfo : public LDObject {
public:
    void dump() {}
};

class MemoryInfoSet : public LDObject {
public:
    explicit MemoryInfoSet(const char* name) : name(name) {}
    void addMemoryInfo(void* ptr, size_t size) { (void)ptr; (void)size; }
    void removeMemoryInfo(void* ptr) { (void)ptr; }
    void dumpList() {}
    const char* getName() const { return name; }

private:
    const char* name;
};

}  // namespace mesh2d
