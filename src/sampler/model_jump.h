// Reversible-jump move between regression models, and model numbers.
#pragma once

#include <cstdint>

#include "input/model_state.h"
#include "sampler/mt_generator.h"

namespace tarvek {

// Largest number of factors a model number can describe: with 30 factors the
// numbers run to 1 + (2^30 - 1), the most a 32-bit count can hold.
constexpr int32_t max_factors = 30;

// 1 + sum over the factors k of 2^k alpha_included[k]; with the interaction
// in the model, 5 when factors 1 and 2 are in it too and 0 otherwise.
int32_t model_number(const ModelState& s);
void jump_model(ModelState& s, MtGenerator& g);  // needs nb_factors >= 1
}  // namespace tarvek
