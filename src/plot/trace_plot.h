// The trace of one column against the iteration, to judge convergence.
#pragma once

#include <vector>

#include "plot/plot_view.h"

namespace tarvek {

class TracePlot : public PlotView {
    Q_OBJECT
  public:
    using PlotView::PlotView;

    void show_trace(const QString& title, const QString& name,
                    const std::vector<int32_t>& iteration, const std::vector<double>& values);
};

}  // namespace tarvek
