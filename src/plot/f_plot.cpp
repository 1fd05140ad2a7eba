/*
 * Draws an interval bar and a mean dot for each population, placed at x = 1, 2, 3 and so on in the
 * order given. show_f adds the legend's series first, collects the bars and their overall range,
 * then builds the axes and passes both to the IntervalBars object, which the constructor styles
 * and keeps in step with the chart's plot area. The x axis carries labels or numbers, depending on
 * how many populations there are and whether all have a label.
 */
#include "plot/f_plot.h"

#include <QCategoryAxis>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "plot/interval_bars.h"

namespace tarvek {

namespace {
const QColor bar_colour(70, 130, 180);
const QColor mean_colour(200, 60, 40);
constexpr qreal bar_width = 3;
constexpr qreal mean_size = 9;
constexpr size_t max_labels = 60;  // populations named by label; beyond, by number

// The step between labelled populations, 1, 2 or 5 times a power of 10: up to
// 20 labels of short numbers, up to 8 of numbers wide enough to collide.
double label_step(double n) {
    const double wanted = n / (n < 1000 ? 20 : 8);
    double step = 1;
    while (step < wanted) {
        if (2 * step >= wanted) return 2 * step;
        if (5 * step >= wanted) return 5 * step;
        step *= 10;
    }
    return step;
}
}  // namespace

FPlot::FPlot(QWidget* parent) : PlotView(parent), bars_(new IntervalBars(chart())) {
    bars_->set_bar_pen(QPen(bar_colour, bar_width));
    bars_->set_dot(mean_colour, mean_size);
    connect(chart(), &QChart::plotAreaChanged, this, [this] { bars_->follow_plot_area(); });
}

void FPlot::show_f(const std::vector<QuantitySummary>& f) {
    // Cleared before the empty case returns, so that bars of an earlier call do not stay.
    bars_->clear();
    if (f.empty()) return show_nothing("F per population", "no populations");
    reset("F per population: posterior mean and 95% HPD interval");
    const IntervalLegend legend = bars_->legend("95% HPD interval", "posterior mean");
    add_series(legend.bars);
    add_series(legend.dots);

    std::vector<IntervalBar> bars;
    bars.reserve(f.size());
    double low = f[0].hpd.low, high = f[0].hpd.high;
    for (size_t j = 0; j < f.size(); ++j) {
        bars.push_back({static_cast<double>(j + 1), f[j].hpd.low, f[j].hpd.high, f[j].mean});
        low = std::min(low, f[j].hpd.low);
        high = std::max(high, f[j].hpd.high);
    }
    const double n = static_cast<double>(f.size());
    // One empty label is enough to number all the populations.
    const bool labelled =
        f.size() <= max_labels &&
        std::all_of(f.begin(), f.end(), [](const QuantitySummary& q) { return !q.label.empty(); });
    QValueAxis* x = nullptr;
    if (labelled) {
        // The populations' own labels under their bars.
        auto* categories = new QCategoryAxis;
        categories->setTitleText("population");
        categories->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        // Each category is appended with its upper end, here j + 1, and the label sits on that
        // value, right under the bar. The first one starts at 0.5, half a unit before the first
        // bar.
        categories->setStartValue(0.5);
        size_t longest = 0;
        for (size_t j = 0; j < f.size(); ++j) {
            categories->append(QString::fromStdString(f[j].label), static_cast<double>(j + 1));
            longest = std::max(longest, f[j].label.size());
        }
        categories->setRange(0.5, n + 0.5);
        // Estimates the room from the longest label: 12 labels of 5 characters stay level, 10 of 7
        // are tilted.
        if (longest * f.size() > 60) categories->setLabelsAngle(-60);
        chart()->addAxis(categories, Qt::AlignBottom);
        // This axis is added to the chart directly, so the series must be attached by hand; they
        // have to be in the chart by now.
        for (QAbstractSeries* series : chart()->series()) series->attachAxis(categories);
        x = categories;
    } else {
        x = add_value_axis(Qt::AlignBottom, "population", 0.5, n + 0.5);
        x->setRange(0.5, n + 0.5);
        x->setTickType(QValueAxis::TicksDynamic);
        // Ticks are counted from 0, so they fall on multiples of the step: 45 populations get 5,
        // 10, up to 45.
        x->setTickAnchor(0);
        x->setTickInterval(label_step(n));
        x->setLabelFormat("%d");
    }
    // The padding never takes the axis outside 0 to 1: a range of 0.01 to 0.41 is padded by 0.02
    // and shown from 0 to 0.43.
    const double pad = (high - low) * 0.05;
    QValueAxis* y =
        add_value_axis(Qt::AlignLeft, "F", std::max(0.0, low - pad), std::min(1.0, high + pad));
    bars_->show(std::move(bars), x, y);
}

}  // namespace tarvek
