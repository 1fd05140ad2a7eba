// The two arithmetics of the likelihood. The exact one holds ln Gamma, ln n!,
// the terms and their sums in extended precision (`ext`), evaluated as the
// literal formulas; the fast one holds them in double and evaluates the
// differences of ln Gamma the terms need directly, every term by the vector
// kernel of sampler/ln_rising_batch.h, which is faster and no less accurate.
// Both draw the same random words in the same order; only the rounding
// differs.
//
// A population's term at a locus is (theta_part + ln n!) - total_part and an
// allele's term (rising_top - ln x!) - rising_base, where the parts are:
//   exact: theta_part = ln Gamma(theta), total_part = ln Gamma(n + theta),
//          rising_top = ln Gamma(x + theta p), rising_base = ln Gamma(theta p);
//   fast:  theta_part = 0, total_part = ln Gamma(n + theta) - ln Gamma(theta),
//          rising_top = ln Gamma(x + theta p) - ln Gamma(theta p), rising_base = 0.
#pragma once

#include <cstdint>

#include "sampler/likelihood.h"
#include "sampler/ln_gamma_double.h"
#include "sampler/ln_rising_batch.h"

namespace tarvek {

enum class Precision {
    extended,  // the exact arithmetic, the default
    fast,      // double precision: the same model, much faster
};

// What differs between the two arithmetics, besides their functions:
//   batched            the allele terms are evaluated in batches by the vector
//                      kernel (sampler/ln_rising_batch.h), in the order of their
//                      counts, and summed in four running sums;
//   settles_on_thread  a move's trial is decided and kept on the thread that
//                      evaluated it (its decision reads no log_lik), and log_lik
//                      takes the changes afterwards in order; otherwise the
//                      trials are decided in order afterwards, reading log_lik.
template <typename Real>
struct Arithmetic;

template <>
struct Arithmetic<ext> {
    static constexpr bool batched = false;
    static constexpr bool settles_on_thread = false;
    static ext ln_factorial_of(int32_t n) { return ln_factorial(n); }
    static ext theta_part(double theta) { return ln_gamma(theta); }
    static ext total_part(int32_t n, double theta) { return ln_gamma(n + static_cast<ext>(theta)); }
    // The allele term of a count x >= 1 with ln x! given.
    static ext allele_term(int32_t x, ext ln_fact_x, double theta, double p) {
        const ext theta_p = static_cast<ext>(theta) * p;
        return (ln_gamma(x + theta_p) - ln_fact_x) - ln_gamma(theta_p);
    }
};

template <>
struct Arithmetic<double> {
    static constexpr bool batched = true;
    static constexpr bool settles_on_thread = true;
    static double ln_factorial_of(int32_t n) { return ln_rising_d(1.0, n); }
    static double theta_part(double) { return 0; }
    static double total_part(int32_t n, double theta) { return ln_rising_one(theta, n); }
    // The value the moves' batches give (sampler/ln_rising_batch.h).
    static double allele_term(int32_t x, double ln_fact_x, double theta, double p) {
        return ln_rising_one(theta * p, x) - ln_fact_x;
    }
};

}  // namespace tarvek
