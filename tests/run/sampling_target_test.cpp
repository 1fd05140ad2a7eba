/*
 * Checks the parts that let several chains decide together whether to stop sampling: the rows at
 * which they compare, the values taken from each output row, and the board where they wait for one
 * another. Chains arrive at the board with their watched values, one verdict is computed for those
 * present, and each of them receives it.
 */
#include "run/sampling_target.h"

#include <gtest/gtest.h>

#include <thread>

namespace tarvek {
namespace {

TEST(SamplingTarget, CheckRowsFromTheFirstOnAtLeastFivePercentApart) {
    EXPECT_EQ(next_check_row(0), first_check_row);
    EXPECT_EQ(next_check_row(99), 100);
    // Five percent of 100 is only 5, so the smallest step of 10 applies. From 1001 the step is 50,
    // and 1051 is rounded up to 1060.
    EXPECT_EQ(next_check_row(100), 110);
    EXPECT_EQ(next_check_row(1000), 1050);
    EXPECT_EQ(next_check_row(1001), 1060);  // a multiple of 10
    // Every chain meets at the same rows, wherever it starts from.
    int64_t row = first_check_row;
    for (int i = 0; i < 50; ++i) {
        const int64_t next = next_check_row(row);
        EXPECT_GE(next - row, std::max<int64_t>(10, row / 20));
        EXPECT_EQ(next % 10, 0);
        row = next;
    }
}

TEST(SamplingTarget, WatchedValuesReadFromTheRowText) {
    const ResultLayout layout{2, {2, true}};
    // iteration, sigma2, log_lik, F_1, F_2, model, a0, alpha_1, alpha_2, a_inter
    WatchedRows rows;
    ASSERT_TRUE(append_watched("40  0.25 -512.5 0.1 0.2 5 -2.5 0.75 0 -0.125\r\n", layout, rows));
    ASSERT_TRUE(append_watched("60  +INF -1 0.5 1 1 3 0 0 0\r\n", layout, rows));
    const std::vector<ColumnAt> columns = watched_columns(layout);
    // The rows are stored by column: rows[i] collects one value per appended line, in the order of
    // watched_columns, which begins with a0 and not with the first field of the text.
    ASSERT_EQ(rows.size(), columns.size());
    EXPECT_EQ(column_name(columns[0]), "a0");
    EXPECT_EQ(column_name(columns.back()), "F_2");
    EXPECT_EQ(rows[0], (std::vector<double>{-2.5, 3}));              // a0
    EXPECT_EQ(rows[3], (std::vector<double>{-0.125, 0}));            // a_inter
    EXPECT_EQ(rows[4][1], std::numeric_limits<double>::infinity());  // sigma2
    EXPECT_EQ(rows[6], (std::vector<double>{0.2, 1}));               // F_2
    EXPECT_FALSE(append_watched("40  0.25 -512.5 0.1\r\n", layout, rows));
    EXPECT_FALSE(append_watched("40  x -512.5 0.1 0.2 5 -2.5 0.75 0 -0.125\r\n", layout, rows));
}

TEST(SamplingTarget, ChainsMeetAndTakeOneVerdict) {
    int calls = 0;
    size_t seen = 0;
    TargetBoard board(2, 100,
                      [&](const std::vector<const WatchedRows*>& chains,
                          const std::vector<std::string>&, int64_t target) {
                          ++calls;
                          seen = chains.size();
                          TargetVerdict v;
                          v.reached = (*chains[0])[0].size() >= static_cast<size_t>(target);
                          return v;
                      });
    const WatchedRows a{std::vector<double>(100, 1.0)}, b{std::vector<double>(100, 2.0)};
    TargetVerdict first, second;
    // meet blocks until both chains are there, so the second call needs its own thread. Either may
    // arrive first; `second` and the counters are read only after the join.
    std::thread other([&] { second = board.meet(1, b, {"a0"}, [] { return false; }); });
    first = board.meet(0, a, {"a0"}, [] { return false; });
    other.join();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, 2u);
    EXPECT_TRUE(first.reached);
    EXPECT_TRUE(second.reached);
    // A chain that has left is not waited for; one that must stop leaves.
    board.leave(1);
    const WatchedRows c{std::vector<double>(110, 1.0)};
    EXPECT_TRUE(board.meet(0, c, {"a0"}, [] { return false; }).reached);
    EXPECT_EQ(seen, 1u);
    TargetBoard waiting(2, 100, [](auto&&...) {
        TargetVerdict v;
        v.reached = true;
        return v;
    });
    // Chain 1 never comes, so only the stop callback can end this wait. The result is not reached,
    // although the verdict function would have said so.
    EXPECT_FALSE(waiting.meet(0, a, {"a0"}, [] { return true; }).reached);
}

}  // namespace
}  // namespace tarvek
