/*
 * Paints many intervals and their dots as a single graphics item on top of a chart. show stores
 * the bars and the axes, and paint converts values to pixels from the axes' current ranges, so a
 * changed range needs no new bars. The item is a child of the chart, which deletes it.
 */
#include "plot/interval_bars.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tarvek {

IntervalBars::IntervalBars(QChart* chart) : QGraphicsItem(chart), chart_(chart) {
    // Above the grid and the axes, with the series.
    setZValue(4);
}

void IntervalBars::show(std::vector<IntervalBar> bars, QValueAxis* x, QValueAxis* y) {
    bars_ = std::move(bars);
    // Guarded pointers: they turn null when the chart's axes are deleted, and paint checks for
    // that.
    x_ = x;
    y_ = y;
    update();
}

void IntervalBars::clear() {
    bars_.clear();
    update();
}

IntervalLegend IntervalBars::legend(const QString& bars, const QString& dots) const {
    auto* interval = new QLineSeries;
    interval->setName(bars);
    interval->setPen(bar_pen_);
    auto* marks = new QScatterSeries;
    marks->setName(dots);
    marks->setMarkerSize(dot_size_);
    marks->setColor(dot_colour_);
    marks->setBorderColor(dot_colour_);
    return {interval, marks};
}

void IntervalBars::follow_plot_area() {
    prepareGeometryChange();
}

QRectF IntervalBars::boundingRect() const {
    return chart_->plotArea();
}

void IntervalBars::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    // Written as !(max > min) so that NaN limits are refused along with empty ranges, which would
    // divide by zero below.
    if (bars_.empty() || !x_ || !y_ || !(x_->max() > x_->min()) || !(y_->max() > y_->min())) {
        return;
    }
    const QRectF area = chart_->plotArea();
    const double x_min = x_->min(), y_min = y_->min();
    const double x_scale = area.width() / (x_->max() - x_min);  // pixels per unit of x
    const double y_scale = area.height() / (y_->max() - y_min);
    // Pixel y grows downwards, so values are measured up from the bottom: 300 pixels for 0 to 0.6
    // put 0.3 at 150 above it.
    const auto at = [&](double x, double y) {
        return QPointF(area.left() + (x - x_min) * x_scale, area.bottom() - (y - y_min) * y_scale);
    };
    // Bars one unit of x apart get thinner, and their dots smaller, when
    // they are packed closer than the pen and the dot are wide.
    QPen pen = bar_pen_;
    // With a pen of 2, 10 pixels per unit keep 2, 2.5 give 1.5 and 1 gives 1. The inner max keeps
    // clamp's upper bound from falling below its lower one.
    pen.setWidthF(std::clamp(0.6 * x_scale, 1.0, std::max(1.0, bar_pen_.widthF())));
    const double dot = std::clamp(0.9 * x_scale, 2.0, std::max(2.0, dot_size_));

    QList<QLineF> lines;
    lines.reserve(static_cast<qsizetype>(bars_.size()));
    for (const IntervalBar& b : bars_) {
        if (std::isfinite(b.low) && std::isfinite(b.high))
            lines.append(QLineF(at(b.x, b.low), at(b.x, b.high)));
    }
    painter->save();
    painter->setClipRect(area);
    painter->setPen(pen);
    painter->drawLines(lines);
    painter->setPen(Qt::NoPen);
    painter->setBrush(dot_colour_);
    // A second pass puts the dots over the lines; drawEllipse takes radii, hence the halves.
    for (const IntervalBar& b : bars_) {
        if (std::isfinite(b.mark)) painter->drawEllipse(at(b.x, b.mark), dot / 2, dot / 2);
    }
    painter->restore();
}

}  // namespace tarvek
