// Exact distribution functions and a chi-square goodness-of-fit test for the
// statistical tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace tarvek::testing {

inline double normal_cdf(double z) {
    return 0.5 * std::erfc(-z / std::sqrt(2.0));
}

// Regularised lower incomplete gamma function P(a, x): series below a + 1,
// continued fraction (modified Lentz) above.
inline double gamma_p(double a, double x) {
    if (x <= 0) return 0;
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

// Probability that a chi-square variable with df degrees of freedom exceeds x.
inline double chi_square_tail(double x, int df) {
    return 1 - gamma_p(df / 2.0, x / 2.0);
}

// Counts values of the exact CDF of independent draws into equiprobable bins
// and returns the chi-square tail probability of the counts.
class UniformBins {
  public:
    explicit UniformBins(int bins) : counts_(bins, 0) {}
    void add(double cdf_value) {
        int b = static_cast<int>(cdf_value * static_cast<double>(counts_.size()));
        if (b < 0) b = 0;
        if (b >= static_cast<int>(counts_.size())) b = static_cast<int>(counts_.size()) - 1;
        ++counts_[b];
        ++n_;
    }
    double p_value() const {
        const double expected = static_cast<double>(n_) / static_cast<double>(counts_.size());
        double chi2 = 0;
        for (int64_t c : counts_) {
            const double d = static_cast<double>(c) - expected;
            chi2 += d * d / expected;
        }
        return chi_square_tail(chi2, static_cast<int>(counts_.size()) - 1);
    }

  private:
    std::vector<int64_t> counts_;
    int64_t n_ = 0;
};

}  // namespace tarvek::testing
