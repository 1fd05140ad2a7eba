// Ending the sampling once its answer is good enough (--target-ess): each
// chain keeps the watched columns of the rows it wrote (a0, every
// coefficient, sigma2 and every F), read back from the rows' own text, so
// that a chain taken up again, which reads them from its file, holds the very
// same numbers. At check rows the chains of a run meet, and a rule the caller
// gives decides from all of them whether sampling may end. The decision rests
// on the rows alone: a run ended this way has written a prefix of the full
// run's files, whatever its threads, and a resumed run ends where it would
// have.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "results/result_columns.h"

namespace tarvek {

// One chain's watched values, [column][row].
using WatchedRows = std::vector<std::vector<double>>;

// What the rule says at a check row.
struct TargetVerdict {
    bool reached = false;
    std::string worst;     // the column furthest from the target
    double worst_ess = 0;  // the lowest bulk effective sample size
    double worst_rhat = std::numeric_limits<double>::quiet_NaN();  // the highest R-hat
    int64_t rows_wanted = 0;  // rows the target seems to need; 0 when unknown
};

// Decides from every chain's watched rows (the same number each) whether the
// target `target` (a bulk ESS) is met.
using TargetRule =
    std::function<TargetVerdict(const std::vector<const WatchedRows*>& chains,
                                const std::vector<std::string>& names, int64_t target)>;

// The fewest rows a chain writes before the rule is asked.
inline constexpr int64_t first_check_row = 100;

// The check row after `rows` rows: first_check_row, then each next at least
// 5% further, a multiple of 10.
int64_t next_check_row(int64_t rows);

// The watched columns of `layout`: a0, the coefficients, sigma2, F_1 ...
std::vector<ColumnAt> watched_columns(const ResultLayout& layout);

// Appends the watched values of `row` (a line of the main results file in
// `layout`) to `rows`. False when the line does not hold them.
bool append_watched(const std::string& row, const ResultLayout& layout, WatchedRows& rows);

// Where the chains of one run meet at their check rows.
class TargetBoard {
  public:
    TargetBoard(size_t chains, int64_t target, TargetRule rule);

    // Chain k has written rows.front().size() rows, a check row: waits until
    // every chain still in the run has written as many, then gives the
    // verdict of that row, the same for every chain. `names` are the watched
    // columns' names. While waiting, a chain for which `stopping` becomes
    // true leaves (verdict not reached).
    TargetVerdict meet(size_t k, const WatchedRows& rows, const std::vector<std::string>& names,
                       const std::function<bool()>& stopping);

    // Chain k ends: the others no longer wait for it.
    void leave(size_t k);

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int64_t target_;
    TargetRule rule_;
    std::vector<const WatchedRows*> posted_;  // each chain's rows at the row it waits at
    std::vector<int64_t> at_row_;             // the row each chain waits at; -1: none
    std::vector<bool> gone_;
    std::map<int64_t, TargetVerdict> verdicts_;  // by check row
};

}  // namespace tarvek
