// The run driver: one whole run from its settings to its results files.
#pragma once

#include "input/model_state.h"
#include "run/run_monitor.h"
#include "run/run_settings.h"
#include "sampler/mt_generator.h"

namespace tarvek {

// Runs the chain with `settings` (counts, switches and names filled; derived
// values computed) and returns whether the sampling phase was reached.
// Failures of reading are shown with show_message and end the run (false).
// A file that cannot be opened throws CouldNotOpenFile: the caller shows
// "Could not open file" and ends the program with exit status 1.
// Empties `state`, copies into it the settings the model holds, opens both
// input files and reads them (read_input). Returns read_input's result; an input
// file that cannot be opened throws CouldNotOpenFile.
int32_t read_run_input(ModelState& state, const RunSettings& settings);

bool run_chain(ModelState& state, RunSettings& settings, MtGenerator& generator,
               RunMonitor& monitor);

}  // namespace tarvek
