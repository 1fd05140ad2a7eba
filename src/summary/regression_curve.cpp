/*
 * Evaluates a logistic curve on an even grid of factor values for every posterior row, then
 * reduces the rows at each point to a mean and two quantiles. Unusable input returns before the
 * first point is stored, so the four vectors have equal length.
 */
#include "summary/regression_curve.h"

#include <algorithm>
#include <cmath>

#include "input/factor_file.h"

namespace tarvek {

namespace {

// The value at probability p of sorted values (linear between order statistics).
double quantile_of_sorted(const std::vector<double>& v, double p) {
    // Five values at p = 0.025 give 0.1, a tenth of the way from v[0] to v[1]. An empty v would
    // make size() - 1 wrap around.
    const double at = p * static_cast<double>(v.size() - 1);
    const size_t i = static_cast<size_t>(at);
    if (i + 1 >= v.size()) return v.back();
    return v[i] + (at - static_cast<double>(i)) * (v[i + 1] - v[i]);
}

}  // namespace

RegressionCurve regression_curve(const std::vector<ResultsTable>& chains, int32_t k,
                                 const std::vector<double>& raw, int32_t points) {
    RegressionCurve curve;
    if (raw.empty() || points < 2 || k < 0) return curve;
    if (!std::all_of(raw.begin(), raw.end(), [](double v) { return std::isfinite(v); }))
        return curve;
    // Normalised as the run normalised it: mean 0, variance 1 (divisor n).
    const int32_t n = static_cast<int32_t>(raw.size());
    const double m = column_mean(raw.data(), n);
    const double sd = std::sqrt(column_variance(raw.data(), m, n));
    // The negated test also catches NaN; a zero sd would divide by zero in z below.
    if (!(sd > 0) || !std::isfinite(sd)) return curve;
    const auto [lowest, highest] = std::minmax_element(raw.begin(), raw.end());
    size_t rows = 0;
    for (const ResultsTable& t : chains) {
        if (static_cast<size_t>(k) >= t.coefficient.size()) return curve;
        rows += t.a0.size();
    }
    if (rows == 0) return curve;
    // Each point overwrites the whole buffer, so the order left by the previous sort does not
    // matter.
    std::vector<double> at_x(rows);
    for (int32_t p = 0; p < points; ++p) {
        const double x = *lowest + (*highest - *lowest) * p / (points - 1);
        const double z = (x - m) / sd;
        size_t r = 0;
        double sum = 0;
        for (const ResultsTable& t : chains) {
            const std::vector<double>& alpha = t.coefficient[static_cast<size_t>(k)];
            for (size_t i = 0; i < t.a0.size(); ++i) {
                // A row without the factor has alpha 0 and adds the same value at every x, which
                // flattens the averaged curve.
                at_x[r] = 1 / (1 + std::exp(-(t.a0[i] + alpha[i] * z)));
                sum += at_x[r++];
            }
        }
        std::sort(at_x.begin(), at_x.end());
        curve.x.push_back(x);
        curve.mean.push_back(sum / static_cast<double>(rows));
        curve.low.push_back(quantile_of_sorted(at_x, 0.025));
        curve.high.push_back(quantile_of_sorted(at_x, 0.975));
    }
    return curve;
}

}  // namespace tarvek
