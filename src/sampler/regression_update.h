// The regression of ln theta on the factors: its means and its two moves.
#pragma once

#include <cstdint>
#include <vector>

#include "input/model_state.h"
#include "sampler/mt_generator.h"

namespace tarvek {
void recompute_mu(ModelState& s, int32_t j);

// ln theta[j] of every population, which the moves below take as given: none
// of them changes theta.
void ln_thetas(const ModelState& s, std::vector<double>& ln_theta);
void update_coefficients(ModelState& s, MtGenerator& g, const std::vector<double>& ln_theta);
void update_sigma2(ModelState& s, MtGenerator& g, const std::vector<double>& ln_theta);
// The same, taking ln theta from the state.
void update_coefficients(ModelState& s, MtGenerator& g);
void update_sigma2(ModelState& s, MtGenerator& g);

// Keeps every mu[j] in old_mu (resized to nb_pop), then recomputes it.
void recompute_all_mu(ModelState& s, std::vector<double>& old_mu);
// r plus, population by population and rounded after each addition, the log
// ratio of the normal densities of ln theta[j] under the new and the old mean.
double add_mean_change(const ModelState& s, const std::vector<double>& ln_theta,
                       const std::vector<double>& old_mu, double r);
}  // namespace tarvek
