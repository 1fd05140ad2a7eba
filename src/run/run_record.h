// The run record <outdir><prefix>_run.txt: the program's version, every
// setting of the run, its seed and the command line that repeats it, one
// "key: value" line each (CR LF).
#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "run/run_settings.h"

namespace tarvek {

// The version of the program, as `tarvek --version` prints it.
const char* program_version();

// The `tarvek run` command with every setting of `s` (`--chains` when more
// than one) and, unless `with_seed` is false, its seed; arguments that a shell
// would split or expand are quoted.
std::string equivalent_command(const RunSettings& s, bool with_seed = true);

// `text` as one shell word: unchanged when it holds only safe characters,
// else between single quotes.
std::string shell_word(const std::string& text);

// Writes the record of a run of `s`, with the folder its relative names are
// taken in (run-folder): s.run_folder, else the current folder.
void write_run_record(std::ostream& out, const RunSettings& s);

// Reads a run record written by write_run_record into `s`: every setting it
// holds and its run-folder (the version and the command line are not read
// back; an older record without a run-folder leaves it empty). A line that is
// not "key: value" with a known key and a valid value gives false, with
// `problem` naming `name`, the line and what is wrong.
bool read_run_record(std::istream& in, const std::string& name, RunSettings& s,
                     std::string& problem);

}  // namespace tarvek
