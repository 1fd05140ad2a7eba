// The regression's answer along one factor: the F that the model gives a
// population with a given value of the factor (the other factors at their
// mean), over the posterior. F = 1 / (1 + theta) with ln theta centred on
// -(a0 + alpha_k z), z the value normalised as the run normalised the factor,
// so the curve is 1 / (1 + exp(-(a0 + alpha_k z))) row by row.
#pragma once

#include <cstdint>
#include <vector>

#include "summary/results_reader.h"

namespace tarvek {

struct RegressionCurve {
    std::vector<double> x;     // the factor's raw values, over its range
    std::vector<double> mean;  // posterior mean of the curve at x
    std::vector<double> low;   // 2.5% and 97.5% posterior quantiles at x
    std::vector<double> high;
};

// The curve of factor `k` (from 0) over the range of `raw` (its values in the
// populations, as the factor file or table gives them) at `points` points,
// from every row of every chain (alpha_k is 0 in rows whose model leaves the
// factor out). Empty when the factor's values are all equal or not finite, or
// there are no rows.
RegressionCurve regression_curve(const std::vector<ResultsTable>& chains, int32_t k,
                                 const std::vector<double>& raw, int32_t points = 60);

}  // namespace tarvek
