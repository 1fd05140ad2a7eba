// The acceptance-rate file (<outdir><prefix>_AccRte.txt): a header and one row
// every fiftieth of the main phase.
#pragma once

#include <cstdint>
#include <ostream>

#include "input/model_state.h"

namespace tarvek {

void write_rate_header(std::ostream& out, const ModelState& state);

// The rates of iteration i (> 0): every acceptance counter divided by i, the
// allele-frequency counter by nb_locus * i. 3 significant digits, zeros kept.
void write_rate_row(std::ostream& out, const ModelState& state, int32_t i);

}  // namespace tarvek
