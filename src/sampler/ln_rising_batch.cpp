/*
 * Computes ln Gamma(a + x) - ln Gamma(a) over whole arrays, term by term, four at a time or eight
 * at a time. The namespaces four and eight offer the same small set of operations on registers of
 * different width, and ln_rising_lanes.inc is included into both, so one kernel text serves both
 * widths. The public functions choose the widest way the processor has, from checks cached on
 * first use. The allele terms put a gathering step (a = theta times a frequency) before that
 * kernel and subtract ln x! after it.
 */
#include "sampler/ln_rising_batch.h"

#include "sampler/ln_gamma_double.h"

#include <algorithm>
#include <cmath>

#include "sampler/wide_ln.h"

#if defined(__x86_64__)
#include <immintrin.h>

// The C library's vector ln (libmvec), four doubles at once with AVX2 and
// eight with AVX-512; within 4 units in the last place by its documentation
// (1 measured against the scalar ln). The eight-wide way takes it only for
// what wide::ln leaves to it.
extern "C" __attribute__((target("avx2,fma"))) __m256d _ZGVdN4v_log(__m256d);
extern "C" __attribute__((target("avx512f"))) __m512d _ZGVeN8v_log(__m512d);
#endif

namespace tarvek {

void ln_rising_batch_scalar(const double* a, const int32_t* x, double* out, int64_t n) {
    for (int64_t t = 0; t < n; ++t) out[t] = ln_rising_d(a[t], x[t]);
}

#if defined(__x86_64__)

namespace {

// Four terms at a time with AVX2 and FMA.
namespace four {
// The attribute lets these functions use AVX2 and FMA whatever processor the rest of the file is
// compiled for. Running them without the check in ln_rising_vectorised() can therefore stop the
// program with an illegal instruction.
#define TARVEK_LANES_TARGET __attribute__((target("avx2,fma")))
using Vec = __m256d;
using Mask = __m256d;
using Counts = __m128i;
constexpr int width = 4;
// The value of lanes_of when the condition holds in all four lanes: bits 0 to 3 set.
constexpr int every = 0xF;
TARVEK_LANES_TARGET inline Vec all(double v) {
    return _mm256_set1_pd(v);
}
// blendv looks at the sign bit of each mask lane only and takes its second operand where it is
// set, hence the swapped arguments. Comparison masks are all ones or all zeros per lane, so the
// sign bit is enough.
TARVEK_LANES_TARGET inline Vec select(Mask mask, Vec if_true, Vec if_false) {
    return _mm256_blendv_pd(if_false, if_true, mask);
}
// An ordered comparison: a lane with a NaN on either side counts as false, here and in at_most.
TARVEK_LANES_TARGET inline Mask less(Vec u, Vec v) {
    return _mm256_cmp_pd(u, v, _CMP_LT_OQ);
}
TARVEK_LANES_TARGET inline Mask at_most(Vec u, Vec v) {
    return _mm256_cmp_pd(u, v, _CMP_LE_OQ);
}
TARVEK_LANES_TARGET inline Mask both(Mask u, Mask v) {
    return _mm256_and_pd(u, v);
}
TARVEK_LANES_TARGET inline Mask either(Mask u, Mask v) {
    return _mm256_or_pd(u, v);
}
// The intrinsic complements its first operand, so v goes first to give u and not v.
TARVEK_LANES_TARGET inline Mask but_not(Mask u, Mask v) {
    return _mm256_andnot_pd(v, u);
}
TARVEK_LANES_TARGET inline int lanes_of(Mask m) {
    return _mm256_movemask_pd(m);
}
TARVEK_LANES_TARGET inline Vec add(Vec u, Vec v) {
    return _mm256_add_pd(u, v);
}
TARVEK_LANES_TARGET inline Vec sub(Vec u, Vec v) {
    return _mm256_sub_pd(u, v);
}
TARVEK_LANES_TARGET inline Vec mul(Vec u, Vec v) {
    return _mm256_mul_pd(u, v);
}
TARVEK_LANES_TARGET inline Vec div(Vec u, Vec v) {
    return _mm256_div_pd(u, v);
}
TARVEK_LANES_TARGET inline Vec fmadd(Vec u, Vec v, Vec w) {
    return _mm256_fmadd_pd(u, v, w);
}
TARVEK_LANES_TARGET inline Vec to_double(Counts x) {
    return _mm256_cvtepi32_pd(x);
}
// Folds the vector onto itself twice: (1, 7, 3, 5) against its swapped halves (3, 5, 1, 7) gives
// (3, 7, 3, 7), and swapping within the pairs then brings 7 into lane 0.
TARVEK_LANES_TARGET inline double largest(Vec v) {
    const Vec half = _mm256_max_pd(v, _mm256_permute2f128_pd(v, v, 1));
    return _mm256_cvtsd_f64(_mm256_max_pd(half, _mm256_permute_pd(half, 5)));
}
TARVEK_LANES_TARGET inline Vec ln(Vec v) {
    return _ZGVdN4v_log(v);
}
TARVEK_LANES_TARGET inline Vec load(const double* p) {
    return _mm256_loadu_pd(p);
}
TARVEK_LANES_TARGET inline Counts load_counts(const int32_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
TARVEK_LANES_TARGET inline void store(double* p, Vec v) {
    _mm256_storeu_pd(p, v);
}
#include "sampler/ln_rising_lanes.inc"
#undef TARVEK_LANES_TARGET
}  // namespace four

// Eight terms at a time with AVX-512.
namespace eight {
#define TARVEK_LANES_TARGET __attribute__((target("avx512f,fma")))
using Vec = __m512d;
using Mask = __mmask8;
using Counts = __m256i;
constexpr int width = 8;
constexpr int every = 0xFF;
TARVEK_LANES_TARGET inline Vec all(double v) {
    return _mm512_set1_pd(v);
}
TARVEK_LANES_TARGET inline Vec select(Mask mask, Vec if_true, Vec if_false) {
    return _mm512_mask_blend_pd(mask, if_false, if_true);
}
TARVEK_LANES_TARGET inline Mask less(Vec u, Vec v) {
    return _mm512_cmp_pd_mask(u, v, _CMP_LT_OQ);
}
TARVEK_LANES_TARGET inline Mask at_most(Vec u, Vec v) {
    return _mm512_cmp_pd_mask(u, v, _CMP_LE_OQ);
}
// Masks here are plain 8-bit integers, one bit per lane; the operators promote them to int, so the
// result is cast back.
TARVEK_LANES_TARGET inline Mask both(Mask u, Mask v) {
    return static_cast<Mask>(u & v);
}
TARVEK_LANES_TARGET inline Mask either(Mask u, Mask v) {
    return static_cast<Mask>(u | v);
}
TARVEK_LANES_TARGET inline Mask but_not(Mask u, Mask v) {
    return static_cast<Mask>(u & ~v);
}
TARVEK_LANES_TARGET inline int lanes_of(Mask m) {
    return m;
}
TARVEK_LANES_TARGET inline Vec add(Vec u, Vec v) {
    return _mm512_add_pd(u, v);
}
TARVEK_LANES_TARGET inline Vec sub(Vec u, Vec v) {
    return _mm512_sub_pd(u, v);
}
TARVEK_LANES_TARGET inline Vec mul(Vec u, Vec v) {
    return _mm512_mul_pd(u, v);
}
TARVEK_LANES_TARGET inline Vec div(Vec u, Vec v) {
    return _mm512_div_pd(u, v);
}
TARVEK_LANES_TARGET inline Vec fmadd(Vec u, Vec v, Vec w) {
    return _mm512_fmadd_pd(u, v, w);
}
// The masked forms with all lanes on: the plain ones start from an undefined
// vector, which g++ 12 warns of.
TARVEK_LANES_TARGET inline Vec to_double(Counts x) {
    return _mm512_maskz_cvtepi32_pd(0xFF, x);
}
// The larger of the two halves first, lane by lane, then the same two folds as in the four-wide
// version.
TARVEK_LANES_TARGET inline double largest(Vec v) {
    __m256d m = _mm256_max_pd(_mm512_maskz_extractf64x4_pd(0xF, v, 0),
                              _mm512_maskz_extractf64x4_pd(0xF, v, 1));
    m = _mm256_max_pd(m, _mm256_permute2f128_pd(m, m, 1));
    return _mm256_cvtsd_f64(_mm256_max_pd(m, _mm256_permute_pd(m, 5)));
}
TARVEK_LANES_TARGET inline Vec ln(Vec v) {
    return wide::ln(v, _ZGVeN8v_log);
}
TARVEK_LANES_TARGET inline Vec load(const double* p) {
    return _mm512_loadu_pd(p);
}
TARVEK_LANES_TARGET inline Counts load_counts(const int32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
TARVEK_LANES_TARGET inline void store(double* p, Vec v) {
    _mm512_storeu_pd(p, v);
}
#include "sampler/ln_rising_lanes.inc"

// ln_rising_terms with the frequencies and ln x! gathered eight at a time;
// the last terms in a masked group. (Masked gathers with every lane on, as
// the plain ones start from an undefined vector.)
TARVEK_LANES_TARGET inline Counts widen(const uint16_t* x) {
    // Zero extension keeps counts above 32767 positive. It reads eight counts at once, so all
    // eight must lie within the array.
    return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x)));
}
// With n = 19, two full groups cover terms 0 to 15 and the masked group the last three.
TARVEK_LANES_TARGET void terms(double theta, const double* freq, const int32_t* order,
                               const uint16_t* x, const double* ln_fact, double* out, int64_t n) {
    const Vec scale = all(theta);
    int64_t t = 0;
    // Each group's gathers are issued a group ahead, so that their latency
    // passes while the kernel evaluates the group before.
    if (t + width <= n) {
        // The loop gathers only for the group after the current one, so the first group is
        // gathered here.
        Counts count = widen(x);
        Vec p = _mm512_mask_i32gather_pd(all(0), every, load_counts(order), freq, 8);
        Vec fact = _mm512_mask_i32gather_pd(all(0), every, count, ln_fact, 8);
        for (; t + width <= n; t += width) {
            // The current group is copied out before count, p and fact are overwritten with the
            // next one.
            const Counts here = count;
            const Vec a = mul(scale, p), fact_here = fact;
            // Only when another full group follows: the loads take eight entries and would
            // otherwise run past the end of order and x. For n = 19 this holds at t = 0 (16 <= 19)
            // but not at t = 8 (24 > 19).
            if (t + 2 * width <= n) {
                count = widen(x + t + width);
                p = _mm512_mask_i32gather_pd(all(0), every, load_counts(order + t + width), freq,
                                             8);
                fact = _mm512_mask_i32gather_pd(all(0), every, count, ln_fact, 8);
            }
            store(out + t, sub(ln_rising_lanes(a, here), fact_here));
        }
    }
    if (t < n) {
        // One to seven terms are left. They are copied to full-sized arrays because an eight-wide
        // load from order or x could read beyond their ends.
        alignas(64) int32_t at_rest[width] = {};
        alignas(64) uint16_t x_rest[width] = {};
        for (int64_t r = 0; r < n - t; ++r) {
            at_rest[r] = order[t + r];
            x_rest[r] = x[t + r];
        }
        // One bit per remaining term: three left give (1 << 3) - 1 = 7, lanes 0 to 2.
        const auto used = static_cast<__mmask8>((1u << (n - t)) - 1);
        const __m256i at = load_counts(at_rest);
        const Counts count = widen(x_rest);
        // Unused lanes are not read from freq but take 1, so the kernel sees a = theta with count
        // 0 there, not a = 0, which lies outside its domain.
        const Vec a = mul(scale, _mm512_mask_i32gather_pd(all(1), used, at, freq, 8));
        // The masked store leaves out[n] and beyond untouched.
        _mm512_mask_storeu_pd(out + t, used,
                              sub(ln_rising_lanes(a, count),
                                  _mm512_mask_i32gather_pd(all(0), used, count, ln_fact, 8)));
    }
}
#undef TARVEK_LANES_TARGET
}  // namespace eight

}  // namespace

