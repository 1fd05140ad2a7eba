// Reading the factor file, creating the regression arrays and normalising each
// factor over the populations to mean 0 and variance 1.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "input/allocation_guard.h"
#include "input/model_state.h"

namespace tarvek {

// A key text is a factor key when it has at least 4 characters and ends
// with "]".
bool is_factor_key(const std::string& key);

// Reads the first nb_factors factors of the factor stream into
// pop_data[j].factor[k] (each pop_data[j].factor already has nb_factors
// slots). `key_lines` gets the line of each factor's key, for later messages.
// With nb_factors 0 the stream is not touched. On failure shows its message
// through `messages` and returns false.
bool read_factor_file(ModelState& state, std::istream& factors, const std::string& name,
                      std::vector<int32_t>& key_lines, MessageSink& messages);

// Mean of the n values of x.
double column_mean(const double* x, int32_t n);

// Mean squared deviation of the n values of x from m (divisor n).
double column_variance(const double* x, double m, int32_t n);

// Outcome of normalising one factor.
enum class Normalised { done, no_values, constant, not_finite };

// Normalises the n values of x in place to mean 0 and variance 1. Leaves x
// unchanged and says why when that cannot be done: no values, all values
// equal, or a mean or variance that is not a finite number (or underflows).
Normalised normalise_factor(double* x, int32_t n);

// Creates alpha_included, alpha, acc_alpha (only with nb_factors >= 1),
// mean_alpha and var_alpha. On failure shows the allocation message.
bool create_regression_arrays(ModelState& state, MemoryBudget& budget);

// Normalises every factor over the populations through the scratch column
// fact_norm. A factor that cannot be normalised is reported at its key line
// in the factor file `name`.
bool normalise_factors(ModelState& state, const std::string& name,
                       const std::vector<int32_t>& key_lines, MemoryBudget& budget);

}  // namespace tarvek
