// The sampler's kept likelihood terms: every ln Gamma term of the current
// state, kept so that a move re-sums the old partial instead of evaluating
// ln Gamma again, and updated only when a move is accepted.
//
// The terms are owned beside the model state, built by log_likelihood from
// the data and the current parameters, and then kept current by the moves
// that receive them. Whoever changes the counts, theta or the allele
// frequencies by other means builds them anew with log_likelihood.
#pragma once

#include <cstdint>
#include <vector>

#include "input/model_state.h"
#include "sampler/event_pump.h"
#include "sampler/likelihood.h"

namespace tarvek {

// Terms are laid out population by population, so that the theta move reads
// one contiguous block.
struct KeptTerms {
    int64_t alleles_per_pop = 0;         // sum of K_i over the loci
    std::vector<int64_t> allele_offset;  // nb_locus + 1: first slot of locus i within a population
    std::vector<int32_t> total;          // n_ij at [j * nb_locus + i]
    std::vector<ext> ln_fact_total;      // ln n_ij!, same layout
    std::vector<ext> pop_term;           // pop_term(i, j), same layout
    std::vector<int32_t> count;          // x_ijk at [j * alleles_per_pop + allele_offset[i] + k]
    std::vector<ext> ln_fact_count;      // ln x_ijk!, same layout
    std::vector<ext> allele_term;        // allele_term(i, j, k), same layout
    // Terms of a proposal, copied into the arrays above when it is accepted.
    std::vector<ext> new_pop_term;     // nb_locus, of one population
    std::vector<ext> new_allele_term;  // alleles_per_pop of one population, or 2 per population
    // ln Gamma(n + theta) of the population partial being computed, by n;
    // an entry is current when its stamp equals `stamp`.
    std::vector<ext> memo_value;
    std::vector<uint32_t> memo_stamp;
    uint32_t stamp = 0;
};

// Builds every kept term from the data and the current parameters of `s` and
// returns the full log-likelihood, summed locus by locus and, within a locus,
// population by population. Calls pump->process_events() once per (locus,
// population) pair when pump is not null.
ext rebuild_kept_terms(const ModelState& s, KeptTerms& t, EventPump* pump);

// Whether `t` has the shape of the terms of `s` (built for its data).
bool fits(const KeptTerms& t, const ModelState& s);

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
ext add_pair_terms(const ModelState& s, const KeptTerms& t, int32_t i, int32_t j, double theta,
                   ext lg_theta, ext lg_total_theta, ext acc, ext& pop_out, ext* allele_out);

}  // namespace tarvek