__attribute__((target("avx2,fma"))) void ln_eight_vector(const double* in, double* out) {
    _mm256_storeu_pd(out, _ZGVdN4v_log(_mm256_loadu_pd(in)));
    _mm256_storeu_pd(out + 4, _ZGVdN4v_log(_mm256_loadu_pd(in + 4)));
}

__attribute__((target("avx512f"))) void ln_eight_wide(const double* in, double* out) {
    _mm512_storeu_pd(out, wide::ln(_mm512_loadu_pd(in), _ZGVeN8v_log));
}

void ln_eight(const double* in, double* out) {
    // The widest way is asked for first: ln_rising_wide() implies ln_rising_vectorised(), so in
    // the other order the eight-wide branch would never be reached.
    if (ln_rising_wide())
        ln_eight_wide(in, out);
    else if (ln_rising_vectorised())
        ln_eight_vector(in, out);
    else
        ln_eight_scalar(in, out);
}

void ln_rising_batch_vector(const double* a, const int32_t* x, double* out, int64_t n) {
    four::batch(a, x, out, n);
}

void ln_rising_batch_wide(const double* a, const int32_t* x, double* out, int64_t n) {
    eight::batch(a, x, out, n);
}

void ln_rising_terms_wide(double theta, const double* freq, const int32_t* order, const uint16_t* x,
                          const double* ln_fact, double* out, int64_t n) {
    eight::terms(theta, freq, order, x, ln_fact, out, n);
}

