// Everything one run works with, handed to the phases of the run driver.
#pragma once

#include <array>

#include "input/model_state.h"
#include "results/run_outputs.h"
#include "run/checkpoint.h"
#include "run/progress.h"
#include "run/run_monitor.h"
#include "run/run_settings.h"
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

struct RunContext {
    ModelState& state;            // the data and the chain
    KeptTerms kept;               // the likelihood terms of the chain's state, exact arithmetic
    FastKeptTerms fast_kept;      // the same in double, when settings.precision is fast
    const RunSettings& settings;  // counts, switches and names of the run
    MtGenerator& generator;       // the program's one random generator
    RunMonitor& monitor;          // the window, or what stands in for it
    RunOutputs& outputs;          // the results files
    Progress progress;            // the gauge and the time left
    ChainPosition position;       // the next iteration the chain runs
    CheckpointClock checkpoints;  // when the next checkpoint is due
};

// Whether the run must end now: a stop was asked for, or a results file could
// not be written.
inline bool must_stop(RunContext& run) {
    return run.monitor.stop_requested() || run.outputs.write_failure().has_value();
}

}  // namespace tarvek
