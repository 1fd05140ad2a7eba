// Bars of the posterior probability of every visited model, labelled with the
// factors each model holds.
#pragma once

#include <vector>

#include "plot/plot_view.h"
#include "summary/posterior_summary.h"

namespace tarvek {

class ModelPlot : public PlotView {
    Q_OBJECT
  public:
    using PlotView::PlotView;

    // Most probable model at the top; at most `most` models are drawn.
    void show_models(const std::vector<ModelShare>& models, size_t most = 10);
};

}  // namespace tarvek
