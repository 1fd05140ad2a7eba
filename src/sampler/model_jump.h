// Reversible-jump move between regression models, and model numbers.
#pragma once

#include <cstdint>

#include "input/model_state.h"
#include "sampler/mt_generator.h"

namespace tarvek {
int32_t model_number(const ModelState& s);
void jump_model(ModelState& s, MtGenerator& g);  // needs nb_factors >= 1
}  // namespace tarvek
