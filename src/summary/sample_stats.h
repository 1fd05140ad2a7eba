// Summaries of one sample of draws: mean, standard deviation, highest-density
// interval and a smoothed density for plotting.
#pragma once

#include <span>
#include <vector>

namespace tarvek {

// Mean of the draws; NaN when there are none.
double sample_mean(std::span<const double> x);

// Standard deviation with divisor n - 1; NaN with fewer than 2 draws.
double sample_sd(std::span<const double> x);

// Median of the draws; NaN when there are none.
double sample_median(std::span<const double> x);

struct Interval {
    double low;
    double high;
};

// The shortest interval holding ceil(mass * n) of the n draws (the first one
// when several are equally short); NaN bounds when there are no draws.
Interval hpd_interval(std::span<const double> x, double mass = 0.95);

// A density estimate on an even grid of `points` abscissae.
struct DensityCurve {
    std::vector<double> x;  // grid, from below the smallest draw to above the largest
    std::vector<double> y;  // estimated density at each grid point
};

// Gaussian-kernel density of the draws with the normal-reference bandwidth
// 0.9 min(sd, IQR / 1.34) n^(-1/5); empty with no draws. Equal draws get a
// narrow peak instead of a zero bandwidth.
DensityCurve density_curve(std::span<const double> x, int points = 160);

}  // namespace tarvek
