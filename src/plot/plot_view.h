// The base of every plot of the figure: a chart with its title, value axes,
// a legend at the bottom and rendering into any painter (screen, image, SVG
// or PDF). Each plot is a small subclass that only adds its data.
#pragma once

#include <QChartView>
#include <QString>
#include <QValueAxis>

namespace tarvek {

// The colour of chain k (from 0) wherever chains are drawn together.
QColor chain_colour(size_t k);

class PlotView : public QChartView {
    Q_OBJECT
  public:
    explicit PlotView(QWidget* parent = nullptr);

    // Draws the chart into `target` of `painter`, as vectors where the
    // painter's device allows.
    void render_into(QPainter& painter, const QRectF& target);

  protected:
    // Removes every series and axis and sets the title.
    void reset(const QString& title);

    // A value axis on the given side running from `min` to `max` (widened
    // when they are equal), attached to every series already in the chart.
    QValueAxis* add_value_axis(Qt::Alignment side, const QString& title, double min, double max);

    // Adds a series; `in_legend` false hides its legend entry.
    void add_series(QAbstractSeries* series, bool in_legend = true);

    // Shows `text` in the chart's title when there is nothing to draw.
    void show_nothing(const QString& title, const QString& why);
};

}  // namespace tarvek
