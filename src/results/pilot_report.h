// The pilot report (<outdir><prefix>_prop.txt): the tuned proposals.
#pragma once

#include <ostream>
#include <vector>

#include "input/model_state.h"

namespace tarvek {

// The words that end the line of a reversible-jump proposal the pilot runs
// did not estimate (its coefficient never moved), which holds the settings'
// mean and variance instead.
inline constexpr const char* not_estimated_mark =
    " (not estimated: the settings' mean and variance)";

// Writes the four tuned proposal settings and the reversible-jump proposal of
// every factor (and of the interaction when requested), then an empty line.
// `from_settings[k]` is true when the proposal of factor k + 1 (k below
// nb_factors) or of the interaction (k = nb_factors) is the settings' and not
// an estimate: its line ends with not_estimated_mark. Missing entries are
// false; with none, every line has the layout of an estimate.
void write_pilot_report(std::ostream& out, const ModelState& state,
                        const std::vector<bool>& from_settings = {});

}  // namespace tarvek
