// The first values of every chain parameter, drawn once per run.
#pragma once

#include "input/model_state.h"
#include "sampler/mt_generator.h"

namespace tarvek {
class RunMonitor;
void draw_starting_values(ModelState& s, MtGenerator& g, RunMonitor& monitor);
}  // namespace tarvek
