// What a model number means: which factors (and whether the interaction of
// factors 1 and 2) it holds, and how to name it for a reader. Terms are
// numbered from 0: term k < nb_factors is factor k + 1, term nb_factors the
// interaction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "summary/results_reader.h"

namespace tarvek {

// Whether model number `model` holds term `term`. Model 1 holds nothing; model
// 1 + sum 2^k f_k holds the factors k with f_k = 1; with the interaction
// column, model 5 holds factors 1 and 2 and their interaction.
bool term_in_model(int32_t model, int32_t term, FactorColumns columns);

// The name of factor k (from 0): its name in `names`, or "factor k+1" when
// there is none.
std::string factor_label(const std::vector<std::string>& names, int32_t k);

// The name of a term: its factor's name, or "interaction".
std::string term_label(const std::vector<std::string>& names, int32_t term, FactorColumns columns);

// The terms of a model joined with " + ", or "no factors" for model 1.
std::string model_label(int32_t model, FactorColumns columns,
                        const std::vector<std::string>& names);

// The column name of a term's coefficient: "alpha_1", ..., "a_inter".
std::string coefficient_name(int32_t term, FactorColumns columns);

}  // namespace tarvek
