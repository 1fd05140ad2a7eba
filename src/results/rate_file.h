// The acceptance-rate file (<outdir><prefix>_AccRte.txt): a header and one row
// every fiftieth of the main phase.
#pragma once

#include <cstdint>
#include <ostream>

#include "input/model_state.h"

namespace tarvek {

void write_rate_header(std::ostream& out, const ModelState& state);

// The rates at iteration i (> 0) of the main phase, after its iterations 0 to
// i: every acceptance counter divided by the i + 1 tries of its move, the
// allele-frequency counter by nb_locus * (i + 1). 3 significant digits, zeros
// kept.
void write_rate_row(std::ostream& out, const ModelState& state, int32_t i);

}  // namespace tarvek
