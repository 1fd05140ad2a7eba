#include "sampler/ln_rising_batch.h"

#include <algorithm>

#include "sampler/ln_gamma_double.h"

#if defined(__x86_64__)
#include <immintrin.h>

// The C library's vector ln (libmvec), four doubles at once with AVX2; within
// 4 units in the last place by its documentation (1 measured against the
// scalar ln).
extern "C" __attribute__((target("avx2,fma"))) __m256d _ZGVdN4v_log(__m256d);
#endif

namespace tarvek {

void ln_rising_batch_scalar(const double* a, const int32_t* x, double* out, int64_t n) {
    for (int64_t t = 0; t < n; ++t) out[t] = ln_rising_d(a[t], x[t]);
}

#if defined(__x86_64__)

namespace {

#define TARVEK_AVX2 __attribute__((target("avx2,fma")))

TARVEK_AVX2 inline __m256d all(double v) {
    return _mm256_set1_pd(v);
}

TARVEK_AVX2 inline __m256d select(__m256d mask, __m256d if_true, __m256d if_false) {
    return _mm256_blendv_pd(if_false, if_true, mask);
}

TARVEK_AVX2 inline __m256d less(__m256d u, __m256d v) {
    return _mm256_cmp_pd(u, v, _CMP_LT_OQ);
}

TARVEK_AVX2 inline __m256d at_most(__m256d u, __m256d v) {
    return _mm256_cmp_pd(u, v, _CMP_LE_OQ);
}

// ln Gamma(y) - ((y - 1/2) ln y - y + ln(2 pi) / 2) for y >= 10 given
// r = 1 / y, as in ln_gamma_double.cpp.
TARVEK_AVX2 inline __m256d stirling_tail(__m256d r) {
    const __m256d z = _mm256_mul_pd(r, r);
    const __m256d z2 = _mm256_mul_pd(z, z);
    const __m256d low = _mm256_add_pd(all(1.0 / 12), _mm256_mul_pd(z, all(-1.0 / 360)));
    const __m256d mid = _mm256_add_pd(all(1.0 / 1260), _mm256_mul_pd(z, all(-1.0 / 1680)));
    const __m256d high = _mm256_add_pd(
        all(1.0 / 1188),
        _mm256_mul_pd(z, _mm256_add_pd(all(-691.0 / 360360), _mm256_mul_pd(z, all(1.0 / 156)))));
    return _mm256_mul_pd(
        r, _mm256_add_pd(low, _mm256_mul_pd(z2, _mm256_add_pd(mid, _mm256_mul_pd(z2, high)))));
}

// Four terms. Each lane takes ln_rising_d's branch for its (a, x):
//   product: x <= 8 and a < 1e30, or a < 10 and x <= 10: ln of the product
//            of the x factors;
//   shifted: a < 10 and x > 10: ln of the first ten factors' product plus
//            Stirling's difference from a + 10 with x - 10 factors;
//   large:   the rest (a >= 10): Stirling's difference from a with x factors,
// all evaluated in every lane and the lane's own kept.
TARVEK_AVX2 __m256d ln_rising4(__m256d a, __m128i x) {
    const __m256d xd = _mm256_cvtepi32_pd(x);
    const __m256d below_ten = less(a, all(10));
    const __m256d product = _mm256_or_pd(_mm256_and_pd(at_most(xd, all(8)), less(a, all(1e30))),
                                         _mm256_and_pd(below_ten, at_most(xd, all(10))));
    const __m256d shifted = _mm256_andnot_pd(at_most(xd, all(10)), below_ten);

    const __m256d none = at_most(xd, all(0));
    // Which parts the four lanes need: groups of one kind (the common case,
    // the more so as the theta move passes its terms in the order of their
    // counts) skip the ln the others need. Each lane's value is the same
    // either way.
    const int product_lanes = _mm256_movemask_pd(product);
    const int shifted_lanes = _mm256_movemask_pd(shifted);

    // The product of the factors: all x of them in product lanes, the first
    // ten in shifted lanes. Each kind of lane has one way of its own, so a
    // lane's value does not depend on its neighbours.
    __m256d ln_product = all(0);
    if ((product_lanes | shifted_lanes) != 0) {
        __m256d whole = all(1);
        if (shifted_lanes != 0) {
            // Ten factors, two at a time:
            // (a + 2m)(a + 2m + 1) = a (a + 4m + 1) + 2m (2m + 1).
            const __m256d q0 = _mm256_mul_pd(a, _mm256_add_pd(a, all(1)));
            const __m256d q1 = _mm256_fmadd_pd(a, _mm256_add_pd(a, all(5)), all(6));
            const __m256d q2 = _mm256_fmadd_pd(a, _mm256_add_pd(a, all(9)), all(20));
            const __m256d q3 = _mm256_fmadd_pd(a, _mm256_add_pd(a, all(13)), all(42));
            const __m256d q4 = _mm256_fmadd_pd(a, _mm256_add_pd(a, all(17)), all(72));
            whole = _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(q0, q1), _mm256_mul_pd(q2, q3)), q4);
        }
        if (product_lanes != 0) {
            // x factors in two running products as in ln_rising_d, as far as
            // the lane with the most; the other lanes' further factors are 1,
            // which leaves their products as they are.
            const __m256d factors = select(product, xd, all(0));
            const __m256d half_max =
                _mm256_max_pd(factors, _mm256_permute2f128_pd(factors, factors, 1));
            const double most =
                _mm256_cvtsd_f64(_mm256_max_pd(half_max, _mm256_permute_pd(half_max, 5)));
            __m256d even = all(1), odd = all(1);
            for (int m = 0; m < most; m += 2) {
                const __m256d f0 = select(less(all(m), factors), _mm256_add_pd(a, all(m)), all(1));
                const __m256d f1 =
                    select(less(all(m + 1), factors), _mm256_add_pd(a, all(m + 1)), all(1));
                even = _mm256_mul_pd(even, f0);
                odd = _mm256_mul_pd(odd, f1);
            }
            whole = select(product, _mm256_mul_pd(even, odd), whole);
        }
        ln_product = _ZGVdN4v_log(whole);
        if (product_lanes == 0xF) return select(none, all(0), ln_product);
    }

