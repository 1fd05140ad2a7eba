// Metropolis-Hastings move on the allele frequencies of every locus.
#pragma once

#include "input/model_state.h"
#include "sampler/event_pump.h"
#include "sampler/kept_terms.h"
#include "sampler/mt_generator.h"

namespace tarvek {
// One step for each locus in turn; `kept` holds the terms of the current
// state and stays current.
void update_allele_freq(ModelState& s, KeptTerms& kept, MtGenerator& g, EventPump& pump);
}  // namespace tarvek
