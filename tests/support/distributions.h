// Exact distribution functions and a chi-square goodness-of-fit test for the
// statistical tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "summary/chi_square.h"

namespace tarvek::testing {

inline double normal_cdf(double z) {
    return 0.5 * std::erfc(-z / std::sqrt(2.0));
}

using tarvek::chi_square_tail;
using tarvek::gamma_p;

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
    }
    double p_value() const { return tarvek::uniform_chi_square(counts_).p_value; }

  private:
    std::vector<int64_t> counts_;
};

}  // namespace tarvek::testing
