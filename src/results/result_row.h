// Rows of the main results file (<outdir><prefix>.fst): one per kept iteration.
#pragma once

#include <ostream>

#include "input/model_state.h"

namespace tarvek {

// Appends the row of the current state (iteration, sigma2, log_lik, F of every
// population, model number, a0, every alpha, a_inter when requested), CR LF,
// and flushes, so a reader of the growing file only ever sees whole rows.
void write_result_row(std::ostream& out, const ModelState& state);

}  // namespace tarvek
