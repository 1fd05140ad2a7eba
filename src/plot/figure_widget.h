// The whole figure: a title line, the model probabilities, F per population,
// one density per coefficient, F against each factor and the traces of the
// log-likelihood and sigma2 (each chain in its colour when there are several).
// The same widget is shown in the window and rendered to a file.
#pragma once

#include <QLabel>
#include <QSize>
#include <QString>
#include <QWidget>
#include <vector>

#include "plot/plot_input.h"

class QGridLayout;

namespace tarvek {

class ModelPlot;
class FPlot;
class CoefficientPlot;
class FactorPlot;
class TracePlot;
class PlotView;

class FigureWidget : public QWidget {
    Q_OBJECT
  public:
    explicit FigureWidget(QWidget* parent = nullptr);

    // Draws every plot from a reading that found rows.
    void show_input(const PlotInput& input);

    // The size the figure is rendered at in a file: room for every plot.
    QSize export_size() const;

    // Paints the figure (title and plots) into `painter`, whose device has
    // the widget's size.
    void paint_figure(QPainter& painter);

  private:
    // Places the coefficient plots, then the plots of F against each factor,
    // then the traces.
    void place_plots_of(size_t coefficients, size_t factors);

    QGridLayout* grid_;
    QLabel* title_;
    ModelPlot* models_;
    FPlot* f_;
    std::vector<CoefficientPlot*> coefficients_;
    std::vector<FactorPlot*> factor_plots_;
    TracePlot* log_lik_;
    TracePlot* sigma2_;
};

}  // namespace tarvek
