/*
 * Sets up the chart frame the plots share and rebuilds it each time a plot is redrawn. A plot
 * calls reset() to empty the chart, then add_series() for its data, then add_value_axis(), which
 * attaches the new axis only to the series present at that moment. A series added later must be
 * attached to its axes by the caller.
 */
#include "plot/plot_view.h"

#include <QAbstractSeries>
#include <QLegendMarker>
#include <algorithm>
#include <cmath>

namespace tarvek {

namespace {

// Fixed decimals enough to tell the ticks apart; the general form for very
// large or small values.
QString label_format(double min, double max, int ticks) {
    const double step = (max - min) / std::max(1, ticks - 1);
    const double biggest = std::max(std::abs(min), std::abs(max));
    if (!(step > 0) || biggest >= 1e6 || biggest < 1e-3) return "%.3g";
    // A step of 0.05 gives 1.3, rounded up to 2 decimals; a step of 20 gives a negative number, so
    // 0. The 1e-9 keeps a rounding error in the logarithm of 0.1 from asking for a second decimal.
    const int decimals = std::max(0, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
    return QString("%.%1f").arg(decimals);
}

}  // namespace

QColor chain_colour(size_t k) {
    // Distinct for the eye, also in grey print.
    static const QColor colours[] = {
        QColor(31, 119, 180),  QColor(255, 127, 14), QColor(44, 160, 44),   QColor(214, 39, 40),
        QColor(148, 103, 189), QColor(140, 86, 75),  QColor(227, 119, 194), QColor(127, 127, 127)};
    return colours[k % std::size(colours)];
}

PlotView::PlotView(QWidget* parent) : QChartView(new QChart, parent) {
    setRenderHint(QPainter::Antialiasing);
    setMinimumSize(320, 240);
    chart()->legend()->setAlignment(Qt::AlignBottom);
    chart()->setMargins(QMargins(4, 4, 4, 4));
    QFont font = chart()->titleFont();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.1);
    chart()->setTitleFont(font);
}

void PlotView::render_into(QPainter& painter, const QRectF& target) {
    render(&painter, target, viewport()->rect(), Qt::IgnoreAspectRatio);
}

void PlotView::reset(const QString& title) {
    chart()->removeAllSeries();
    // removeAxis() hands ownership back to the caller, so the axis is deleted here;
    // removeAllSeries() has already deleted the series.
    for (QAbstractAxis* axis : chart()->axes()) {
        chart()->removeAxis(axis);
        delete axis;
    }
    chart()->setTitle(title);
    chart()->legend()->setVisible(true);
}

QValueAxis* PlotView::add_value_axis(Qt::Alignment side, const QString& title, double min,
                                     double max) {
    // An axis needs some width: 5 to 5 becomes 4.5 to 5.5, and 0 to 0 becomes -1 to 1.
    if (!(max > min)) {
        const double pad = min == 0 ? 1 : std::abs(min) * 0.1;
        min -= pad;
        max += pad;
    }
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setRange(min, max);
    // This can widen the range and change the number of ticks, so the label format is worked out
    // afterwards from the axis itself.
    axis->applyNiceNumbers();
    axis->setLabelFormat(label_format(axis->min(), axis->max(), axis->tickCount()));
    chart()->addAxis(axis, side);
    for (QAbstractSeries* series : chart()->series()) series->attachAxis(axis);
    return axis;
}

void PlotView::add_series(QAbstractSeries* series, bool in_legend) {
    chart()->addSeries(series);
    if (!in_legend) {
        for (QLegendMarker* marker : chart()->legend()->markers(series)) marker->setVisible(false);
    }
}

void PlotView::show_nothing(const QString& title, const QString& why) {
    reset(title + "<br>" + why);  // the title is rich text: a line break is <br>
    chart()->legend()->setVisible(false);
}

}  // namespace tarvek
