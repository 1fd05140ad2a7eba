#include "summary/sample_stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace tarvek {
namespace {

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
    for (int i = 0; i < 100; ++i) skewed.push_back(i < 90 ? i * 0.01 : 10.0 + i);
    struct Case {
        std::vector<double> x;
        double mass, low, high;
    };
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
    for (size_t k = 1; k < d.x.size(); ++k)
        area += (d.x[k] - d.x[k - 1]) * (d.y[k] + d.y[k - 1]) / 2;
    for (double y : d.y) peak = std::max(peak, y);
    EXPECT_NEAR(area, 1, 1e-3);
    EXPECT_NEAR(peak, 1 / (2 * std::sqrt(2 * std::acos(-1.0))), 0.01);      // 0.1995
    EXPECT_EQ(density_curve(std::vector<double>{3, 3, 3}).x.size(), 160u);  // a peak, not NaN
    EXPECT_FALSE(std::isnan(density_curve(std::vector<double>{3, 3, 3}).y[80]));
}

}  // namespace
}  // namespace tarvek
