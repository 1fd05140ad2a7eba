#include "summary/regression_curve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tarvek {
namespace {

// A table of rows with the given intercepts and coefficients of one factor.
ResultsTable rows_of(const std::vector<double>& a0, const std::vector<double>& alpha) {
    ResultsTable t;
    t.nb_pop = 3;
    t.factors = {1, false};
    t.a0 = a0;
    t.coefficient = {alpha};
    return t;
}

double logistic(double v) {
    return 1 / (1 + std::exp(-v));
}

TEST(RegressionCurve, FOfTheFactorAsTheRunNormalisedIt) {
    // Values 1, 2, 3: mean 2, sd sqrt(2/3) with divisor n, as the run normalises.
    const std::vector<double> raw{3, 1, 2};
    const double sd = std::sqrt(2.0 / 3.0);
    // Two chains, rows (a0, alpha): the second row of chain 2 leaves the factor out.
    const std::vector<ResultsTable> chains{rows_of({-1, -2}, {0.5, 1.0}),
                                           rows_of({-1.5, -1}, {-0.5, 0})};
    const RegressionCurve c = regression_curve(chains, 0, raw, 3);
    ASSERT_EQ(c.x, (std::vector<double>{1, 2, 3}));
    for (size_t p = 0; p < 3; ++p) {
        const double z = (c.x[p] - 2) / sd;
        std::vector<double> at{logistic(-1 + 0.5 * z), logistic(-2 + z), logistic(-1.5 - 0.5 * z),
                               logistic(-1)};
        EXPECT_NEAR(c.mean[p], (at[0] + at[1] + at[2] + at[3]) / 4, 1e-12) << p;
        std::sort(at.begin(), at.end());
        // 2.5% of 4 sorted values: 0.075 of the way from the first to the second.
        EXPECT_NEAR(c.low[p], at[0] + 0.075 * (at[1] - at[0]), 1e-12) << p;
        EXPECT_NEAR(c.high[p], at[2] + 0.925 * (at[3] - at[2]), 1e-12) << p;
    }
    // At the mean of the factor only a0 counts: a positive alpha raises F above it.
    EXPECT_GT(regression_curve({rows_of({0}, {1})}, 0, raw, 3).mean[2], 0.5);
}

TEST(RegressionCurve, NothingToDraw) {
    const std::vector<ResultsTable> chains{rows_of({-1}, {0.5})};
    EXPECT_TRUE(regression_curve(chains, 0, {2, 2, 2}).x.empty());  // one value
    EXPECT_TRUE(regression_curve(chains, 0, {1, NAN, 2}).x.empty());
    EXPECT_TRUE(regression_curve(chains, 0, {}).x.empty());
    EXPECT_TRUE(regression_curve(chains, 1, {1, 2, 3}).x.empty());  // no such factor
    EXPECT_TRUE(regression_curve({rows_of({}, {})}, 0, {1, 2, 3}).x.empty());
}

}  // namespace
}  // namespace tarvek
