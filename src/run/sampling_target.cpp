/*
 * Spaces out the rows at which sampling is judged and brings the chains of a run together there.
 * The numbers that append_watched collects from the result lines are what a chain hands to meet.
 * Whichever chain first finds all the others present runs the rule under the mutex and stores the
 * verdict by row number, where the waiting chains find it. A chain that ends has to call leave, or
 * the others keep waiting for it.
 */
#include "run/sampling_target.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace tarvek {

int64_t next_check_row(int64_t rows) {
    if (rows < first_check_row) return first_check_row;
    // The step is a twentieth of the rows but at least 10, then rounded up to a multiple of 10:
    // 100 gives 110, and 330 gives 346, hence 350.
    const int64_t further = rows + std::max<int64_t>(10, rows / 20);
    return (further + 9) / 10 * 10;
}

std::vector<ColumnAt> watched_columns(const ResultLayout& layout) {
    std::vector<ColumnAt> columns{{Column::a0, 0}};
    for (int32_t k = 0; k < layout.factors.nb_factors; ++k) columns.push_back({Column::alpha, k});
    if (layout.factors.interaction) columns.push_back({Column::a_inter, 0});
    columns.push_back({Column::sigma2, 0});
    for (int32_t j = 0; j < layout.nb_pop; ++j) columns.push_back({Column::F, j});
    return columns;
}

bool append_watched(const std::string& row, const ResultLayout& layout, WatchedRows& rows) {
    const std::vector<ColumnAt> columns = watched_columns(layout);
    if (rows.size() != columns.size()) rows.resize(columns.size());
    // The fields of the line, in order.
    std::vector<double> fields;
    fields.reserve(static_cast<size_t>(column_count(layout)));
    const char* p = row.c_str();
    for (;;) {
        while (*p == ' ') ++p;
        if (*p == '\0' || *p == '\r' || *p == '\n') break;
        char* end = nullptr;
        fields.push_back(std::strtod(p, &end));
        if (end == p) return false;
        p = end;
    }
    // The whole line is checked before anything is appended, so a refused line leaves the columns
    // equally long.
    if (fields.size() != static_cast<size_t>(column_count(layout))) return false;
    for (size_t c = 0; c < columns.size(); ++c)
        rows[c].push_back(fields[static_cast<size_t>(field_of(layout, columns[c]))]);
    return true;
}

TargetBoard::TargetBoard(size_t chains, int64_t target, TargetRule rule)
    : target_(target),
      rule_(std::move(rule)),
      posted_(chains, nullptr),
      at_row_(chains, -1),
      gone_(chains, false) {}

TargetVerdict TargetBoard::meet(size_t k, const WatchedRows& rows,
                                const std::vector<std::string>& names,
                                const std::function<bool()>& stopping) {
    const int64_t row = rows.empty() ? 0 : static_cast<int64_t>(rows.front().size());
    std::unique_lock lock(mutex_);
    posted_[k] = &rows;
    at_row_[k] = row;
    for (;;) {
        // The stored verdict is looked up first because the chain that computed it may already
        // have left this row, and its at_row_ of -1 would otherwise keep the rest waiting.
        if (const auto found = verdicts_.find(row); found != verdicts_.end()) {
            at_row_[k] = -1;
            return found->second;
        }
        bool all = true;
        std::vector<const WatchedRows*> chains;
        for (size_t c = 0; c < at_row_.size(); ++c) {
            // A chain that is gone neither holds the others up nor has its rows judged.
            if (gone_[c]) continue;
            if (at_row_[c] != row) all = false;
            chains.push_back(posted_[c]);
        }
        if (all) {
            verdicts_[row] = rule_(chains, names, target_);
            changed_.notify_all();
            continue;
        }
        // This is called with the mutex held, so `stopping` must not call back into the board.
        if (stopping()) {
            gone_[k] = true;
            at_row_[k] = -1;
            changed_.notify_all();
            return {};
        }
        // A stop request does not signal changed_, so the wait ends every 50 ms to ask again.
        changed_.wait_for(lock, std::chrono::milliseconds(50));
    }
}

void TargetBoard::leave(size_t k) {
    std::lock_guard lock(mutex_);
    gone_[k] = true;
    at_row_[k] = -1;
    changed_.notify_all();
}

}  // namespace tarvek
