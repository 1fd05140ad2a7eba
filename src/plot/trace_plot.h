// The trace of one column against the iteration, one line per chain in the
// chain's colour, to judge convergence; with several chains R-hat is in the
// legend.
#pragma once

#include <cstdint>
#include <vector>

#include "plot/plot_view.h"

namespace tarvek {

// One chain's column and the iterations of its rows.
struct TraceLine {
    const std::vector<int32_t>* iteration;
    const std::vector<double>* values;
};

class TracePlot : public PlotView {
    Q_OBJECT
  public:
    using PlotView::PlotView;
    // `rhat` is said in the legend when there are several chains.
    void show_trace(const QString& title, const QString& name, const std::vector<TraceLine>& chains,
                    double rhat);
};

}  // namespace tarvek
