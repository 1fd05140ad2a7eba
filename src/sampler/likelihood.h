// ln Gamma, ln n! and the Dirichlet-multinomial log-likelihood of the counts.
#pragma once

#include <cstdint>

#include "input/model_state.h"

namespace tarvek {

template <typename Real>
struct KeptTermsOf;

ext ln_gamma(ext x);          // Lanczos approximation, x > 0
ext ln_factorial(int32_t n);  // cached for n <= 100; 0 for n <= 1

// Terms of locus i and population j (both from 0).
ext pop_term(const ModelState& s, int32_t i, int32_t j);
ext allele_term(const ModelState& s, int32_t i, int32_t j, int32_t k);

// The full log-likelihood of all counts, in the arithmetic of `kept`. Builds
// `kept` anew for the current state.
template <typename Real>
Real log_likelihood(const ModelState& s, KeptTermsOf<Real>& kept);

#ifdef TARVEK_COUNT_LN_GAMMA
// Number of ln_gamma calls so far on the calling thread; exists only in the
// benchmark build. One count per thread: a count shared by the threads would
// be a data race, and its cache line, passed to and fro between them, would
// slow every call.
extern thread_local uint64_t ln_gamma_calls;
#endif

}  // namespace tarvek
