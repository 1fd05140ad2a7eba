#include "sampler/thread_shares.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <atomic>
#include <vector>

namespace tarvek {
namespace {

// Every item is taken exactly once, whether the team has as many threads as
// shares, fewer (a share with no owner) or more, and whatever the chunk.
TEST(ThreadShares, EveryItemIsTakenOnce) {
    for (int32_t count : {0, 1, 5, 100, 1001}) {
        for (int32_t shares : {1, 2, 3, 8}) {
            for (int32_t team : {1, 2, 3}) {
                for (int32_t chunk : {1, 16}) {
                    ThreadShares s = make_shares(count, shares, chunk);
                    std::vector<std::atomic<int>> taken(static_cast<size_t>(count));
#pragma omp parallel num_threads(team)
                    take_shares(s, omp_get_thread_num(),
                                [&](int32_t item) { taken[static_cast<size_t>(item)] += 1; });
                    for (int32_t item = 0; item < count; ++item)
                        ASSERT_EQ(taken[static_cast<size_t>(item)], 1)
                            << "item " << item << " of " << count << ", " << shares
                            << " shares, team " << team << ", chunk " << chunk;
                }
            }
        }
    }
}

// A thread alone takes its own share first, in order, then the others'.
TEST(ThreadShares, OwnShareFirst) {
    ThreadShares s = make_shares(10, 2, 2);
    std::vector<int32_t> order;
    take_shares(s, 1, [&](int32_t item) { order.push_back(item); });
    EXPECT_EQ(order, (std::vector<int32_t>{5, 6, 7, 8, 9, 0, 1, 2, 3, 4}));
}

}  // namespace
}  // namespace tarvek
