// Metropolis-Hastings move on the theta of every population.
#pragma once

#include "input/model_state.h"
#include "sampler/kept_terms.h"
#include "sampler/mt_generator.h"

namespace tarvek {
// One step for each population in turn; `kept` holds the terms of the current
// state and stays current. With kept.threads above 1 the partial sums of
// several populations are computed at once; the words drawn, the decisions
// and every value are the same for any number of threads.
template <typename Real>
void update_theta(ModelState& s, KeptTermsOf<Real>& kept, MtGenerator& g);
}  // namespace tarvek
