// The run driver: one whole run from its settings to its results files.
#pragma once

#include "input/model_state.h"
#include "results/run_outputs.h"
#include "run/checkpoint.h"
#include "run/run_monitor.h"
#include "run/run_outcome.h"
#include "run/run_settings.h"
#include "sampler/mt_generator.h"

namespace tarvek {

// Runs the chain with `settings` (counts, switches and names filled; derived
// values computed; the seed the generator was given in settings.seed), writing
// its results to `outputs` and talking to the user through `monitor` only.
// Every message (refused settings, a reading failure, "Could not open file"
// with the path and the reason) has been shown through the monitor when it
// returns; the outcome says how the run ended. `state` is empty afterwards.
RunResult run_chain(ModelState& state, RunSettings& settings, MtGenerator& generator,
                    RunMonitor& monitor, RunOutputs& outputs);

// Goes on with the run that checkpoint `from` was taken of, as if it had
// never stopped: `settings` are the run's own (read from the checkpoint, with
// relative paths made absolute, and any thread count). The input files must
// have the contents they had (else the run is refused with a message, as is
// a results file holding fewer bytes than then). Every results file open at
// the checkpoint is cut back to its length then and written on.
RunResult resume_chain(ModelState& state, const Checkpoint& from, RunSettings& settings,
                       MtGenerator& generator, RunMonitor& monitor, RunOutputs& outputs);

}  // namespace tarvek
