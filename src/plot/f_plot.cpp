#include "plot/f_plot.h"

#include <QLineSeries>
#include <QPen>
#include <QScatterSeries>
#include <algorithm>

namespace tarvek {

void FPlot::show_f(const std::vector<QuantitySummary>& f) {
    if (f.empty()) return show_nothing("F per population", "no populations");
    reset("F per population: posterior mean and 95% HPD interval");
    const QPen bar(QColor(70, 130, 180), 3);
    double low = f[0].hpd.low, high = f[0].hpd.high;
    for (size_t j = 0; j < f.size(); ++j) {
        auto* interval = new QLineSeries;
        interval->setName("95% HPD interval");
        interval->setPen(bar);
        interval->append(static_cast<double>(j + 1), f[j].hpd.low);
        interval->append(static_cast<double>(j + 1), f[j].hpd.high);
        add_series(interval, j == 0);
        low = std::min(low, f[j].hpd.low);
        high = std::max(high, f[j].hpd.high);
    }
    auto* means = new QScatterSeries;
    means->setName("posterior mean");
    means->setMarkerSize(9);
    means->setColor(QColor(200, 60, 40));
    means->setBorderColor(QColor(200, 60, 40));
    for (size_t j = 0; j < f.size(); ++j) means->append(static_cast<double>(j + 1), f[j].mean);
    add_series(means);
    const double n = static_cast<double>(f.size());
    QValueAxis* x = add_value_axis(Qt::AlignBottom, "population", 0.5, n + 0.5);
    x->setRange(0.5, n + 0.5);
    x->setTickType(QValueAxis::TicksDynamic);
    x->setTickAnchor(1);
    x->setTickInterval(std::max(1.0, std::ceil(n / 20)));
    x->setLabelFormat("%d");
    const double pad = (high - low) * 0.05;
    add_value_axis(Qt::AlignLeft, "F", std::max(0.0, low - pad), std::min(1.0, high + pad));
}

}  // namespace tarvek
