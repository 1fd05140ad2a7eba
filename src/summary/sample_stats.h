// Summaries of one sample of draws: mean, standard deviation, highest-density
// interval and a smoothed density for plotting.
#pragma once

#include <span>
#include <vector>

namespace tarvek {

// Draws of any size, up to the largest finite double, give finite summaries
// unless the true value is beyond the range of double (the sd of draws near
// +-1.8e308). An infinite draw makes the mean infinite (NaN when both signs
// occur) and the sd NaN; a NaN draw makes every summary NaN.

// A power of two at or above the largest finite |draw|, kept between 2^-1000
// and 2^1000 (1 when no draw is finite and non-zero). The draws divided by it
// are small enough that neither their sums nor their squares overflow, and
// the division is exact, so that sums taken that way have the same digits.
double magnitude_scale(std::span<const double> x);

// Mean of the draws; NaN when there are none.
double sample_mean(std::span<const double> x);

// Standard deviation with divisor n - 1; NaN with fewer than 2 draws.
double sample_sd(std::span<const double> x);

// Median of the draws; NaN when there are none or one is NaN.
double sample_median(std::span<const double> x);

struct Interval {
    double low;
    double high;
};

// The shortest interval holding ceil(mass * n) of the n draws (the first one
// when several are equally short); NaN bounds when there are no draws or a
// draw is NaN.
Interval hpd_interval(std::span<const double> x, double mass = 0.95);

// A density estimate on an even grid of `points` abscissae.
struct DensityCurve {
    std::vector<double> x;  // grid, from below the smallest draw to above the largest
    std::vector<double> y;  // estimated density at each grid point
};

// Gaussian-kernel density of the finite draws with the normal-reference
// bandwidth 0.9 min(sd, IQR / 1.34) n^(-1/5); empty with no finite draws.
// Equal draws get a narrow peak instead of a zero bandwidth. The grid stays
// within the range of double.
DensityCurve density_curve(std::span<const double> x, int points = 160);

}  // namespace tarvek
