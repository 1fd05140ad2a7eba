// The chi-square law's tail, for goodness-of-fit tests of counts in bins.
#pragma once

#include <cstdint>
#include <span>

namespace tarvek {

// Regularised lower incomplete gamma function P(a, x).
double gamma_p(double a, double x);

// Probability that a chi-square variable with df degrees of freedom exceeds x.
double chi_square_tail(double x, int df);

// The chi-square statistic of counts against equal expected counts, and its
// tail probability (bins - 1 degrees of freedom); 1 when nothing is counted.
struct ChiSquareTest {
    double statistic = 0;
    double p_value = 1;
};
ChiSquareTest uniform_chi_square(std::span<const int64_t> counts);

}  // namespace tarvek
