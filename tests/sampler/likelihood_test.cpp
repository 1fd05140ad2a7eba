/*
 * Tests the log-likelihood from its parts upwards: first ln_gamma and ln_factorial, then the
 * population and allele terms, and last their sum over loci and populations. Results that must
 * agree bit for bit are compared exactly, while those set against library functions or closed
 * forms get a tolerance. States come from make_state, and most tests then set theta or the
 * frequencies by hand.
 */
#include "sampler/likelihood.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sampler/kept_terms.h"
#include "support/state_builder.h"

namespace tarvek {
namespace {

using testing::make_state;

// Negative arguments count as 0! and give 0. Asking for 57 twice checks that a repeated call
// returns the same bits as ln_gamma(58), and 101 checks the same identity for a larger argument.
TEST(LnFactorial, SmallArgumentsCacheAndLargeArguments) {
    EXPECT_EQ(ln_factorial(-3), 0);
    EXPECT_EQ(ln_factorial(0), 0);
    EXPECT_EQ(ln_factorial(1), 0);
    EXPECT_NEAR(static_cast<double>(ln_factorial(2)), std::log(2.0), 1e-15);
    EXPECT_NEAR(static_cast<double>(ln_factorial(10)), std::log(3628800.0), 1e-11);
    EXPECT_EQ(ln_factorial(57), ln_factorial(57));
    EXPECT_EQ(ln_factorial(57), ln_gamma(58));
    EXPECT_EQ(ln_factorial(101), ln_gamma(102));
    EXPECT_NEAR(static_cast<double>(ln_factorial(500)), std::lgamma(501.0), 1e-9);
}

TEST(LnGamma, KnownValues) {
    EXPECT_NEAR(static_cast<double>(ln_gamma(1)), 0, 1e-15);
    EXPECT_NEAR(static_cast<double>(ln_gamma(2)), 0, 1e-15);
    // The approximation gives ln 2 within a few units in the last place of a double.
    const double ln2 = std::log(2.0);
    // The gap between neighbouring doubles at ln 2 is about 1.1e-16, so this allows about 4.4e-16.
    EXPECT_NEAR(static_cast<double>(ln_gamma(3)), ln2, 4 * (std::nextafter(ln2, 1.0) - ln2));
    EXPECT_NEAR(static_cast<double>(ln_gamma(0.5L)), std::log(std::sqrt(M_PI)), 1e-13);
}

TEST(LnGamma, AgreesWithTheLibraryOverTheWholeRange) {
    // A wrong coefficient or constant shows as an error far above 1e-10.
    for (long double x : {1e-6L, 1e-3L, 0.1L, 0.7L, 1.5L, 3.3L, 10.0L, 57.5L, 1e3L, 1e6L}) {
        const long double expected = std::lgamma(x);
        // The tolerance is absolute while the value is below 1 in size and relative above: at x =
        // 1e6, ln Gamma is about 1.28e7 and the allowance about 1.3e-3.
        EXPECT_NEAR(static_cast<double>(ln_gamma(x)), static_cast<double>(expected),
                    1e-10 * static_cast<double>(std::max(1.0L, std::fabs(expected))))
            << "x " << static_cast<double>(x);
    }
}

TEST(Likelihood, OneLocusOnePopulationIsTheDirichletMultinomialProbability) {
    ModelState s = make_state({{{3, 5}}}, {});
    s.theta[0] = 2.7;
    s.allele_freq[0].allele = {0.3, 0.7};
    KeptTerms kept;
    const double th = 2.7, p0 = 0.3, p1 = 0.7;
    // With n = 8, the first three terms are the ln of the multinomial coefficient 8!/(3! 5!), the
    // next two the population's share in theta, and the last four one rising ratio per allele,
    // starting from theta p = 0.81 and 1.89.
    const double expected = std::lgamma(9.0) - std::lgamma(4.0) - std::lgamma(6.0) +
                            std::lgamma(th) - std::lgamma(8 + th) + std::lgamma(3 + th * p0) -
                            std::lgamma(th * p0) + std::lgamma(5 + th * p1) - std::lgamma(th * p1);
    EXPECT_NEAR(static_cast<double>(log_likelihood(s, kept)), expected, 1e-9);
}

TEST(Likelihood, FullSumIsTheTermsInLocusThenPopulationOrder) {
    ModelState s = make_state({{{3, 0, 1}, {2, 2}}, {{0, 0, 4}, {1, 3}}, {{1, 1, 1}, {0, 4}}}, {});
    s.theta = {0.4, 3.0, 17.5};
    s.allele_freq[0].allele = {0.2, 0.5, 0.3};
    s.allele_freq[1].allele = {0.9, 0.1};
    // Summed in the same extended type and order as the code under test, since same_ext allows no
    // rounding difference.
    ext expected = 0;
    for (int32_t i = 0; i < s.nb_locus; ++i) {
        for (int32_t j = 0; j < s.nb_pop; ++j) {
            expected = expected + pop_term(s, i, j);
            for (int32_t k = 0; k < s.allele_freq[i].nb_alleles; ++k)
                expected = expected + allele_term(s, i, j, k);
        }
    }
    KeptTerms kept;
    EXPECT_TRUE(testing::same_ext(log_likelihood(s, kept), expected));
    // An allele a population does not carry contributes exactly nothing.
    EXPECT_EQ(allele_term(s, 0, 1, 0), 0);
}

TEST(Likelihood, APopulationWithNoCopiesCountedAddsNothing) {
    // A population with no call at a locus (n = 0) contributes exactly 0: the
    // likelihood is that of the other pairs alone.
    ModelState with_empty = make_state({{{3, 1}, {2, 2}}, {{0, 0}, {1, 3}}}, {});
    ModelState without = make_state({{{3, 1}, {2, 2}}}, {});
    with_empty.theta = {0.8, 2.5};
    KeptTerms kept;
    // For n = 0 the two ln Gamma of theta cancel and ln 0! is 0, so the result is exact.
    EXPECT_EQ(pop_term(with_empty, 0, 1), 0);
    const ext all = log_likelihood(with_empty, kept);
    EXPECT_TRUE(std::isfinite(static_cast<double>(all)));
    without.theta = {0.8};
    KeptTerms kept_without;
    const ext first = log_likelihood(without, kept_without);
    EXPECT_NEAR(
        static_cast<double>(all),
        static_cast<double>(first + pop_term(with_empty, 1, 1) + allele_term(with_empty, 1, 1, 0) +
                            allele_term(with_empty, 1, 1, 1)),
        1e-9);
}

TEST(Likelihood, NoLociGiveZero) {
    // Two populations without loci: the sum has no terms and stays at its starting 0.
    ModelState s = make_state({{}, {}}, {});
    KeptTerms kept;
    EXPECT_EQ(log_likelihood(s, kept), 0);
}

}  // namespace
}  // namespace tarvek
