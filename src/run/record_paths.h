// A run record keeps the names of its files as the run was given them, and a
// relative name was taken in the folder the run was started in. These make
// them whole, so that a record read from anywhere names the same files.
#pragma once

#include <string>

#include "run/run_settings.h"

namespace tarvek {

// The folder the run of the record at `record_path` (read into `s`) was
// started in: its run-folder; for an older record without one, the folder
// that its own place implies when its output folder is relative (the record
// is <folder>/<outdir><prefix>_run.txt); empty when neither tells.
std::string record_run_folder(const RunSettings& s, const std::string& record_path);

// Takes every relative input name of `s` and its output folder (empty or
// relative) in the folder record_run_folder gives; absolute names stay as
// they are. Nothing changes when that folder is not known.
void resolve_record_paths(RunSettings& s, const std::string& record_path);

}  // namespace tarvek
