/*
 * Tests whether counts fall evenly over bins: the statistic, built from deviations from the mean
 * count, goes through chi_square_tail to gamma_p, whose result is the probability below it and is
 * taken from 1.
 */
#include "summary/chi_square.h"

#include <cmath>

namespace tarvek {

// Series below a + 1, continued fraction (modified Lentz) above.
double gamma_p(double a, double x) {
    if (x <= 0) return 0;
    // Taken in logarithms because x^a and the gamma function overflow for large a.
    const double log_front = a * std::log(x) - x - std::lgamma(a);
    if (x < a + 1) {
        double term = 1 / a, sum = term;
        for (int n = 1; n < 10000 && term > sum * 1e-17; ++n) {
            term *= x / (a + n);
            sum += term;
        }
        return sum * std::exp(log_front);
    }
    const double tiny = 1e-300;
    double b = x + 1 - a, c = 1 / tiny, d = 1 / b, h = d;
    for (int i = 1; i < 10000; ++i) {
        const double an = -i * (i - a);
        b += 2;
        d = an * d + b;
        // Keeps the divisions of the recurrence away from 0.
        if (std::fabs(d) < tiny) d = tiny;
        c = b + an / c;
        if (std::fabs(c) < tiny) c = tiny;
        d = 1 / d;
        const double step = d * c;
        h *= step;
        if (std::fabs(step - 1) < 1e-16) break;
    }
    return 1 - std::exp(log_front) * h;
}

double chi_square_tail(double x, int df) {
    return 1 - gamma_p(df / 2.0, x / 2.0);
}

ChiSquareTest uniform_chi_square(std::span<const int64_t> counts) {
    int64_t n = 0;
    for (int64_t c : counts) n += c;
    // No counts would divide by 0 below, and a single bin leaves 0 degrees of freedom.
    if (n == 0 || counts.size() < 2) return {};
    // Counts 10, 20, 30 expect 20 each: 5 + 0 + 5 = 10, with 2 degrees of freedom and a tail of
    // about 0.0067.
    const double expected = static_cast<double>(n) / static_cast<double>(counts.size());
    double chi2 = 0;
    for (int64_t c : counts) {
        const double d = static_cast<double>(c) - expected;
        chi2 += d * d / expected;
    }
    return {chi2, chi_square_tail(chi2, static_cast<int>(counts.size()) - 1)};
}

}  // namespace tarvek
