#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

#include "run/pilot_phase.h"

namespace tarvek {
namespace {

ModelState tuning_state() {
    ModelState s;
    s.nb_pop = 2;
    s.nb_locus = 2;
    s.nb_factors = 1;
    s.acc_theta = {0.3 * 5000, 0.3 * 5000};
    s.acc_alpha = {0.3 * 5000};
    s.acc_a0 = 0.3 * 5000;
    s.acc_sigma = 0.3 * 5000;
    s.acc_p = 0.3 * 2 * 5000;
    s.var_prop_alpha = 0.5;
    s.var_prop_theta = 0.6;
    s.var_prop_sigma = 1.5;
    s.var_prop_p = 0.2;
    return s;
}

TEST(TuneProposals, RatesInsideTheBandChangeNothing) {
    ModelState s = tuning_state();
    tune_proposals(s, false, 5000);
    EXPECT_EQ(s.var_prop_alpha, 0.5);
    EXPECT_EQ(s.var_prop_theta, 0.6);
    EXPECT_EQ(s.var_prop_sigma, 1.5);
    EXPECT_EQ(s.var_prop_p, 0.2);
}

TEST(TuneProposals, HighRaisesLowLowersBothCanApply) {
    ModelState s = tuning_state();
    s.acc_sigma = 2300;           // 0.46
    s.acc_p = 1200;               // 0.12 over two loci
    s.acc_theta = {2500, 1000};   // 0.5 and 0.2
    s.acc_a0 = 0.45 * 5000;       // exactly 0.45 does not raise
    s.acc_alpha = {0.25 * 5000};  // exactly 0.25 does not lower
    tune_proposals(s, false, 5000);
    EXPECT_DOUBLE_EQ(s.var_prop_sigma, 1.8);
    EXPECT_EQ(s.var_prop_p, static_cast<double>(0.2 * (1.0L / static_cast<long double>(1.1))));
    EXPECT_EQ(s.var_prop_theta,
              static_cast<double>((0.6 * 1.2) * (1.0L / static_cast<long double>(1.2))));
    EXPECT_EQ(s.var_prop_alpha, 0.5);
}

TEST(TuneProposals, InteractionRateCountsOnlyWhenRequested) {
    ModelState s = tuning_state();
    s.acc_inter = 0;  // rate 0 lowers only when the interaction is in the model space
    tune_proposals(s, false, 5000);
    EXPECT_EQ(s.var_prop_alpha, 0.5);
    tune_proposals(s, true, 5000);
    EXPECT_LT(s.var_prop_alpha, 0.5);
}

TEST(TuneProposals, EmptyPilotRunLowersEverySetting) {
    ModelState s = tuning_state();
    s.acc_theta = {0, 0};
    s.acc_alpha = {0};
    s.acc_a0 = s.acc_sigma = s.acc_p = 0;
    tune_proposals(s, false, 0);  // every rate is 0/0
    EXPECT_LT(s.var_prop_alpha, 0.5);
    EXPECT_LT(s.var_prop_theta, 0.6);
    EXPECT_LT(s.var_prop_sigma, 1.5);
    EXPECT_LT(s.var_prop_p, 0.2);
}

TEST(EstimateRjProposals, MeanAndVarianceWithDivisorN) {
    ModelState s = tuning_state();
    s.nb_factors = 2;
    // values 1, 2, 3 of alpha_1 and 0, 0, 0 of alpha_2 over N = 3
    s.mean_alpha = {6.0, 0.0, 0.0};
    s.var_alpha = {0.1, 0.1, 0.1};
    const double sum_sq[] = {14.0, 0.0};
    s.mean_alpha_inter = 3.0;
    estimate_rj_proposals(s, sum_sq, 5.0, 3);
    EXPECT_DOUBLE_EQ(s.mean_alpha[0], 2.0);
    EXPECT_DOUBLE_EQ(s.var_alpha[0], 14.0 / 3 - 4.0);
    EXPECT_EQ(s.mean_alpha[1], 0.0);
    EXPECT_EQ(s.var_alpha[1], 0.0);
    EXPECT_DOUBLE_EQ(s.mean_alpha_inter, 1.0);
    EXPECT_DOUBLE_EQ(s.var_alpha_inter, 5.0 / 3 - 1.0);
}

// The pilot's estimate of a coefficient's mean and variance from the values it
// took, summed as the pilot phase sums them.
std::pair<double, double> pilot_estimate(const std::vector<double>& values) {
    ModelState s = tuning_state();
    s.mean_alpha = {0.0, 0.0};
    s.var_alpha = {0.0, 0.0};
    double sum_sq = 0;
    for (double x : values) {
        s.mean_alpha[0] += x;
        sum_sq += x * x;
    }
    const double sums[] = {sum_sq};
    estimate_rj_proposals(s, sums, 0.0, static_cast<int32_t>(values.size()));
    return {s.mean_alpha[0], s.var_alpha[0]};
}

TEST(RjVarianceEstimated, ACoefficientThatNeverMovedHasNoVariance) {
    // A constant coefficient leaves only rounding in E[x^2] - mean^2, on
    // either side of 0; none of it may pass for a variance.
    int rounding_left = 0;
    for (double c : {0.1, -0.37, 1.3, 2.9e-3, 417.5}) {
        for (int n : {3, 1000, 5000, 50000}) {
            const auto [mean, var] = pilot_estimate(std::vector<double>(size_t(n), c));
            if (var > 0) ++rounding_left;  // what a test for var > 0 let through
            EXPECT_FALSE(rj_variance_estimated(mean, var, n)) << c << " x " << n << ": " << var;
        }
    }
    EXPECT_GT(rounding_left, 0) << "the cases no longer show a positive rounding error";
}

TEST(RjVarianceEstimated, RealVariancesPassAndNonsenseDoesNot) {
    for (double c : {0.1, -0.37, 417.5}) {
        for (double relative_sd : {1e-5, 1e-2, 1.0}) {
            std::vector<double> values;
            for (int i = 0; i < 5000; ++i) values.push_back(c + (i % 2 ? 1 : -1) * relative_sd * c);
            const auto [mean, var] = pilot_estimate(values);
            EXPECT_TRUE(rj_variance_estimated(mean, var, 5000)) << c << " sd " << relative_sd;
        }
    }
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(rj_variance_estimated(0.0, 0.0, 100));
    EXPECT_FALSE(rj_variance_estimated(0.5, -1e-18, 100));
    EXPECT_FALSE(rj_variance_estimated(0.5, nan, 100));
    EXPECT_FALSE(rj_variance_estimated(0.5, inf, 100));
    EXPECT_FALSE(rj_variance_estimated(nan, 0.1, 100));
    EXPECT_TRUE(rj_variance_estimated(0.0, 1e-30, 100));  // tiny, but no rounding of a mean
}

}  // namespace
}  // namespace tarvek
