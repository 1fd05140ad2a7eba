// Metropolis-Hastings move on the allele frequencies of every locus.
#pragma once

#include "input/model_state.h"
#include "sampler/mt_generator.h"

namespace tarvek {
class RunMonitor;
void update_allele_freq(ModelState& s, MtGenerator& g, RunMonitor& monitor);
}  // namespace tarvek
