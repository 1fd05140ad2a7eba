// Metropolis-Hastings move on the allele frequencies of every locus.
#pragma once

#include "input/model_state.h"
#include "sampler/kept_terms.h"
#include "sampler/mt_generator.h"

namespace tarvek {
// One step for each locus in turn; `kept` holds the terms of the current
// state and stays current. With kept.threads above 1 the partial sums of
// several loci are computed at once; the words drawn, the decisions and
// every value are the same for any number of threads.
template <typename Real>
void update_allele_freq(ModelState& s, KeptTermsOf<Real>& kept, MtGenerator& g);
}  // namespace tarvek
