// The pilot report (<outdir><prefix>_prop.txt): the tuned proposals.
#pragma once

#include <ostream>

#include "input/model_state.h"

namespace tarvek {

// Writes the four tuned proposal settings and the reversible-jump proposal of
// every factor (and of the interaction when requested), then an empty line.
void write_pilot_report(std::ostream& out, const ModelState& state);

}  // namespace tarvek
