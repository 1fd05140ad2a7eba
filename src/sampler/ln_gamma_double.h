// ln Gamma and its differences in double precision, for the fast likelihood
// mode. Both functions are pure and thread-safe (they touch no global state,
// unlike the library's lgamma and its signgam).
//
// Errors against long double references, relative to max(1, |result|) and in
// units of DBL_EPSILON (2.2e-16), as tests/sampler/ln_gamma_double_test.cpp
// asserts them:
//   ln_gamma_d   x in [1e-8, 1e7]                      below 4 eps
//   ln_rising_d  a in [1e-8, 1e7], x in [0, 10000]     below 12 eps
// (measured at most 1.2 and 7.7). Where the result is below 1 in size the
// bound is thus on the absolute error.
#pragma once

#include <cstdint>

namespace tarvek {

// ln Gamma(x) for x > 0 (meant for x from 1e-8 to 1e7).
double ln_gamma_d(double x);

// ln Gamma(a + x) - ln Gamma(a) = ln(a (a + 1) ... (a + x - 1)) for a > 0 and a
// whole count x >= 0 (0 for x <= 0). Cheaper and more accurate than the
// difference of two ln_gamma_d: the difference of two large ln Gamma loses the
// digits they share, e.g. nine of them for a = 1e6.
double ln_rising_d(double a, int32_t x);

}  // namespace tarvek
