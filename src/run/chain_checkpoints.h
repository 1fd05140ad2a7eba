// Taking checkpoints during a run: on a clock, and when a stop is asked for;
// and checking, before a run goes on from one, that its results files are
// still those it wrote.
#pragma once

#include "run/run_context.h"

namespace tarvek {

// Sets the checkpoints of `run` up: where they go and, when the settings ask
// for them, their clock. An input that is not a regular file (a pipe) could
// not be read again by a resumed run: the run then takes no checkpoints, and
// says so through the monitor.
void start_checkpoints(RunContext& run);

// Before the run goes on from checkpoint `from` (`name` in messages):
// whether its place fits the run's settings, and whether each results file
// it covers is still there, beginning with the bytes it held then (their
// length and, from format 2 on, their hash). The checkpoint clock takes the
// files' hashes to go on from. Shows the problem and returns false when the
// run cannot go on; nothing is changed either way.
bool check_results_files(RunContext& run, const Checkpoint& from, const std::string& name);

// Called before each iteration, with run.position saying which: true when
// the run must stop now (a stop was asked for, or a file could not be
// written). Writes a checkpoint when one is due, and on a stop that was asked
// for. A checkpoint that cannot be written is reported once as a warning and
// the run goes on; the previous checkpoint stays whole.
bool stop_here(RunContext& run);

// The checkpoint of the run as it is now in `c`, the results files' hashes
// brought up to their lengths. False with `problem` when a results file could
// not be read back.
bool checkpoint_of(RunContext& run, Checkpoint& c, std::string& problem);

}  // namespace tarvek
