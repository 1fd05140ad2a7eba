// Reading the genotype file: the counts of loci and populations and, for each
// population, its allele counts at every locus.
#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "input/allocation_guard.h"
#include "input/model_state.h"

namespace tarvek {

// Reads the genotype stream into `state`: nb_locus, nb_pop, pop_data (each
// population's sample sizes and counts and, when nb_factors >= 1, its factor
// array), allele_freq, count_offset, theta, mu and acc_theta. Writes the key lines to `report` when
// it is not null. `name` names the file in messages. On failure shows its
// message and returns false; the arrays made so far are left for the caller
// to release.
bool read_genotype_file(ModelState& state, std::istream& genotype, const std::string& name,
                        std::ostream* report, MemoryBudget& budget);

}  // namespace tarvek
