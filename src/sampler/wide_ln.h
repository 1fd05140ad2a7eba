// ln of eight doubles at once with AVX-512, inline, for the eight-wide way of
// ln_rising_batch.cpp: about twice as fast as the C library's vector ln on
// the processors measured, as it is inlined into its caller and keeps no
// work for arguments it never meets. (Written for four doubles with AVX2,
// which has to gather the table's entries from memory, it was slower than
// the library's four-wide ln, which the four-wide way keeps.)
//
// For v a positive normal double, v = 2^e m with m in [0.75, 1.5) (the
// processor's getexp and getmant), and m lies in one of 16 intervals of
// width 3/64; the interval's c (its centre, rounded) gives
// ln v = e ln 2 + ln c + ln(1 + r) with r = m / c - 1, |r| < 1/32, taken as
// m (1/c) - 1 in one fused operation. ln(1 + r) is its Taylor series to
// r^11, whose first term left out is below 2^-60 r. The interval holding 1 has
// c = 1 exactly, so near 1 nothing cancels and the value keeps its relative
// accuracy: within 1.4 units of DBL_EPSILON of the exact ln, relative to it,
// everywhere (tests/sampler/ln_gamma_double_test.cpp).
//
// Lanes holding anything else (0, a subnormal, a negative number, infinity,
// NaN) take the C library's vector ln, `fallback`, lane by lane, so that
// every lane's value depends on its own argument only.
#pragma once

#if defined(__x86_64__)
#include <immintrin.h>

#include <cfloat>

namespace tarvek::wide {

#define TARVEK_WIDE_LN_TARGET __attribute__((target("avx512f,fma")))

// 1 / c and -ln(1 / c) of the 16 intervals, the second correctly rounded;
// the sixth interval, [0.984375, 1.03125), has c = 1.
alignas(64) inline constexpr double ln_inverse_centre[16] = {
    0x1.4afd6a052bf5bp+0, 0x1.3813813813814p+0, 0x1.27350b8812735p+0, 0x1.1811811811812p+0,
    0x1.0a6810a6810a7p+0, 0x1.0000000000000p+0, 0x1.e573ac901e574p-1, 0x1.d0cb58f6ec074p-1,
    0x1.bdd2b899406f7p-1, 0x1.ac5701ac5701bp-1, 0x1.9c2d14ee4a102p-1, 0x1.8d3018d3018d3p-1,
    0x1.7f405fd017f40p-1, 0x1.724287f46debcp-1, 0x1.661ec6a5122f9p-1, 0x1.5ac056b015ac0p-1};
alignas(64) inline constexpr double ln_centre[16] = {
    -0x1.07138604d5864p-2, -0x1.95a5adcf70182p-3, -0x1.23d712a49c201p-3,
    -0x1.700d30aeac0e8p-4, -0x1.466aed42de3f9p-5, 0x0.0p+0,
    0x1.b42dd711971b9p-5,  0x1.8c345d6319b23p-4,  0x1.1b72ad52f67a2p-3,
    0x1.6d60fe719d21bp-3,  0x1.bc286742d8cd4p-3,  0x1.0402594b4d041p-2,
    0x1.2895a13de86a4p-2,  0x1.4be5f957778a1p-2,  0x1.6e08eaa2ba1e4p-2,
    0x1.8f11e873662c8p-2};

TARVEK_WIDE_LN_TARGET inline __m512d splat(double v) {
    return _mm512_set1_pd(v);
}

// ln of each lane of v; the lanes that are not positive normal doubles take
// fallback(v)'s value. (The masked forms of the intrinsics with every lane on,
// as the plain ones start from an undefined vector, which g++ 12 warns of.)
template <typename Fallback>
TARVEK_WIDE_LN_TARGET inline __m512d ln(__m512d v, Fallback&& fallback) {
    const __m512d m = _mm512_maskz_getmant_pd(0xFF, v, _MM_MANT_NORM_p75_1p5, _MM_MANT_SIGN_src);
    const __m512d one = splat(1);
    __m512d e = _mm512_maskz_getexp_pd(0xFF, v);
    e = _mm512_mask_add_pd(e, _mm512_cmp_pd_mask(m, one, _CMP_LT_OQ), e, one);
    const __m512d place = _mm512_mul_pd(_mm512_sub_pd(m, splat(0.75)), splat(64.0 / 3));
    const __m512i interval =
        _mm512_maskz_cvtepu32_epi64(0xFF, _mm512_maskz_cvttpd_epi32(0xFF, place));
    const __m512d inverse = _mm512_permutex2var_pd(_mm512_load_pd(ln_inverse_centre), interval,
                                                   _mm512_load_pd(ln_inverse_centre + 8));
    const __m512d ln_c =
        _mm512_permutex2var_pd(_mm512_load_pd(ln_centre), interval, _mm512_load_pd(ln_centre + 8));
    const __m512d r = _mm512_fmsub_pd(m, inverse, one);
    // ln(1 + r) = r + r^2 (q0 + r^2 q1 + r^4 q2), the q's pairs of the series.
    const __m512d r2 = _mm512_mul_pd(r, r);
    const __m512d r4 = _mm512_mul_pd(r2, r2);
    const __m512d p01 = _mm512_fmadd_pd(r, splat(1.0 / 3), splat(-1.0 / 2));
    const __m512d p23 = _mm512_fmadd_pd(r, splat(1.0 / 5), splat(-1.0 / 4));
    const __m512d p45 = _mm512_fmadd_pd(r, splat(1.0 / 7), splat(-1.0 / 6));
    const __m512d p67 = _mm512_fmadd_pd(r, splat(1.0 / 9), splat(-1.0 / 8));
    const __m512d p89 = _mm512_fmadd_pd(r, splat(1.0 / 11), splat(-1.0 / 10));
    const __m512d q0 = _mm512_fmadd_pd(r2, p23, p01);
    const __m512d q1 = _mm512_fmadd_pd(r2, p67, p45);
    const __m512d series = _mm512_fmadd_pd(r4, _mm512_fmadd_pd(r4, p89, q1), q0);
    // ln 2 in two parts, the first with e ln2_hi exact for every exponent.
    constexpr double ln2_hi = 0x1.62e42fefa3800p-1, ln2_lo = 0x1.ef35793c76730p-45;
    const __m512d high = _mm512_fmadd_pd(e, splat(ln2_hi), ln_c);
    const __m512d low = _mm512_fmadd_pd(e, splat(ln2_lo), _mm512_mul_pd(r2, series));
    const __m512d value = _mm512_add_pd(high, _mm512_add_pd(r, low));
    const __mmask8 normal = _mm512_cmp_pd_mask(v, splat(DBL_MIN), _CMP_GE_OQ) &
                            _mm512_cmp_pd_mask(v, splat(DBL_MAX), _CMP_LE_OQ);
    if (normal == 0xFF) return value;
    return _mm512_mask_blend_pd(normal, fallback(v), value);
}

#undef TARVEK_WIDE_LN_TARGET

}  // namespace tarvek::wide

#endif
