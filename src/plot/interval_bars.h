// Many intervals with a dot at a value inside each, drawn by one item in one
// pass: a chart series per interval makes a figure of thousands of
// populations take minutes and hundreds of megabytes.
#pragma once

#include <QChart>
#include <QGraphicsItem>
#include <QLineSeries>
#include <QPen>
#include <QPointer>
#include <QScatterSeries>
#include <QValueAxis>
#include <vector>

namespace tarvek {

// One vertical bar from `low` to `high` at `x`, with a dot at `mark`.
struct IntervalBar {
    double x;
    double low;
    double high;
    double mark;
};

// Two empty series that only name the bars and the dots in a chart's legend,
// drawn as the bars draw them: one series per bar would take minutes.
struct IntervalLegend {
    QLineSeries* bars;
    QScatterSeries* dots;
};

// Drawn in the chart's plot area, in the coordinates of a horizontal and a
// vertical value axis; nothing while either is gone.
class IntervalBars : public QGraphicsItem {
  public:
    explicit IntervalBars(QChart* chart);

    // The bars to draw and the axes that place them.
    void show(std::vector<IntervalBar> bars, QValueAxis* x, QValueAxis* y);
    void clear();

    void set_bar_pen(const QPen& pen) { bar_pen_ = pen; }
    void set_dot(const QColor& colour, qreal size) {
        dot_colour_ = colour;
        dot_size_ = size;
    }

    // New series for the legend, named `bars` and `dots`, for the caller to
    // add to the chart.
    IntervalLegend legend(const QString& bars, const QString& dots) const;

    // The plot area moved or was resized.
    void follow_plot_area();

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

  private:
    QChart* chart_;
    std::vector<IntervalBar> bars_;
    QPointer<QValueAxis> x_;
    QPointer<QValueAxis> y_;
    QPen bar_pen_;
    QColor dot_colour_;
    qreal dot_size_ = 9;
};

}  // namespace tarvek
