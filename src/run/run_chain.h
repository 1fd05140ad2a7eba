// The run driver: one whole run from its settings to its results files.
#pragma once

#include "input/model_state.h"
#include "results/run_outputs.h"
#include "run/checkpoint.h"
#include "run/run_monitor.h"
#include "run/run_outcome.h"
#include "run/run_settings.h"

namespace tarvek {

class TargetBoard;

// Where a chain meets the other chains of its run to decide whether its
// sampling has reached the run's target (settings.target_ess); no board: the
// chain runs its whole sample size.
struct TargetLink {
    TargetBoard* board = nullptr;
    size_t chain = 0;  // the chain's number on the board, from 0
};

// Runs the chain with `settings` (counts, switches and names filled; derived
// values computed), its random generator seeded with settings.seed, writing
// its results to `outputs` and talking to the user through `monitor` only.
// Every message (refused settings, a reading failure, "Could not open file"
// with the path and the reason) has been shown through the monitor when it
// returns; the outcome says how the run ended. `state` is empty afterwards.
// While it runs it holds the lock on the files of `outputs` (run/run_lock.h):
// when another run holds it, it ends at once as busy. A new run removes the
// checkpoint of an earlier run of the same names.
RunResult run_chain(ModelState& state, RunSettings& settings, RunMonitor& monitor,
                    RunOutputs& outputs, TargetLink target = {});

// Goes on with the run that checkpoint `from` (read from `from_path`) was
// taken of, as if it had never stopped: `settings` are the run's own (read
// from the checkpoint, with relative paths made absolute, and any thread
// count). The input must be what it was, and every results file open at the
// checkpoint must begin with the bytes it held then (else the run is refused
// with a message, and nothing is touched); each is cut back to its length
// then and written on. A run that completes removes its checkpoint and the
// one at `from_path`.
RunResult resume_chain(ModelState& state, const Checkpoint& from, const std::string& from_path,
                       RunSettings& settings, RunMonitor& monitor, RunOutputs& outputs,
                       TargetLink target = {});

}  // namespace tarvek
