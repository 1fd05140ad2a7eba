// The rule that ends a run's sampling at its target ESS (--target-ess), with
// the statistics of the summary: the bulk effective sample size of every
// watched column and, with several chains, the rank-normalised split R-hat.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "run/sampling_target.h"

namespace tarvek {

// Reached when every watched column has a bulk ESS of at least `target` and,
// with several chains, an R-hat of at most rhat_limit. A column whose values
// are all equal (a coefficient whose term was never in the model) is left
// out: it says nothing of mixing. The verdict names the column of the lowest
// ESS (or, when every ESS is met, of the highest R-hat), and guesses the rows
// the target needs from the lowest ESS, which grows about as the rows.
TargetVerdict ess_target_verdict(const std::vector<const WatchedRows*>& chains,
                                 const std::vector<std::string>& names, int64_t target);

}  // namespace tarvek
