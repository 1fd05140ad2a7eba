// Taking checkpoints during a run: on a clock, and when a stop is asked for.
#pragma once

#include "run/run_context.h"

namespace tarvek {

// Starts the checkpoint clock of `run` (nothing when the settings ask for no
// checkpoints): computes the hash of the input files. False, after telling
// the user, when an input file cannot be read again.
bool start_checkpoints(RunContext& run);

// Called before each iteration, with run.position saying which: true when
// the run must stop now (a stop was asked for, or a file could not be
// written). Writes a checkpoint when one is due, and on a stop that was asked
// for. A checkpoint that cannot be written is reported once as a warning and
// the run goes on; the previous checkpoint stays whole.
bool stop_here(RunContext& run);

// The checkpoint of the run as it is now.
Checkpoint checkpoint_of(RunContext& run);

}  // namespace tarvek
