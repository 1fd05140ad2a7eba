// The regression of ln theta on the factors: its means and its two moves.
#pragma once

#include <cstdint>

#include "input/model_state.h"
#include "sampler/mt_generator.h"

namespace tarvek {
void recompute_mu(ModelState& s, int32_t j);
void update_coefficients(ModelState& s, MtGenerator& g);
void update_sigma2(ModelState& s, MtGenerator& g);
}  // namespace tarvek