bool ln_rising_vectorised() {
    // A function-local static is initialised once, even when several threads arrive together;
    // later calls only read it.
    static const bool vector = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return vector;
}

bool ln_rising_wide() {
    // AVX2 and FMA are required as well because the eight-wide functions are compiled for FMA too.
    static const bool wide = ln_rising_vectorised() && __builtin_cpu_supports("avx512f");
    return wide;
}

#else

// Without x86-64 the vector entry points still exist and give the scalar values, so callers need
// no conditional code.
void ln_rising_batch_vector(const double* a, const int32_t* x, double* out, int64_t n) {
    ln_rising_batch_scalar(a, x, out, n);
}

void ln_rising_batch_wide(const double* a, const int32_t* x, double* out, int64_t n) {
    ln_rising_batch_scalar(a, x, out, n);
}

void ln_rising_terms_wide(double theta, const double* freq, const int32_t* order, const uint16_t* x,
                          const double* ln_fact, double* out, int64_t n) {
    // Both processor checks are false here, so the blocks end in the scalar loop.
    ln_rising_terms_by_batch(theta, freq, order, x, ln_fact, out, n);
}

bool ln_rising_vectorised() {
    return false;
}

bool ln_rising_wide() {
    return false;
}

void ln_eight(const double* in, double* out) {
    ln_eight_scalar(in, out);
}