    // Stirling's difference ln Gamma(c + y) - ln Gamma(c) for c >= 10 as
    // (c - 1/2) ln(1 + y/c) + y (ln(c + y) - 1) + tail(c + y) - tail(c); the
    // product lanes take a harmless c = a + 10, y = 1.
    const __m256d c = select(_mm256_or_pd(product, shifted), _mm256_add_pd(a, all(10)), a);
    const __m256d y = select(product, all(1), select(shifted, _mm256_sub_pd(xd, all(10)), xd));
    const __m256d b = _mm256_add_pd(c, y);
    const __m256d r_c = _mm256_div_pd(all(1), c);
    const __m256d r_b = _mm256_div_pd(all(1), b);
    const __m256d t = _mm256_mul_pd(y, r_c);
    const __m256d u = _mm256_add_pd(all(1), t);
    // ln(1 + t) from one ln: ln u corrected for the rounding of u, to first
    // order, as ln u + (t - (u - 1)) / u, with 1 / u = c / b.
    const __m256d ln_u = _ZGVdN4v_log(u);
    const __m256d ln_one_plus =
        _mm256_fmadd_pd(_mm256_sub_pd(t, _mm256_sub_pd(u, all(1))), _mm256_mul_pd(c, r_b), ln_u);
    const __m256d ln_b = _ZGVdN4v_log(b);
    const __m256d main_part = _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(c, all(0.5)), ln_one_plus),
                                            _mm256_mul_pd(y, _mm256_sub_pd(ln_b, all(1))));
    const __m256d tails = _mm256_sub_pd(stirling_tail(r_b), stirling_tail(r_c));
    const __m256d large = _mm256_add_pd(main_part, tails);

    const __m256d value =
        select(product, ln_product, select(shifted, _mm256_add_pd(ln_product, large), large));
    return select(none, all(0), value);
}

}  // namespace

TARVEK_AVX2 void ln_rising_batch_vector(const double* a, const int32_t* x, double* out, int64_t n) {
    int64_t t = 0;
    for (; t + 4 <= n; t += 4) {
        const __m128i counts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + t));
        _mm256_storeu_pd(out + t, ln_rising4(_mm256_loadu_pd(a + t), counts));
    }
    if (t < n) {
        // The last terms in a padded group: each lane is computed alone.
        alignas(32) double a_rest[4] = {1, 1, 1, 1};
        alignas(16) int32_t x_rest[4] = {0, 0, 0, 0};
        alignas(32) double out_rest[4];
        std::copy(a + t, a + n, a_rest);
        std::copy(x + t, x + n, x_rest);
        _mm256_store_pd(out_rest,
                        ln_rising4(_mm256_load_pd(a_rest),
                                   _mm_load_si128(reinterpret_cast<const __m128i*>(x_rest))));
        std::copy(out_rest, out_rest + (n - t), out + t);
    }
}

bool ln_rising_vectorised() {
    static const bool vector = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return vector;
}

#else

void ln_rising_batch_vector(const double* a, const int32_t* x, double* out, int64_t n) {
    ln_rising_batch_scalar(a, x, out, n);
}

bool ln_rising_vectorised() {
    return false;
}

#endif

void ln_rising_batch(const double* a, const int32_t* x, double* out, int64_t n) {
    if (ln_rising_vectorised())
        ln_rising_batch_vector(a, x, out, n);
    else
        ln_rising_batch_scalar(a, x, out, n);
}

double ln_rising_one(double a, int32_t x) {
    double out;
    ln_rising_batch(&a, &x, &out, 1);
    return out;
}

}  // namespace tarvek
