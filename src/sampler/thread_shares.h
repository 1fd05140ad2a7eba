#pragma once

// Items spread over the threads of a parallel region so that each thread
// meets the same items from one region to the next, while none waits for a
// slower one.
//
// The items are cut into one contiguous share per thread. A thread takes
// chunks of its own share first and then, once that is done, chunks of the
// shares still unfinished. Which thread evaluates an item never changes a
// result; keeping it the same keeps the item's data in that thread's cache.
// With a dynamic schedule instead, data written by one core in one move would
// be read by the other in the next, at the cost of a transfer between caches.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

namespace tarvek {

struct alignas(64) ShareCursor {
    std::atomic<int32_t> next{0};  // the first item of the share not yet taken
};

struct ThreadShares {
    int32_t count = 0;                // items, numbered 0 to count - 1
    int32_t chunk = 1;                // items taken at a time
    std::vector<ShareCursor> shares;  // one per thread
};

// The first item of share r of `s`.
inline int32_t share_start(const ThreadShares& s, size_t r) {
    return static_cast<int32_t>(int64_t{s.count} * static_cast<int64_t>(r) /
                                static_cast<int64_t>(s.shares.size()));
}

// Shares of `count` items for `threads` threads, taken `chunk` at a time.
// Made before the parallel region that takes them.
inline ThreadShares make_shares(int32_t count, int32_t threads, int32_t chunk) {
    ThreadShares s;
    s.count = count;
    s.chunk = std::max(1, chunk);
    s.shares = std::vector<ShareCursor>(static_cast<size_t>(std::max(1, threads)));
    for (size_t r = 0; r < s.shares.size(); ++r)
        s.shares[r].next.store(share_start(s, r), std::memory_order_relaxed);
    return s;
}

// On thread `me` of a parallel region: calls work(item) for items of `s`,
// its own share first. Together the threads call it once for every item,
// whatever their number.
template <typename Work>
void take_shares(ThreadShares& s, int me, Work&& work) {
    const size_t n = s.shares.size();
    for (size_t k = 0; k < n; ++k) {
        const size_t r = (static_cast<size_t>(me) + k) % n;
        const int32_t end = share_start(s, r + 1);
        for (;;) {
            const int32_t first = s.shares[r].next.fetch_add(s.chunk, std::memory_order_relaxed);
            if (first >= end) break;
            for (int32_t item = first; item < std::min(end, first + s.chunk); ++item) work(item);
        }
    }
}

}  // namespace tarvek
