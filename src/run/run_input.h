// Reading the input files of a run, named as the settings name them.
#pragma once

#include <cstdint>

#include "input/model_state.h"
#include "results/run_outputs.h"
#include "run/run_monitor.h"
#include "run/run_settings.h"

namespace tarvek {

// Empties `state`, copies into it the settings the model holds, opens both
// input files and reads them (read_input), the input check report going to
// `outputs` when settings.check_input. A report written whole is handed to
// monitor.show_report. Returns read_input's result: 1 after a failure that
// has been shown through the monitor. An input file or a report that cannot
// be opened throws CouldNotOpenFile.
int32_t read_run_input(ModelState& state, const RunSettings& settings, RunOutputs& outputs,
                       RunMonitor& monitor);

}  // namespace tarvek
