#include "plot/trace_plot.h"

#include <QLineSeries>
#include <QPen>
#include <algorithm>

namespace tarvek {

void TracePlot::show_trace(const QString& title, const QString& name,
                           const std::vector<int32_t>& iteration,
                           const std::vector<double>& values) {
    if (values.empty()) return show_nothing(title, "no rows");
    reset(title);
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) points.append(QPointF(iteration[i], values[i]));
    auto* line = new QLineSeries;
    line->replace(points);
    line->setPen(QPen(QColor(30, 70, 130), 1));
    add_series(line);
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    add_value_axis(Qt::AlignBottom, "iteration", iteration.front(), iteration.back())
        ->setLabelFormat("%d");
    add_value_axis(Qt::AlignLeft, name, *low, *high);
    chart()->legend()->setVisible(false);
}

}  // namespace tarvek
