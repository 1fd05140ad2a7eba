// F of each population against the values of one factor: the posterior mean
// and 95% HPD interval of every population's F at its value of the factor,
// and the regression's curve with its 95% band over the factor's range.
#pragma once

#include <string>
#include <vector>

#include "plot/plot_view.h"
#include "summary/posterior_summary.h"
#include "summary/regression_curve.h"

namespace tarvek {

class IntervalBars;

class FactorPlot : public PlotView {
    Q_OBJECT
  public:
    explicit FactorPlot(QWidget* parent = nullptr);

    // `values` holds the factor's value in each population, `f` the summary
    // of each population's F, in the same order.
    void show_factor(const std::string& name, const std::vector<double>& values,
                     const std::vector<QuantitySummary>& f, const RegressionCurve& curve);

  private:
    IntervalBars* bars_;
};

}  // namespace tarvek
