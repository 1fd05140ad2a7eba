// The run record <outdir><prefix>_run.txt: the program's version, every
// setting of the run, its seed and the command line that repeats it, one
// "key: value" line each (CR LF).
#pragma once

#include <ostream>
#include <string>

#include "run/run_settings.h"

namespace tarvek {

// The version of the program, as `tarvek --version` prints it.
const char* program_version();

// The `tarvek run` command with every setting of `s` and its seed; arguments
// that a shell would split or expand are quoted.
std::string equivalent_command(const RunSettings& s);

void write_run_record(std::ostream& out, const RunSettings& s);

}  // namespace tarvek
