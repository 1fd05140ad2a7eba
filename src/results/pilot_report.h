// The pilot report (<outdir><prefix>_prop.txt): the tuned proposals.
#pragma once

#include <string>

#include "input/model_state.h"

namespace tarvek {

// Creates (or truncates) the file at `path` and writes the four tuned proposal
// settings and the reversible-jump proposal of every factor (and of the
// interaction when requested). Throws CouldNotOpenFile when it cannot be created.
void write_pilot_report(const std::string& path, const ModelState& state);

}  // namespace tarvek
