// The posterior density of one coefficient over the rows whose model holds
// its term, with its 95% HPD interval shaded and the term's inclusion
// probability in the title; with several chains, each chain's density too and
// R-hat. A term in fewer than min_interval_rows rows gets a line saying so
// instead.
#pragma once

#include <vector>

#include "plot/plot_view.h"
#include "summary/posterior_summary.h"

namespace tarvek {

class CoefficientPlot : public PlotView {
    Q_OBJECT
  public:
    using PlotView::PlotView;

    // `draws` are the coefficient's values in the rows holding its term;
    // `chain_draws` the same chain by chain, drawn each in its colour when
    // there are several chains.
    void show_coefficient(const QuantitySummary& coefficient, double inclusion,
                          const std::vector<double>& draws,
                          const std::vector<std::vector<double>>& chain_draws = {});
};

}  // namespace tarvek
