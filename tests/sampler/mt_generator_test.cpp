/*
 * Checks the random generator from its raw words up to the distributions built on them. The word
 * stream is compared with std::mt19937. Boundary cases use force_outputs to choose the next words,
 * and words_used to count how many a draw consumed. The distribution tests map each draw through
 * its own cumulative distribution function, which makes correct draws uniform on (0, 1), and then
 * test the filled bins with a chi-square p-value.
 */
#include "sampler/mt_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "support/distributions.h"
#include "support/state_builder.h"

namespace tarvek {
namespace {

using testing::force_outputs;
using testing::UniformBins;
using testing::words_used;

// The seeds are fixed, so a result repeats from run to run. The bound is low because many p-values
// are tested, and a correct sampler would fall below it about once in a million.
constexpr double chi_square_threshold = 1e-6;

MtGenerator seeded(uint32_t s) {
    MtGenerator g;
    seed(g, s);
    return g;
}

// A million words cross the 624-word block more than 1,600 times, so the reload is tested as well
// as the seeding. Mismatches are counted so that one wrong word does not print a failure for each
// word after it.
TEST(MtGenerator, WordsAreThoseOfTheReferenceGenerator) {
    for (uint32_t s : {0u, 1u, 5489u, 19650218u, 0xdeadbeefu, 0xffffffffu}) {
        MtGenerator g = seeded(s);
        std::mt19937 reference(s);
        int mismatches = 0;
        for (int n = 0; n < 1'000'000; ++n) mismatches += next_u32(g) != reference();
        EXPECT_EQ(mismatches, 0) << "seed " << s;
    }
}

// Seeding already prepares a full block, hence left = 624 before any draw. The 624th word only
// empties the block; the reload waits for the next call, which takes word 0 of the new block and
// leaves 623.
TEST(MtGenerator, ReloadsWithinSeedingAndAtThe625thWord) {
    MtGenerator g = seeded(42);
    EXPECT_EQ(g.left, 624);
    EXPECT_EQ(g.next_word, 0);
    for (int n = 0; n < 624; ++n) next_u32(g);
    EXPECT_EQ(g.left, 0);
    next_u32(g);
    EXPECT_EQ(g.left, 623);
    EXPECT_EQ(g.next_word, 1);
}

// The forced values must survive the generator's output transformation, since the boundary tests
// rely on getting exactly these words.
TEST(MtGenerator, ForcedOutputsComeOutAsGiven) {
    MtGenerator g = seeded(7);
    force_outputs(g, {0u, 1u, 0x80000000u, 0xffffffffu, 0x12345678u});
    for (uint32_t y : {0u, 1u, 0x80000000u, 0xffffffffu, 0x12345678u}) EXPECT_EQ(next_u32(g), y);
}

// The open uniform is (y + 0.5) / 2^32, so word 0 gives 2^-33 and the largest word 1 - 2^-33; a
// later logarithm then never meets 0. The half-open one may return 0 but not 1.
TEST(MtGenerator, UniformsStayInsideTheirIntervalsAtTheExtremeWords) {
    MtGenerator g = seeded(7);
    force_outputs(g, {0u, 0xffffffffu, 0u, 0xffffffffu});
    EXPECT_EQ(uniform_open(g), std::ldexp(1.0, -33));
    EXPECT_EQ(uniform_open(g), 1 - std::ldexp(1.0, -33));
    EXPECT_EQ(uniform_half_open(g), 0.0);
    EXPECT_LT(uniform_half_open(g), 1.0);
}

TEST(MtGenerator, RandIntRejectsOnlyMaskedValuesAboveN) {
    struct Case {
        uint32_t n;
        std::vector<uint32_t> outputs;
        uint32_t expected;
    };
    // The mask is the smallest 2^k - 1 that is not below n, and n itself is a valid result. For n
    // = 5 the mask is 7: 0xfffffffe gives 6 and 0x7 gives 7, both rejected, then 0x13 gives 3, so
    // three words are used. For n = 0 a word is still taken.
    const std::vector<Case> cases = {
        {0, {0xffffffffu}, 0}, {1, {0xfffffffeu}, 0},
        {1, {0xffffffffu}, 1}, {5, {0xfffffffeu, 0x7u, 0x13u}, 3},  // masked 6 and 7 are rejected
        {5, {0xdu}, 5},        {1000, {0xffffffffu, 1000u}, 1000},  // mask 1023
    };
    for (const Case& c : cases) {
        MtGenerator g = seeded(3);
        force_outputs(g, c.outputs);
        const MtGenerator start = g;
        EXPECT_EQ(rand_int(g, c.n), c.expected) << "n " << c.n;
        EXPECT_EQ(words_used(start, g), static_cast<int64_t>(c.outputs.size())) << "n " << c.n;
    }
}

TEST(MtGenerator, RandIntIsUniform) {
    MtGenerator g = seeded(11);
    // None of these n is of the form 2^k - 1, so each range of 3, 6 or 13 values needs rejection.
    for (uint32_t n : {2u, 5u, 12u}) {
        std::vector<int64_t> counts(n + 1, 0);
        const int draws = 120000;
        for (int d = 0; d < draws; ++d) ++counts[rand_int(g, n)];
        UniformBins bins(static_cast<int>(n + 1));
        // Value v is entered at the middle of bin v, for example 0.5 / 3 for v = 0 and n = 2, so
        // that rounding cannot move it into a neighbouring bin.
        for (uint32_t v = 0; v <= n; ++v)
            for (int64_t c = 0; c < counts[v]; ++c) bins.add((v + 0.5) / (n + 1));
        EXPECT_GT(bins.p_value(), chi_square_threshold) << "n " << n;
    }
}

TEST(MtGenerator, NormalHasTheGivenMeanAndStandardDeviationAndTakesTwoWords) {
    MtGenerator g = seeded(12);
    const MtGenerator start = g;
    UniformBins bins(50);
    const int draws = 200000;
    for (int d = 0; d < draws; ++d)
        bins.add(testing::normal_cdf((rand_normal(g, 1.5, 2.0) - 1.5) / 2.0));
    EXPECT_GT(bins.p_value(), chi_square_threshold);
    // Each call takes its own two words and keeps no second normal for later, so the word count
    // does not depend on earlier calls.
    EXPECT_EQ(words_used(start, g), 2 * draws);
}

TEST(MtGenerator, GammaFollowsItsDistributionOnBothBranches) {
    MtGenerator g = seeded(13);
    // The first branch still serves shape 2.5, so 2.5 and 2.6 lie on either side of the switch.
    for (double shape : {1.05, 1.7, 2.5, 2.6, 4.0, 30.0}) {
        UniformBins bins(40);
        for (int d = 0; d < 100000; ++d) bins.add(testing::gamma_p(shape, rand_gamma(g, shape)));
        EXPECT_GT(bins.p_value(), chi_square_threshold) << "shape " << shape;
    }
}

TEST(MtGenerator, GammaOfShapeTwoAndAHalfLeavesTheFirstUniformUntransformed) {
    // U1 = U2 = 1/2 + 2^-33 is accepted at once by the first branch; the
    // transformation of the second branch would change U1.
    MtGenerator g = seeded(14);
    force_outputs(g, {0x80000000u, 0x80000000u});
    const MtGenerator start = g;
    const double a = 2.5, a1 = a - 1, b = (a - 1 / (6 * a)) / a1;
    const double u = (0x80000000u + 0.5) / 4294967296.0;
    // With U1 = U2 the ratio is b up to rounding, and the result is about 1.5 * 1.6222 = 2.4333.
    // It is written as b * u / u because the comparison is exact.
    EXPECT_EQ(rand_gamma(g, a), a1 * (b * u / u));
    EXPECT_EQ(words_used(start, g), 2);
}

TEST(MtGenerator, DirichletComponentsFollowTheirBetaMarginals) {
    // With parameters (a, 1) the first component is Beta(a, 1), CDF x^a; the
    // shapes cover the branches below 1, at 1 and above 1.
    MtGenerator g = seeded(15);
    for (double a : {0.3, 1.0, 2.5, 6.0}) {
        UniformBins first(40), second(40);
        double p[2];
        // Swapping the parameters puts the Beta(a, 1) variable in the second place, so both
        // components are tested and not just the first.
        const double forward[2] = {a, 1.0}, backward[2] = {1.0, a};
        for (int d = 0; d < 50000; ++d) {
            rand_dirichlet(g, forward, 2, p);
            first.add(std::pow(p[0], a));
            rand_dirichlet(g, backward, 2, p);
            second.add(std::pow(p[1], a));
        }
        EXPECT_GT(first.p_value(), chi_square_threshold) << "a " << a;
        EXPECT_GT(second.p_value(), chi_square_threshold) << "a " << a;
    }
}

TEST(MtGenerator, DirichletOfOnesTakesOneWordPerComponentAndSumsToOne) {
    MtGenerator g = seeded(16);
    const MtGenerator start = g;
    const double a[5] = {1, 1, 1, 1, 1};
    double p[5];
    rand_dirichlet(g, a, 5, p);
    EXPECT_EQ(words_used(start, g), 5);
    double sum = 0;
    for (double v : p) {
        EXPECT_GT(v, 0);
        sum += v;
    }
    EXPECT_NEAR(sum, 1, 1e-15);
}

TEST(MtGenerator, DirichletUniformRoundingToOneStillGivesAPositiveFrequency) {
    // The largest output rounds to 1 in single precision; its exponential
    // must not be 0.
    MtGenerator g = seeded(17);
    // As a float, (0xffffffff + 0.5) / 2^32 becomes 1, whose -log is 0. The expected value uses
    // the float just below 1 instead, 1 - 2^-24, whose -log is about 6e-8; against the other
    // component's 0.693 this gives p[0] near 8.6e-8.
    force_outputs(g, {0xffffffffu, 0x80000000u});
    const double a[2] = {1, 1};
    double p[2];
    rand_dirichlet(g, a, 2, p);
    const double smallest = -std::log(static_cast<double>(std::nextafter(1.0f, 0.0f)));
    const double other =
        -std::log(static_cast<double>(static_cast<float>((0x80000000u + 0.5) / 4294967296.0)));
    EXPECT_GT(p[0], 0);
    EXPECT_EQ(p[0], smallest / (smallest + other));
}

TEST(MtGenerator, ClockHashFoldsTheBytesAndCountsSeeds) {
    // Bytes are folded from the lowest up, each step multiplying by 257: t gives 4, 3, 2, 1 and c
    // gives 0xd0, 0xc0, 0xb0, 0xa0.
    const uint32_t t = 0x01020304u, c = 0xa0b0c0d0u;
    const uint32_t h1 = ((4u * 257u + 3u) * 257u + 2u) * 257u + 1u;
    const uint32_t h2 = ((0xd0u * 257u + 0xc0u) * 257u + 0xb0u) * 257u + 0xa0u;
    const uint32_t first = time_clock_hash(t, c);
    // The hash is (h1 + counter) ^ h2, so the XOR and the subtraction recover the counter, with
    // unsigned wrap-around doing no harm. The next call with the same times must use counter + 1.
    const uint32_t counter = (first ^ h2) - h1;
    EXPECT_LT(counter, 10u);  // seeds made earlier in this process
    EXPECT_EQ(time_clock_hash(t, c), (h1 + counter + 1) ^ h2);
}

}  // namespace
}  // namespace tarvek
