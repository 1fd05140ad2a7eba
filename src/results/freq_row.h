// Rows of the allele-frequency file (<outdir><prefix>.frq).
#pragma once

#include <ostream>

#include "input/model_state.h"

namespace tarvek {

// Appends the iteration and, for every locus, its number of alleles and its
// current frequencies (6 significant digits), CR LF.
void write_freq_row(std::ostream& out, const ModelState& state);

}  // namespace tarvek
