#include "summary/target_rule.h"

#include <gtest/gtest.h>

#include <random>

namespace tarvek {
namespace {

// A chain of `n` draws of an AR(1) series with coefficient `phi` around `mean`.
std::vector<double> ar1(std::mt19937_64& g, size_t n, double phi, double mean) {
    std::normal_distribution<double> e(0, 1);
    std::vector<double> x(n);
    double v = 0;
    for (double& d : x) {
        v = phi * v + e(g);
        d = mean + v;
    }
    return x;
}

TEST(TargetRule, EssAndRhatOfEveryColumn) {
    const uint64_t seed = 20261217;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937_64 g(seed);
    const std::vector<std::string> names{"a0", "alpha_1", "F_1"};
    // Independent draws: ESS near the 1000 rows; a coefficient never in the
    // model (all 0) says nothing and is left out.
    const WatchedRows good{ar1(g, 1000, 0, 0), std::vector<double>(1000, 0.0), ar1(g, 1000, 0, 1)};
    const TargetVerdict met = ess_target_verdict({&good}, names, 600);
    EXPECT_TRUE(met.reached);
    EXPECT_GT(met.worst_ess, 600);
    EXPECT_NE(met.worst, "alpha_1");
    // A slowly mixing column (AR(1), 0.95: ESS about 1000 * 0.05 / 1.95 = 26)
    // holds the run, and the rows wanted grow with the target.
    const WatchedRows slow{ar1(g, 1000, 0, 0), ar1(g, 1000, 0.95, 0), ar1(g, 1000, 0, 1)};
    const TargetVerdict held = ess_target_verdict({&slow}, names, 400);
    EXPECT_FALSE(held.reached);
    EXPECT_EQ(held.worst, "alpha_1");
    EXPECT_LT(held.worst_ess, 80);
    EXPECT_GT(held.rows_wanted, 1000 * 400 / 80);
    // Two chains, each mixing well, around different values: R-hat holds them.
    const WatchedRows one{ar1(g, 1000, 0, 0), ar1(g, 1000, 0, 0), ar1(g, 1000, 0, 1)};
    const WatchedRows apart{ar1(g, 1000, 0, 0), ar1(g, 1000, 0, 0), ar1(g, 1000, 0, 1.5)};
    const TargetVerdict split = ess_target_verdict({&one, &apart}, names, 50);
    EXPECT_FALSE(split.reached);
    EXPECT_EQ(split.worst, "F_1");
    EXPECT_GT(split.worst_rhat, 1.01);
    const WatchedRows same{ar1(g, 1000, 0, 0), ar1(g, 1000, 0, 0), ar1(g, 1000, 0, 1)};
    EXPECT_TRUE(ess_target_verdict({&one, &same}, names, 600).reached);
}

}  // namespace
}  // namespace tarvek
