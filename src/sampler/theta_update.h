// Metropolis-Hastings move on the theta of every population.
#pragma once

#include "input/model_state.h"
#include "sampler/mt_generator.h"

namespace tarvek {
class RunMonitor;
void update_theta(ModelState& s, MtGenerator& g, RunMonitor& monitor);
}  // namespace tarvek
