// The double-precision ln Gamma and ln Gamma(a + x) - ln Gamma(a) against
// long double references, over the whole range of arguments the likelihood
// meets, each branch of ln_rising_d and the points where it changes branch,
// and the same for the batch evaluation the likelihood uses, each way.
#include "sampler/ln_gamma_double.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numeric>
#include <random>
#include <tuple>
#include <vector>

#include "sampler/ln_rising_batch.h"

namespace tarvek {
namespace {

long double ln_gamma_reference(long double x) {
    int sign;
    return lgammal_r(x, &sign);
}

long double ln_rising_reference(double a, int32_t x) {
    long double sum = 0;
    for (int32_t i = 0; i < x; ++i) sum += std::log(static_cast<long double>(a) + i);
    return sum;
}

// |value - reference| / max(1, |reference|) in units of DBL_EPSILON.
double error_eps(double value, long double reference) {
    const long double scale = std::max(1.0L, std::fabs(reference));
    return static_cast<double>(std::fabs(value - reference) / scale) / DBL_EPSILON;
}

// Points log-uniform in [lo, hi]: a regular grid with both ends, then random ones.
std::vector<double> points(double lo, double hi, int grid, int random, uint32_t seed) {
    std::vector<double> xs;
    const double step = (std::log(hi) - std::log(lo)) / (grid - 1);
    for (int g = 0; g < grid; ++g) xs.push_back(std::exp(std::log(lo) + g * step));
    xs.back() = hi;
    xs.front() = lo;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(std::log(lo), std::log(hi));
    for (int r = 0; r < random; ++r) xs.push_back(std::exp(u(rng)));
    return xs;
}

constexpr double ln_gamma_bound = 4;
constexpr double ln_rising_bound = 12;

struct GammaRange {
    double lo, hi;
};

TEST(LnGammaDouble, WithinItsBoundOverTheRange) {
    const GammaRange ranges[] = {{1e-8, 1e-2}, {1e-2, 0.9}, {0.9, 2.1},
                                 {2.1, 10},    {10, 1e3},   {1e3, 1e7}};
    uint32_t seed = 1;
    for (const GammaRange& r : ranges) {
        for (double x : points(r.lo, r.hi, 200, 2000, seed++))
            ASSERT_LE(error_eps(ln_gamma_d(x), ln_gamma_reference(x)), ln_gamma_bound) << "x " << x;
    }
}

TEST(LnGammaDouble, ZerosAndKnownValues) {
    EXPECT_LE(std::fabs(ln_gamma_d(1)), ln_gamma_bound * DBL_EPSILON);
    EXPECT_LE(std::fabs(ln_gamma_d(2)), ln_gamma_bound * DBL_EPSILON);
    EXPECT_NEAR(ln_gamma_d(0.5), 0.5 * std::log(M_PI), 4 * DBL_EPSILON);
    // ln Gamma(x) -> -ln x as x -> 0; at 1e-8 the next term, -0.577 x, still shows.
    EXPECT_NEAR(ln_gamma_d(1e-8), -std::log(1e-8) - 0.5772156649015329e-8, 1e-14);
}

struct RisingRange {
    double a_lo, a_hi;
    int32_t x_lo, x_hi;
    int random;  // points besides the grid of a by every count
};

using Rising = double (*)(double, int32_t);

double batch_scalar_one(double a, int32_t x) {
    double out;
    ln_rising_batch_scalar(&a, &x, &out, 1);
    return out;
}

double batch_vector_one(double a, int32_t x) {
    double out;
    ln_rising_batch_vector(&a, &x, &out, 1);
    return out;
}

double batch_wide_one(double a, int32_t x) {
    double out;
    ln_rising_batch_wide(&a, &x, &out, 1);
    return out;
}

// Every way of evaluating ln Gamma(a + x) - ln Gamma(a) this processor has.
struct RisingWay {
    const char* name;
    Rising f;
};

std::vector<RisingWay> rising_ways() {
    std::vector<RisingWay> ways = {{"ln_rising_d", ln_rising_d},
                                   {"batch, term by term", batch_scalar_one}};
    if (ln_rising_vectorised()) ways.push_back({"batch, vector", batch_vector_one});
    if (ln_rising_wide()) ways.push_back({"batch, eight wide", batch_wide_one});
    return ways;
}

TEST(LnRisingDouble, WithinItsBoundOverTheRange) {
    // Counts 1 to 8: the product; 9 to 10: the product below a = 10 and the
    // series above; from 11 on below a = 10, the product of ten factors
    // followed by the series.
    const RisingRange ranges[] = {{1e-8, 1e-2, 1, 12, 2000},   {1e-2, 9.999, 1, 12, 2000},
                                  {9.999, 10.001, 1, 12, 500}, {10, 1e7, 1, 12, 2000},
                                  {1e-8, 10, 11, 300, 2000},   {10, 1e7, 9, 300, 2000},
                                  {1e-3, 1e4, 300, 10000, 200}};
    for (const RisingWay& way : rising_ways()) {
        SCOPED_TRACE(way.name);
        uint32_t seed = 100;
        for (const RisingRange& r : ranges) {
            std::mt19937 rng(seed);
            std::uniform_int_distribution<int32_t> count(r.x_lo, r.x_hi);
            // The grid pairs every count up to 12 with every a; wider count
            // ranges take their counts at random.
            for (double a : points(r.a_lo, r.a_hi, 40, 0, seed))
                for (int32_t x = r.x_lo; x <= std::min(r.x_hi, r.x_lo + 11); ++x)
                    ASSERT_LE(error_eps(way.f(a, x), ln_rising_reference(a, x)), ln_rising_bound)
                        << "a " << a << " x " << x;
            for (double a : points(r.a_lo, r.a_hi, 2, r.random, seed + 1)) {
                const int32_t x = count(rng);
                ASSERT_LE(error_eps(way.f(a, x), ln_rising_reference(a, x)), ln_rising_bound)
                    << "a " << a << " x " << x;
            }
            seed += 2;
        }
    }
}

TEST(LnRisingDouble, EdgeCases) {
    for (const RisingWay& way : rising_ways()) {
        SCOPED_TRACE(way.name);
        const Rising ln_rising = way.f;
        // No factors: exactly 0, as an allele term of count 0 must be.
        EXPECT_EQ(ln_rising(0.3, 0), 0);
        EXPECT_EQ(ln_rising(1e6, 0), 0);
        EXPECT_EQ(ln_rising(2.5, -1), 0);
        EXPECT_EQ(ln_rising(1, 1), 0);
        EXPECT_EQ(ln_rising(0.25, 1), std::log(0.25));
        // From a = 1 the rising product is n!.
        for (int32_t n : {2, 8, 9, 10, 11, 100, 5000})
            EXPECT_LE(error_eps(ln_rising(1, n), ln_gamma_reference(n + 1.0L)), ln_rising_bound)
                << "n " << n;
        // Two ln Gamma of 1.3e7 would differ from it by about 1e-9.
        const double a = 1e6;
        EXPECT_LE(error_eps(ln_rising(a, 37), ln_rising_reference(a, 37)), ln_rising_bound);
    }
}

using Batch = void (*)(const double*, const int32_t*, double*, int64_t);

// A term's value does not depend on the terms batched with it: for each
// vector way this processor has, each term of batches of every length,
// mixing every branch, zero counts and the padded last group, equals the
// term evaluated alone.
TEST(LnRisingBatch, EachTermAsAlone) {
    std::vector<std::pair<const char*, Batch>> ways = {{"the one used", ln_rising_batch}};
    if (ln_rising_vectorised()) ways.push_back({"vector", ln_rising_batch_vector});
    if (ln_rising_wide()) ways.push_back({"eight wide", ln_rising_batch_wide});
    for (const auto& [name, batch] : ways) {
        SCOPED_TRACE(name);
        // Terms as they come and in the order of their counts, as the theta
        // move passes them: groups of one kind take shortcuts that mixed ones
        // do not, and each must give what the term gives alone.
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> ln_a(std::log(1e-6), std::log(1e8));
        std::uniform_int_distribution<int32_t> count(-1, 40);
        for (const bool by_count : {false, true}) {
            for (int32_t n = 1; n <= 40; ++n) {
                std::vector<std::pair<int32_t, double>> terms(n);
                for (int32_t t = 0; t < n; ++t)
                    terms[t] = {t % 5 == 4 ? 5000 : count(rng), std::exp(ln_a(rng))};
                if (by_count) std::sort(terms.begin(), terms.end());
                std::vector<double> a(n), out(n, -1);
                std::vector<int32_t> x(n);
                for (int32_t t = 0; t < n; ++t) std::tie(x[t], a[t]) = terms[t];
                batch(a.data(), x.data(), out.data(), n);
                for (int32_t t = 0; t < n; ++t) {
                    double alone;
                    batch(&a[t], &x[t], &alone, 1);
                    EXPECT_EQ(out[t], alone)
                        << "n " << n << " term " << t << " by count " << by_count;
                    if (x[t] <= 0) {
                        EXPECT_EQ(out[t], 0);
                    }
                }
            }
        }
    }
    double one = -1;
    const double a = 2.5;
    const int32_t x = 30;
    ln_rising_batch(&a, &x, &one, 1);
    EXPECT_EQ(ln_rising_one(a, x), one);
}

// The allele terms straight from the arrays: each written at its rank, as
// the term alone minus ln x!, for every length (whole groups and a masked
// last one), and nothing written beyond.
using Terms = void (*)(double, const double*, const int32_t*, const uint16_t*, const double*,
                       double*, int64_t);

TEST(LnRisingTerms, EachTermAtItsRankAsAlone) {
    std::vector<std::pair<const char*, Terms>> ways = {{"the one used", ln_rising_terms},
                                                       {"by batch", ln_rising_terms_by_batch}};
    if (ln_rising_wide()) ways.push_back({"eight wide", ln_rising_terms_wide});
    for (const auto& [name, terms] : ways) {
        SCOPED_TRACE(name);
        std::mt19937 rng(13);
        std::uniform_real_distribution<double> ln_p(std::log(1e-7), 0);
        std::uniform_int_distribution<int32_t> count(0, 60);
        std::vector<double> ln_fact(61);
        for (int32_t n = 0; n <= 60; ++n) ln_fact[n] = std::lgamma(n + 1.0);
        for (int32_t n = 1; n <= 40; ++n) {
            std::vector<double> freq(n + 7);
            for (double& p : freq) p = std::exp(ln_p(rng));
            std::vector<int32_t> order(freq.size());
            std::iota(order.begin(), order.end(), 0);
            std::shuffle(order.begin(), order.end(), rng);
            order.resize(n);
            std::vector<uint16_t> x(n);
            for (uint16_t& c : x) c = static_cast<uint16_t>(count(rng));
            const double theta = 3.7 + n;
            std::vector<double> out(n + 9, -7);
            terms(theta, freq.data(), order.data(), x.data(), ln_fact.data(), out.data(), n);
            std::vector<double> expected(out.size(), -7);
            for (int32_t r = 0; r < n; ++r)
                expected[r] = ln_rising_one(theta * freq[order[r]], x[r]) - ln_fact[x[r]];
            for (size_t k = 0; k < out.size(); ++k) EXPECT_EQ(out[k], expected[k]) << n << " " << k;
        }
    }
}

// A way of the decisions' eight ln, and its bound in units of DBL_EPSILON
// relative to the value: 1.5 for the program's own and the library's scalar
// ln, the library's documented 4 units in the last place for its four-wide
// one.
struct EightWay {
    const char* name;
    void (*eight)(const double*, double*);
    double bound;
};

// Every way this processor has.
std::vector<EightWay> eight_ways() {
    std::vector<EightWay> ways = {{"the one used", ln_eight, ln_rising_wide() ? 1.5 : 4},
                                  {"scalar", ln_eight_scalar, 1.5}};
    if (ln_rising_vectorised()) ways.push_back({"four wide", ln_eight_vector, 4});
    if (ln_rising_wide()) ways.push_back({"eight wide", ln_eight_wide, 1.5});
    return ways;
}

// The decisions' eight ln at once, each way: 0 at 1, -inf at 0, the
// library's ln for subnormal arguments, and each lane's value its own
// whatever stands beside it.
TEST(LnEight, EachValueAsTheScalarLnAndAlone) {
    for (const auto& [name, eight, bound] : eight_ways()) {
        SCOPED_TRACE(name);
        const double values[] = {4e-320, 2.2e-16, 0.5, 1 - 1e-16, 1, 1 + 2.2e-16, 7.25, 1e300};
        double ln[8];
        eight(values, ln);
        for (int k = 0; k < 8; ++k) {
            const double scalar = std::log(values[k]);
            EXPECT_NEAR(ln[k], scalar, 2 * DBL_EPSILON * std::max(1.0, std::abs(scalar)))
                << values[k];
        }
        EXPECT_EQ(ln[4], 0);
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> ln_v(std::log(1e-12), std::log(1e6));
        for (int round = 0; round < 200; ++round) {
            double in[8], out[8], turned_in[8], turned_out[8];
            for (double& v : in) v = std::exp(ln_v(rng));
            if (round % 2 == 1) in[round % 8] = 0;
            for (int k = 0; k < 8; ++k) turned_in[k] = in[(k + 3) % 8];
            eight(in, out);
            eight(turned_in, turned_out);
            for (int k = 0; k < 8; ++k) EXPECT_EQ(turned_out[k], out[(k + 3) % 8]) << round;
            if (round % 2 == 1) {
                EXPECT_EQ(out[round % 8], -HUGE_VAL);
            }
        }
    }
}

// Each way within its bound of the exact ln relative to it, near 1 as well as across the range of
// doubles, at the edges of the intervals of the vector ways' reduction and at powers of two.
TEST(LnEight, WithinItsBoundRelativeToTheValue) {
    std::vector<double> xs = points(DBL_MIN, DBL_MAX, 2000, 20000, 3);
    for (double x : points(0.5, 2, 2000, 50000, 5)) xs.push_back(x);
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> near(-1, 1);
    for (double width : {1e-3, 1e-8, 1e-14})
        for (int r = 0; r < 5000; ++r) xs.push_back(1 + width * near(rng));
    for (int i = 0; i <= 16; ++i) {
        const double edge = 0.75 + i * 3.0 / 64;
        xs.insert(xs.end(), {std::nextafter(edge, 0.0), edge, std::nextafter(edge, 2.0)});
    }
    for (int e = -1022; e <= 1023; e += 7) xs.push_back(std::ldexp(1.0, e));
    while (xs.size() % 8 != 0) xs.push_back(1);
    for (const auto& [name, eight, bound] : eight_ways()) {
        SCOPED_TRACE(name);
        for (size_t g = 0; g < xs.size(); g += 8) {
            double ln[8];
            eight(&xs[g], ln);
            for (size_t k = 0; k < 8; ++k) {
                const long double exact = std::log(static_cast<long double>(xs[g + k]));
                const long double error = exact == 0
                                              ? std::fabs(ln[k]) / DBL_EPSILON
                                              : std::fabs((ln[k] - exact) / exact) / DBL_EPSILON;
                ASSERT_LE(static_cast<double>(error), bound) << xs[g + k];
            }
        }
    }
}

}  // namespace
}  // namespace tarvek
