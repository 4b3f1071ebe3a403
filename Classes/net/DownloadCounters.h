// The progress that the resource download scene shares with its two worker threads, the
// only data the game shares between threads.
//
// Every counter is atomic: each read and write is one atomic operation and each increase
// one atomic read-modify-write, so the scene's one-second ticks may read while a worker
// writes. The block is held through a shared pointer by the scene and by the running
// worker alike: a worker still writing after the scene has left (the scene has no cancel)
// writes into a block that is still alive, and the last holder frees it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

struct DownloadCounters {
    /// checkState: the check worker is comparing the local files with the list.
    static constexpr int32_t kChecking = 0;
    /// checkState: the check worker has finished.
    static constexpr int32_t kChecked = 1;
    /// checkState: the scene has seen kChecked and started the fetch.
    static constexpr int32_t kFetchStarted = 2;

    /// Sum of the list sizes of the rows fetched so far; set equal to totalBytes when the
    /// fetch worker ends.
    std::atomic<int32_t> downloadedBytes{0};
    /// Sum of the list sizes of the rows whose local file differs from the list.
    std::atomic<int32_t> totalBytes{0};
    /// kChecking, kChecked or kFetchStarted.
    std::atomic<int32_t> checkState{kChecking};
};

using DownloadCountersPtr = std::shared_ptr<DownloadCounters>;
