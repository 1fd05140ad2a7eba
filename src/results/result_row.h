// Rows of the main results file (<outdir><prefix>.fst): one per kept iteration.
#pragma once

#include <ostream>
#include <string>

#include "input/model_state.h"
#include "results/result_columns.h"

namespace tarvek {

// The columns of the rows of `state`: its populations, its factors and the
// interaction when requested.
ResultLayout result_layout(const ModelState& state);

// The row of the current state, as write_result_row writes it.
std::string result_row_text(const ModelState& state);

// Appends the row of the current state, in the columns of result_layout, with
// CR LF.
void write_result_row(std::ostream& out, const ModelState& state);

}  // namespace tarvek
