/*
 * Runs a study as a job that can be taken up again, and joins the tables of jobs that shared one
 * study. What is finished is read from the replicates table alone: run_study locks it, reads its
 * rows, works out which planned replicates lack one, and has worker threads run those and append a
 * row each. The workers share the queue position, the table stream, the progress and the outcome
 * under one mutex, which is free while a replicate is analysed. merge_tables reads through the
 * same parser but takes no lock and writes nothing.
 */
#include "power/power_study.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "power/replicate_table.h"
#include "run/run_lock.h"

namespace tarvek {

namespace {

using Key = std::pair<int32_t, int32_t>;

// Binary mode keeps text.size() equal to the file's size in bytes, which open_table relies on when
// it compares and cuts by byte count. An empty file gives empty text and true, since inserting an
// empty buffer sets the fail bit of `all`, not of `in`.
bool read_text(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return !in.bad();
}

// The rows of the table at `path`, which is cut back to its whole rows (or
// created with its head when absent, empty or cut within its head).
bool open_table(const PowerDesign& d, const std::string& path, bool fresh,
                std::vector<ReplicateResult>& rows, std::string& problem) {
    namespace fs = std::filesystem;
    std::string text;
    // Stays 0 for a fresh start or an absent file, which leads to the branch below that truncates
    // the file and writes the head.
    size_t whole = 0;
    rows.clear();
    if (!fresh && fs::exists(path)) {
        if (!read_text(path, text)) {
            problem = "Cannot read " + path;
            return false;
        }
        if (!parse_replicate_table(text, path, d, rows, whole, problem)) {
            problem += " (another --prefix keeps both studies; --force starts this one again)";
            return false;
        }
    }
    std::error_code error;
    if (whole > 0) {
        // With 500 bytes read and 460 in whole rows, the file is cut to 460, so that the next row
        // appended starts on its own line.
        if (whole < text.size()) fs::resize_file(path, whole, error);
    } else {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << replicate_table_head(d);
        if (!out.flush()) error = std::make_error_code(std::errc::io_error);
    }
    if (error) {
        problem = "Cannot write " + path + ": " + error.message();
        return false;
    }
    return true;
}

// Rows are appended as replicates end, so their order varies with the threads; effect goes first,
// then replicate: (0, 9) before (1, 0).
void sort_rows(std::vector<ReplicateResult>& rows) {
    std::sort(rows.begin(), rows.end(), [](const ReplicateResult& a, const ReplicateResult& b) {
        return std::tie(a.effect, a.replicate) < std::tie(b.effect, b.replicate);
    });
}

}  // namespace

// A list in plan.only is returned as it stands, in its own order and with no shard filter.
std::vector<Key> planned_replicates(const PowerDesign& d, const StudyPlan& plan) {
    std::vector<Key> keys;
    if (!plan.only.empty()) return plan.only;
    const int32_t effects = d.calibrate ? 1 : static_cast<int32_t>(d.effects.size());
    for (int32_t e = 0; e < effects; ++e)
        for (int32_t r = 0; r < d.replicates; ++r) {
            // Numbers run on through the effects: with 100 replicates, replicate 5 of effect 1 is
            // number 105, and of 4 shards it falls to shard 1.
            const int64_t number = static_cast<int64_t>(e) * d.replicates + r;
            if (number % plan.shards == plan.shard) keys.emplace_back(e, r);
        }
    return keys;
}

StudyOutcome run_study(const PowerDesign& d, const StudyPlan& plan,
                       const std::function<void(const StudyProgress&)>& progress,
                       const std::function<bool()>& stop) {
    StudyOutcome out;
    // A second process on the same study (a job started twice, a command
    // repeated in another terminal) would run the same replicates and remove
    // their files under the first: it ends at once, naming the first.
    RunLock study_lock;
    std::string warning;
    // The lock has to come before open_table, which may cut or truncate the table while another
    // process appends to it.
    out.message = study_lock.take(plan.table + ".lock", warning);
    if (!out.message.empty()) {
        out.outcome = RunOutcome::busy;
        return out;
    }
    if (!open_table(d, plan.table, plan.fresh, out.rows, out.message)) {
        out.outcome = RunOutcome::could_not_open;
        return out;
    }
    const std::vector<Key> planned = planned_replicates(d, plan);
    std::set<Key> done;
    for (const ReplicateResult& r : out.rows) done.insert({r.effect, r.replicate});
    std::vector<Key> todo;
    // Replicates named in plan.only are run even when the table has their row; the others only
    // when it has none.
    for (const Key& k : planned)
        if (!done.count(k) || !plan.only.empty()) todo.push_back(k);

    StudyProgress shown;
    shown.total = static_cast<int64_t>(planned.size());
    shown.done = shown.total - static_cast<int64_t>(todo.size());
    progress(shown);
    if (todo.empty()) {
        sort_rows(out.rows);
        return out;
    }

    // Eight threads for three replicates give 3 side by side with 2 threads each; four threads for
    // ten give 4 with 1 each. Both counts are at least 1.
    const int32_t side_by_side =
        std::max(1, std::min<int32_t>(plan.threads, static_cast<int32_t>(todo.size())));
    const int32_t threads_each = std::max(1, plan.threads / side_by_side);
    // Opened only after open_table has cut the file to whole rows, and in append mode, so the rows
    // already there stay.
    std::ofstream table(plan.table, std::ios::binary | std::ios::app);
    std::mutex mutex;
    size_t next = 0;
    const auto start = std::chrono::steady_clock::now();
    std::atomic<bool> halt = false;  // a failure stops the others

    const auto worker = [&]() {
        for (;;) {
            Key key;
            {
                std::lock_guard lock(mutex);
                // Checked before an entry is taken, under the mutex that guards `next`. `stop` is
                // also handed to the replicates running without the mutex, so it must bear calls
                // from several threads at once.
                if (next >= todo.size() || stop() || halt) return;
                key = todo[next++];
            }
            // One folder per pair, numbered from 1, keeps replicates running side by side out of
            // each other's files: pair (0, 4) works in replicate_1_5.
            const std::string work =
                (std::filesystem::path(plan.work) / ("replicate_" + std::to_string(key.first + 1) +
                                                     "_" + std::to_string(key.second + 1)))
                    .string();
            // The study's stop, or another replicate's failure, ends this one.
            ReplicateOutcome one =
                run_replicate(d, key.first, key.second, threads_each, work, plan.keep,
                              [&stop, &halt] { return halt.load() || stop(); });
            // Held to the end of this pass, `progress` included, so a slow callback holds up the
            // other workers.
            std::lock_guard lock(mutex);
            if (one.outcome == RunOutcome::stopped) return;
            if (one.outcome != RunOutcome::completed) {
                // The first failure is the one reported; replicates ended by `halt` come back as
                // stopped and leave above without touching it.
                if (out.outcome == RunOutcome::completed) {
                    out.outcome = one.outcome;
                    out.message = one.message;
                }
                halt = true;
                return;
            }
            // Written and flushed before the result is moved into out.rows, so a replicate counts
            // as done only once its row has gone out to the file.
            table << replicate_row(d, one.result);
            table.flush();
            if (!table) {
                out.outcome = RunOutcome::write_failed;
                out.message = "Cannot write " + plan.table;
                halt = true;
                return;
            }
            out.rows.push_back(std::move(one.result));
            ++out.done_now;
            ++shown.done;
            shown.done_now = out.done_now;
            shown.seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // The pace is wall time per replicate, so it already reflects those side by side: 10
            // done in 200 s with 30 left gives 600 s.
            shown.seconds_left = shown.seconds / static_cast<double>(shown.done_now) *
                                 static_cast<double>(shown.total - shown.done);
            progress(shown);
        }
    };
    std::vector<std::thread> pool;
    // The calling thread is a worker too, hence the count from 1. The workers hold references to
    // the locals here, so all are joined before the function goes on.
    for (int32_t k = 1; k < side_by_side; ++k) pool.emplace_back(worker);
    worker();
    for (std::thread& t : pool) t.join();
    // A worker that leaves on a stop sets no outcome; the shortfall in finished replicates is what
    // shows it.
    if (out.outcome == RunOutcome::completed && out.done_now < static_cast<int64_t>(todo.size()))
        out.outcome = RunOutcome::stopped;
    if (out.outcome == RunOutcome::completed && !plan.keep) {
        std::error_code ignored;
        std::filesystem::remove(plan.work, ignored);  // only when empty
    }
    sort_rows(out.rows);
    return out;
}

StudyOutcome merge_tables(const PowerDesign& d, const std::vector<std::string>& paths) {
    StudyOutcome out;
    std::set<Key> seen;
    for (const std::string& path : paths) {
        std::string text;
        if (!read_text(path, text)) {
            out.outcome = RunOutcome::could_not_open;
            out.message = "Cannot read " + path;
            return out;
        }
        std::vector<ReplicateResult> rows;
        size_t whole = 0;
        if (!parse_replicate_table(text, path, d, rows, whole, out.message)) {
            out.outcome = RunOutcome::bad_input;
            return out;
        }
        // Tables are taken in the order of `paths`, and insert reports false for a pair already
        // seen, so the earliest copy stays.
        for (ReplicateResult& r : rows)
            if (seen.insert({r.effect, r.replicate}).second) out.rows.push_back(std::move(r));
    }
    sort_rows(out.rows);
    return out;
}

}  // namespace tarvek
