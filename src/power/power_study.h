// Running a study: every replicate not yet in its table, several side by
// side, each row appended to the table as its replicate ends.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "power/power_design.h"
#include "power/replicate.h"
#include "run/run_outcome.h"

namespace tarvek {

struct StudyPlan {
    std::string table;    // the replicates table, appended to (created with its head)
    std::string work;     // folder of the replicates' own files while they run
    int32_t threads = 1;  // shared out: replicates side by side first, then threads in each
    int32_t shard = 0;    // this job takes the replicates whose number % shards == shard
    int32_t shards = 1;
    // Only these (effect, replicate) pairs, from 0; empty: every one.
    std::vector<std::pair<int32_t, int32_t>> only;
    bool keep = false;   // keep each replicate's data set and results
    bool fresh = false;  // start the table again, dropping the rows it holds
};

struct StudyProgress {
    int64_t done = 0;          // replicates finished, this run and before
    int64_t total = 0;         // replicates of the study (of this shard)
    int64_t done_now = 0;      // finished by this run
    double seconds = 0;        // since this run began
    double seconds_left = -1;  // expected, from this run's pace; -1 before any is done
};

struct StudyOutcome {
    RunOutcome outcome = RunOutcome::completed;
    std::string message;                // what failed, naming the file or the replicate
    std::vector<ReplicateResult> rows;  // every finished replicate of the study, in table order
    int64_t done_now = 0;
};

// The replicates of the study `plan` asks for, in the order they are run:
// effect by effect, replicate by replicate.
std::vector<std::pair<int32_t, int32_t>> planned_replicates(const PowerDesign& d,
                                                            const StudyPlan& plan);

// Runs every planned replicate not in the table yet, holding the lock on
// <table>.lock meanwhile (another process holding it ends the study at once
// as busy, with the message that names it). `progress` is called
// (from the replicates' threads, one call at a time) once at the start and
// after each replicate. `stop` ends the study at the replicates' next check:
// the rows written stay, and the same study goes on with the others.
StudyOutcome run_study(const PowerDesign& d, const StudyPlan& plan,
                       const std::function<void(const StudyProgress&)>& progress,
                       const std::function<bool()>& stop);

// The rows of the tables at `paths` (written for `d`), one row per replicate
// (the first of copies found in several tables), in order.
StudyOutcome merge_tables(const PowerDesign& d, const std::vector<std::string>& paths);

}  // namespace tarvek
