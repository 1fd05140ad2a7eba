/*
 * Checks the mean, standard deviation, median, shortest (HPD) interval and density curve of a set
 * of draws against values worked out by hand or known for the normal distribution. Later tests put
 * the same functions through draws near the largest double, where plain sums, squares and
 * differences overflow, and through infinities and NaN. Together they fix the convention for
 * undefined results: the scalar summaries and interval bounds become NaN, while the density uses
 * the finite draws and is empty when there are none.
 */
#include "summary/sample_stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace tarvek {
namespace {

// The sum is 40 over 8 draws, and the squared deviations 9, 1, 1, 1, 0, 0, 4 and 16 add up to 32.
// With an even count the median is halfway between the middle two, 4 and 5. One draw has no sd
// because the divisor would be 0.
TEST(SampleStats, MeanAndSd) {
    const std::vector<double> x{2, 4, 4, 4, 5, 5, 7, 9};
    EXPECT_DOUBLE_EQ(sample_mean(x), 5);
    EXPECT_DOUBLE_EQ(sample_sd(x), std::sqrt(32.0 / 7));  // divisor n - 1
    EXPECT_DOUBLE_EQ(sample_median(x), 4.5);
    EXPECT_TRUE(std::isnan(sample_mean(std::vector<double>{})));
    EXPECT_TRUE(std::isnan(sample_sd(std::vector<double>{1})));
}

TEST(SampleStats, HpdIsTheShortestInterval) {
    std::vector<double> one_to_twenty;
    for (int i = 1; i <= 20; ++i) one_to_twenty.push_back(i);
    // A long right tail: the shortest interval starts at the smallest draw.
    std::vector<double> skewed;
    // The first 90 draws run from 0 to 0.89 in steps of 0.01; the last ten jump to 100 up to 109.
    for (int i = 0; i < 100; ++i) skewed.push_back(i < 90 ? i * 0.01 : 10.0 + i);
    struct Case {
        std::vector<double> x;
        double mass, low, high;
    };
    // An interval spans ceil(mass * n) sorted draws, and the narrowest such window wins. In the
    // last case that is 3 of 5, with widths 10.5, 1 and 19.5, so the middle window is chosen. The
    // draws {5, 1, 3} show that the input need not be sorted.
    const Case cases[] = {
        {one_to_twenty, 0.95, 1, 19},  // 19 draws of 20, every window equally long: the first
        {{5, 1, 3}, 0.95, 1, 5},       // ceil(2.85) = all three
        {{7}, 0.95, 7, 7},
        {skewed, 0.9, 0, 0.89},  // 90 draws in [0, 0.89], the outliers left out
        {{0, 10, 10.5, 11, 30}, 0.6, 10, 11},
    };
    for (const Case& c : cases) {
        const Interval i = hpd_interval(c.x, c.mass);
        EXPECT_DOUBLE_EQ(i.low, c.low) << c.x.size();
        EXPECT_DOUBLE_EQ(i.high, c.high) << c.x.size();
    }
}

TEST(SampleStats, NormalHpdAndDensity) {
    // The fixed seed gives the same draws on each run with a given standard library, so the
    // tolerances below are not at the mercy of chance.
    std::mt19937_64 rng(5);
    std::normal_distribution<double> normal(1.0, 2.0);
    std::vector<double> x(20000);
    for (double& v : x) v = normal(rng);
    // The 95% HPD of a normal is mean -+ 1.96 sd; its bounds' Monte Carlo
    // error here is about 0.05.
    const Interval i = hpd_interval(x);
    EXPECT_NEAR(i.low, 1 - 1.96 * 2, 0.15);
    EXPECT_NEAR(i.high, 1 + 1.96 * 2, 0.15);
    const DensityCurve d = density_curve(x, 200);
    double area = 0, peak = 0;
    // The trapezoid rule over the curve's points. An area near 1 shows that the curve is scaled as
    // a density and that its range reaches far enough into the tails.
    for (size_t k = 1; k < d.x.size(); ++k)
        area += (d.x[k] - d.x[k - 1]) * (d.y[k] + d.y[k - 1]) / 2;
    for (double y : d.y) peak = std::max(peak, y);
    EXPECT_NEAR(area, 1, 1e-3);
    EXPECT_NEAR(peak, 1 / (2 * std::sqrt(2 * std::acos(-1.0))), 0.01);      // 0.1995
    EXPECT_EQ(density_curve(std::vector<double>{3, 3, 3}).x.size(), 160u);  // a peak, not NaN
    EXPECT_FALSE(std::isnan(density_curve(std::vector<double>{3, 3, 3}).y[80]));
}

TEST(SampleStats, DrawsNearTheLargestDoubleGiveFiniteSummaries) {
    struct Case {
        std::vector<double> x;
        double mean, sd, median, low, high;
    };
    const double big = 1e308;
    // In the third case the mean is (-1 - 1 + 0.5 + 1) / 4 = -1/8 of big, and the squared
    // deviations sum to 3.1875, which over 3 gives 1.0625. Computed plainly, big squared is
    // infinite, and so is the sum 1.7e308 + 1.6e308 in the fourth.
    const Case cases[] = {
        {{big, big, big}, big, 0, big, big, big},
        {{big, -big, big, -big}, 0, big * std::sqrt(4.0 / 3), 0, -big, big},
        {{-big, -big, big / 2, big}, -big / 8, big * std::sqrt(1.0625), -big / 4, -big, big},
        {{1.7e308, 1.6e308}, 1.65e308, 0.05e308 * std::sqrt(2.0), 1.65e308, 1.6e308, 1.7e308},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(sample_mean(c.x), c.mean) << c.x[1];
        EXPECT_DOUBLE_EQ(sample_sd(c.x), c.sd) << c.x[1];
        EXPECT_DOUBLE_EQ(sample_median(c.x), c.median) << c.x[1];
        const Interval i = hpd_interval(c.x);
        EXPECT_EQ(i.low, c.low) << c.x[1];
        EXPECT_EQ(i.high, c.high) << c.x[1];
        const DensityCurve d = density_curve(c.x);
        ASSERT_EQ(d.x.size(), 160u);
        for (size_t k = 0; k < d.x.size(); ++k) {
            EXPECT_TRUE(std::isfinite(d.x[k]) && std::isfinite(d.y[k])) << c.x[1] << " " << k;
        }
        // The first case has an sd of 0, and its grid must still have some width at 1e308, where
        // adding a small constant would change nothing.
        EXPECT_LT(d.x.front(), d.x.back());
    }
    // Both intervals of 3 draws of 4 are wider than the largest double; the
    // second is the shorter.
    const Interval i = hpd_interval(std::vector<double>{-1.7e308, -big, big, 1.2e308}, 0.75);
    EXPECT_EQ(i.low, -big);
    EXPECT_EQ(i.high, 1.2e308);
}

TEST(SampleStats, InfiniteAndNanDraws) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(sample_mean(std::vector<double>{1, inf, 2}), inf);
    EXPECT_EQ(sample_mean(std::vector<double>{1, -inf}), -inf);
    EXPECT_TRUE(std::isnan(sample_mean(std::vector<double>{inf, -inf})));
    EXPECT_TRUE(std::isnan(sample_sd(std::vector<double>{1, inf, 2})));
    EXPECT_EQ(sample_median(std::vector<double>{1, inf, inf}), inf);
    // ceil(0.6 * 3) = 2 draws are needed, so the window from 1 to 2 is chosen over the infinitely
    // wide one.
    const Interval with_inf = hpd_interval(std::vector<double>{1, 2, inf}, 0.6);
    EXPECT_EQ(with_inf.low, 1);
    EXPECT_EQ(with_inf.high, 2);
    // NaN: nothing can be told, and nothing is sorted with it.
    const std::vector<double> with_nan{3, nan, 1, 2};
    EXPECT_TRUE(std::isnan(sample_mean(with_nan)));
    EXPECT_TRUE(std::isnan(sample_sd(with_nan)));
    EXPECT_TRUE(std::isnan(sample_median(with_nan)));
    EXPECT_TRUE(std::isnan(hpd_interval(with_nan).low));
    EXPECT_TRUE(std::isnan(hpd_interval(with_nan).high));
    // The density is that of the finite draws.
    const DensityCurve d = density_curve(std::vector<double>{1, 2, inf, nan, 3, -inf});
    const DensityCurve finite = density_curve(std::vector<double>{1, 2, 3});
    EXPECT_EQ(d.x, finite.x);
    EXPECT_EQ(d.y, finite.y);
    EXPECT_TRUE(density_curve(std::vector<double>{inf, nan}).x.empty());
}

}  // namespace
}  // namespace tarvek
