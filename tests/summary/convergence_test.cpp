#include "summary/convergence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace tarvek {
namespace {

// An AR(1) series x_t = rho x_{t-1} + e_t with standard normal e, started in
// its stationary law. The effective sample size of its mean is
// n (1 - rho) / (1 + rho).
std::vector<double> ar1(double rho, size_t n, uint64_t seed, double shift = 0, double scale = 1) {
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> e;
    std::vector<double> x(n);
    double v = e(rng) / std::sqrt(1 - rho * rho);
    for (double& out : x) {
        out = shift + scale * v;
        v = rho * v + e(rng);
    }
    return x;
}

TEST(Convergence, AutocovarianceMatchesTheLiteralSum) {
    const std::vector<double> x = ar1(0.7, 37, 1);
    const std::vector<double> acov = autocovariance(x);
    double mean = 0;
    const double n = static_cast<double>(x.size());
    for (double v : x) mean += v / n;
    for (size_t t = 0; t < x.size(); ++t) {
        double s = 0;
        for (size_t i = 0; i + t < x.size(); ++i) s += (x[i] - mean) * (x[i + t] - mean);
        EXPECT_NEAR(acov[t], s / n, 1e-12) << t;
    }
}

TEST(Convergence, NormalQuantile) {
    struct Case {
        double p, z;
    };
    const Case cases[] = {{0.5, 0},
                          {0.975, 1.959963984540054},
                          {0.025, -1.959963984540054},
                          {0.001, -3.090232306167814},
                          {1e-10, -6.361340902404056},
                          {0.8, 0.8416212335729143}};
    for (const Case& c : cases) EXPECT_NEAR(normal_quantile(c.p), c.z, 1e-12) << c.p;
}

TEST(Convergence, RankNormalisationSharesTiedRanks) {
    const Chains z = rank_normalise({{1, 2}, {2, 3}});
    // Ranks 1, 2.5, 2.5, 4 of S = 4 draws.
    EXPECT_DOUBLE_EQ(z[0][0], normal_quantile((1 - 0.375) / 4.25));
    EXPECT_DOUBLE_EQ(z[0][1], 0.0 + normal_quantile((2.5 - 0.375) / 4.25));
    EXPECT_EQ(z[0][1], z[1][0]);
    EXPECT_DOUBLE_EQ(z[1][1], normal_quantile((4 - 0.375) / 4.25));
}

TEST(Convergence, EffectiveSizeOfAutocorrelatedSeries) {
    // Over seeds the ratio to the true size spreads by 3% to 4% (standard
    // deviation) at these lengths; the bound allows nearly 4 of them.
    struct Case {
        double rho;
        size_t n;
        size_t chains;
    };
    const Case cases[] = {
        {0.0, 8000, 1}, {0.5, 30000, 1}, {0.9, 100000, 1}, {0.5, 8000, 4}, {-0.3, 20000, 1}};
    for (const Case& c : cases) {
        Chains chains;
        for (size_t m = 0; m < c.chains; ++m) chains.push_back(ar1(c.rho, c.n, 100 + m));
        const double expected = static_cast<double>(c.chains * c.n) * (1 - c.rho) / (1 + c.rho);
        EXPECT_NEAR(effective_size(chains) / expected, 1, 0.15) << c.rho << " " << c.chains;
        EXPECT_NEAR(bulk_ess(chains) / expected, 1, 0.15) << c.rho << " " << c.chains;
    }
}

TEST(Convergence, EffectiveSizeOfChainsOfUnequalLength) {
    const double ess = bulk_ess({ar1(0, 1000, 7), ar1(0, 3000, 8)});
    EXPECT_NEAR(ess / 4000, 1, 0.15);
}

TEST(Convergence, RhatTellsChainsApart) {
    struct Case {
        const char* what;
        Chains chains;
        double low, high;
    };
    const Case cases[] = {
        {"same law", {ar1(0.3, 2000, 1), ar1(0.3, 2000, 2), ar1(0.3, 2000, 3)}, 0.99, 1.01},
        {"shifted means", {ar1(0.3, 2000, 1), ar1(0.3, 2000, 2, 1.0)}, 1.1, 10},
        // Equal means, unequal spreads: only the folded draws see it.
        {"unequal spreads", {ar1(0, 4000, 1), ar1(0, 4000, 2, 0, 3)}, 1.1, 10},
        // One chain whose first half differs from its second.
        {"drift within a chain",
         {[] {
             std::vector<double> x = ar1(0.3, 2000, 4);
             for (size_t i = 1000; i < 2000; ++i) x[i] += 1;
             return x;
         }()},
         1.1,
         10},
    };
    for (const Case& c : cases) {
        const double rhat = split_rhat(c.chains);
        EXPECT_GT(rhat, c.low) << c.what;
        EXPECT_LT(rhat, c.high) << c.what;
    }
}

TEST(Convergence, DrawsNearTheLargestDoubleGiveTheDiagnosticsOfAnyScale) {
    // The diagnostics do not depend on the unit: the same chains times 1e307
    // give the same figures, where sums of squares would overflow.
    const Chains chains{ar1(0.5, 2000, 1), ar1(0.5, 2000, 2, 0.3)};
    Chains huge = chains;
    for (std::vector<double>& c : huge) {
        for (double& v : c) v *= 1e307;
    }
    EXPECT_NEAR(effective_size(huge), effective_size(chains), 1e-9 * effective_size(chains));
    EXPECT_DOUBLE_EQ(bulk_ess(huge), bulk_ess(chains));
    EXPECT_DOUBLE_EQ(split_rhat(huge), split_rhat(chains));
    // Draws of both signs near the largest double: their distances to the
    // median are beyond it.
    const Chains extreme{{1e308, -1e308, 1.7e308, -1e308, 1e308, -1.7e308},
                         {-1e308, 1.5e308, -1.5e308, 1e308, 1e308, -1e308}};
    EXPECT_TRUE(std::isfinite(split_rhat(extreme)));
    EXPECT_TRUE(std::isfinite(effective_size(extreme)));
}

TEST(Convergence, InfiniteAndNanDraws) {
    const double inf = std::numeric_limits<double>::infinity();
    // Infinite draws are ranked like any other: the largest.
    Chains with_inf{ar1(0.3, 400, 1), ar1(0.3, 400, 2)};
    const double rhat = split_rhat(with_inf);
    const double ess = bulk_ess(with_inf);
    double* top = &with_inf[0][0];  // the largest draw of both chains
    for (std::vector<double>& c : with_inf) {
        for (double& v : c) top = v > *top ? &v : top;
    }
    *top = inf;
    EXPECT_DOUBLE_EQ(bulk_ess(with_inf), ess);
    EXPECT_NEAR(split_rhat(with_inf), rhat, 1e-3);
    // Most draws at +infinity, the median among them.
    EXPECT_FALSE(std::isnan(split_rhat({{inf, inf, inf, 1}, {inf, inf, 2, inf}})));
    with_inf[1][7] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(std::isnan(split_rhat(with_inf)));
    EXPECT_TRUE(std::isnan(bulk_ess(with_inf)));
}

TEST(Convergence, DrawsThatDoNotVary) {
    EXPECT_TRUE(std::isnan(split_rhat({{2, 2, 2, 2}, {2, 2, 2, 2}})));
    EXPECT_TRUE(std::isinf(split_rhat({{2, 2, 2, 2}, {3, 3, 3, 3}})));
    EXPECT_TRUE(std::isnan(bulk_ess({{2, 2, 2, 2, 2, 2, 2, 2}})));
    EXPECT_TRUE(std::isnan(bulk_ess({{1, 2, 3}})));  // too short to tell
}

}  // namespace
}  // namespace tarvek
