// Reading the input files of a run, named as the settings name them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
//
// When `digest` is not null it gets a hash of the input as the run read it:
// the genotype text and (with factors) the factor text, each to its end,
// whether read from the files or converted from a VCF, GENEPOP or STRUCTURE file. Each
// file is still read only once. What the readers leave unread is hashed
// after a successful reading; a stop asked for meanwhile ends it as it ends
// the reading (result 1, after its message).
int32_t read_run_input(ModelState& state, const RunSettings& settings, RunOutputs& outputs,
                       RunMonitor& monitor, uint64_t* digest = nullptr);

// The files a run reads, as the settings name them: the genotype file and
// (with factors) the factor file, or the VCF, GENEPOP or STRUCTURE file with the
// population map and environment table given.
std::vector<std::string> input_files(const RunSettings& settings);

}  // namespace tarvek
