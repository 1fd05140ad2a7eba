// ln Gamma(a + x) - ln Gamma(a) for many terms at once, for the
// double-precision likelihood: the same branches as ln_rising_d, evaluated
// eight terms at a time with an inline vector ln (sampler/wide_ln.h) where the
// processor has AVX-512, four at a time with the C library's vector ln where
// it has AVX2 and FMA, and term by term with ln_rising_d elsewhere.
//
// Each term's value depends on its own (a, x) only, never on the terms beside
// it or on how many are given at once, so a term is the same whichever move,
// block or thread evaluates it. On one kind of processor the values are thus
// reproducible; between processors with and without AVX-512 or AVX2 they may
// differ in the last bits.
//
// The error bound is ln_rising_d's (sampler/ln_gamma_double.h), asserted by
// tests/sampler/ln_gamma_double_test.cpp for both ways of evaluating
// (measured at most 8.6 units of DBL_EPSILON for either vector way).
#pragma once

#include <cstdint>

namespace tarvek {

// out[t] = ln Gamma(a[t] + x[t]) - ln Gamma(a[t]) for t < n, with a[t] > 0;
// 0 where x[t] <= 0. `out` may not overlap the inputs.
void ln_rising_batch(const double* a, const int32_t* x, double* out, int64_t n);

// out[k] = ln in[k] for k < 8, by the same vector ln as ln_rising_batch (each
// value depends on its own input only): for the fast arithmetic's decisions,
// which take several ln at once.
void ln_eight(const double* in, double* out);

// The allele terms of the fast arithmetic straight from its arrays, in the
// order given: for r < n, out[r] = ln_rising_batch's value for
// (theta freq[order[r]], x[r]) minus ln_fact[x[r]], each the same as if
// evaluated alone. Every x[r] must be a count with its ln x! in ln_fact.
void ln_rising_terms(double theta, const double* freq, const int32_t* order, const uint16_t* x,
                     const double* ln_fact, double* out, int64_t n);

// The value ln_rising_batch gives for one term.
double ln_rising_one(double a, int32_t x);

// Whether this processor has the four-wide vector way (AVX2 and FMA) and the
// eight-wide one (AVX-512 as well); ln_rising_batch takes the widest.
bool ln_rising_vectorised();
bool ln_rising_wide();

// Each way by itself, for the tests; the vector one only where
// ln_rising_vectorised() holds, the wide one only where ln_rising_wide() does.
void ln_rising_batch_scalar(const double* a, const int32_t* x, double* out, int64_t n);
void ln_rising_batch_vector(const double* a, const int32_t* x, double* out, int64_t n);
void ln_rising_batch_wide(const double* a, const int32_t* x, double* out, int64_t n);
void ln_eight_scalar(const double* in, double* out);
void ln_eight_vector(const double* in, double* out);
void ln_eight_wide(const double* in, double* out);
// ln_rising_terms by ln_rising_batch (any processor), and gathering eight
// at a time (only where ln_rising_wide() holds).
void ln_rising_terms_by_batch(double theta, const double* freq, const int32_t* order,
                              const uint16_t* x, const double* ln_fact, double* out, int64_t n);
void ln_rising_terms_wide(double theta, const double* freq, const int32_t* order, const uint16_t* x,
                          const double* ln_fact, double* out, int64_t n);

}  // namespace tarvek
