// F of every population: posterior mean and 95% HPD interval.
#pragma once

#include <vector>

#include "plot/plot_view.h"
#include "summary/posterior_summary.h"

namespace tarvek {

class IntervalBars;

class FPlot : public PlotView {
    Q_OBJECT
  public:
    explicit FPlot(QWidget* parent = nullptr);

    // `f` holds the summaries of F_1 ... F_n in population order.
    void show_f(const std::vector<QuantitySummary>& f);

  private:
    IntervalBars* bars_;  // every interval and mean, drawn in one pass
};

}  // namespace tarvek