void ln_eight_vector(const double* in, double* out) {
    ln_eight_scalar(in, out);
}

void ln_eight_wide(const double* in, double* out) {
    ln_eight_scalar(in, out);
}

#endif

void ln_eight_scalar(const double* in, double* out) {
    for (int k = 0; k < 8; ++k) out[k] = std::log(in[k]);
}

void ln_rising_batch(const double* a, const int32_t* x, double* out, int64_t n) {
    if (ln_rising_wide())
        ln_rising_batch_wide(a, x, out, n);
    else if (ln_rising_vectorised())
        ln_rising_batch_vector(a, x, out, n);
    else
        ln_rising_batch_scalar(a, x, out, n);
}

// There is no four-wide gathering version: such processors prepare their inputs in scalar loops,
// and ln_rising_batch then evaluates them four at a time.
void ln_rising_terms(double theta, const double* freq, const int32_t* order, const uint16_t* x,
                     const double* ln_fact, double* out, int64_t n) {
    if (ln_rising_wide())
        ln_rising_terms_wide(theta, freq, order, x, ln_fact, out, n);
    else
        ln_rising_terms_by_batch(theta, freq, order, x, ln_fact, out, n);
}

// Works through fixed blocks on the stack, so no memory is allocated however large n is: n = 600
// takes blocks of 256, 256 and 88. For n <= 0 nothing is written.
void ln_rising_terms_by_batch(double theta, const double* freq, const int32_t* order,
                              const uint16_t* x, const double* ln_fact, double* out, int64_t n) {
    constexpr int64_t batch = 256;
    double a[batch];
    int32_t count[batch];
    for (int64_t first = 0; first < n; first += batch) {
        const int64_t m = std::min(batch, n - first);
        for (int64_t r = 0; r < m; ++r) {
            a[r] = theta * freq[order[first + r]];
            count[r] = x[first + r];
        }
        ln_rising_batch(a, count, out + first, m);
        // Subtracted after the batch because out first has to hold the batch's values. A count of
        // 0 gives 0 - ln_fact[0].
        for (int64_t r = 0; r < m; ++r) out[first + r] -= ln_fact[count[r]];
    }
}

// Goes through the batch rather than straight to ln_rising_d, whose last bits may differ from the
// vector ways; a term evaluated alone thus equals the same term in a larger batch.
double ln_rising_one(double a, int32_t x) {
    double out;
    ln_rising_batch(&a, &x, &out, 1);
    return out;
}

}  // namespace tarvek
