// Everything one run works with, handed to the phases of the run driver.
#pragma once

#include <variant>

#include <array>

#include "input/model_state.h"
#include "results/run_outputs.h"
#include "run/checkpoint.h"
#include "run/progress.h"
#include "run/run_monitor.h"
#include "run/run_settings.h"
#include "run/sampling_target.h"
#include "sampler/kept_terms.h"
#include "sampler/mt_generator.h"

namespace tarvek {

// The checkpoints of a run.
struct CheckpointClock {
    int64_t interval_ms = 0;  // 0: no checkpoints
    int64_t next_ms = 0;      // monitor clock of the next one
    uint64_t input_hash = 0;  // of the run's input as read (read_run_input's digest)
    std::string path;         // where they go
    std::string written;      // the last one written on a stop
    bool warned = false;      // a failed checkpoint has been reported
    // Bytes of each results file (in the order of every_result_file) that
    // `content` covers, from the start: each checkpoint hashes only what was
    // written since the one before.
    std::array<int64_t, every_result_file.size()> hashed{};
    std::array<uint64_t, every_result_file.size()> content{};  // FNV-1a of those bytes
};

// The likelihood terms of the chain's state in the run's arithmetic, chosen
// once when the run starts: the moves take them as they are, and what differs
// between the arithmetics is said by Arithmetic<Real> (sampler/arithmetic.h).
using AnyKeptTerms = std::variant<KeptTerms, FastKeptTerms>;

// The kept terms of a run in `precision`, for `threads` threads.
inline AnyKeptTerms kept_terms_for(Precision precision, int32_t threads) {
    AnyKeptTerms kept;
    if (precision == Precision::fast) kept.emplace<FastKeptTerms>();
    std::visit([threads](auto& k) { k.threads = threads; }, kept);
    return kept;
}

// A chain's part in ending the sampling at a target (--target-ess).
struct ChainTarget {
    TargetBoard* board = nullptr;  // where the run's chains meet; none: no target
    size_t chain = 0;              // this chain's number on the board, from 0
    WatchedRows rows;              // the watched columns of the rows written
    int64_t next_check = first_check_row;
    bool due = false;       // a check row was written in this iteration
    TargetVerdict verdict;  // the last check's
};

struct RunContext {
    ModelState& state;            // the data and the chain
    AnyKeptTerms kept;            // the likelihood terms of the chain's state
    const RunSettings& settings;  // counts, switches and names of the run
    MtGenerator& generator;       // the program's one random generator
    RunMonitor& monitor;          // the window, or what stands in for it
    RunOutputs& outputs;          // the results files
    Progress progress;            // the gauge and the time left
    ChainPosition position;       // the next iteration the chain runs
    CheckpointClock checkpoints;  // when the next checkpoint is due
    ChainTarget target = {};      // the target the sampling may end at
};

// Whether the run must end now: a stop was asked for, or a results file could
// not be written.
inline bool must_stop(RunContext& run) {
    return run.monitor.stop_requested() || run.outputs.write_failure().has_value();
}

}  // namespace tarvek
