// The sampler's kept likelihood terms: building them from the data and the
// current parameters, and evaluating the terms of a proposal.
#pragma once

#include <cstdint>

#include "input/model_state.h"
#include "sampler/likelihood.h"

namespace tarvek {

class RunMonitor;

// Rebuilds every kept term from the data and the current parameters and
// returns the full log-likelihood, summed locus by locus and, within a locus,
// population by population. Calls monitor->process_events() once per (locus,
// population) pair when monitor is not null.
ext rebuild_kept_terms(ModelState& s, RunMonitor* monitor);

// The kept terms of the current state, rebuilt first when not valid.
KeptTerms& current_terms(ModelState& s);

// Index of (locus i, population j) in the per-pair arrays.
inline int64_t pair_index(const ModelState& s, int32_t i, int32_t j) {
    return int64_t{j} * s.nb_locus + i;
}

// Index of allele 0 of (locus i, population j) in the per-allele arrays.
inline int64_t allele_slot(const KeptTerms& t, int32_t i, int32_t j) {
    return j * t.alleles_per_pop + t.allele_offset[i];
}

// allele_term for a count x with ln x! given. A count of 0 gives
// (ln Gamma(theta p) - 0) - ln Gamma(theta p), exactly 0, so both ln Gamma are
// skipped.
inline ext allele_term_of(int32_t x, ext ln_fact_x, double theta, double p) {
    if (x == 0) return 0;
    const ext theta_p = static_cast<ext>(theta) * p;
    return (ln_gamma(x + theta_p) - ln_fact_x) - ln_gamma(theta_p);
}

// Adds to acc, in order, pop_term(i, j) and allele_term(i, j, k) for every
// allele of (locus i, population j) with population j's theta set to `theta`,
// and stores each term in pop_out and allele_out[k]. lg_theta is
// ln Gamma(theta) and lg_total_theta is ln Gamma(n_ij + theta).
ext add_pair_terms(const ModelState& s, int32_t i, int32_t j, double theta, ext lg_theta,
                   ext lg_total_theta, ext acc, ext& pop_out, ext* allele_out);

}  // namespace tarvek
