/*
 * Builds the chart in layers: the regression band and line as chart series, two empty series for
 * the legend, then the axes, fitted to intervals and band alike. The intervals themselves go to
 * the IntervalBars item last, because it places them by those axes.
 */
#include "plot/factor_plot.h"

#include <QAreaSeries>
#include <QLineSeries>
#include <QPen>
#include <algorithm>

#include "plot/interval_bars.h"

namespace tarvek {

namespace {
const QColor bar_colour(70, 130, 180);
const QColor mean_colour(200, 60, 40);
const QColor curve_colour(40, 40, 40);
constexpr qreal bar_width = 2;
constexpr qreal mean_size = 8;
}  // namespace

FactorPlot::FactorPlot(QWidget* parent) : PlotView(parent), bars_(new IntervalBars(chart())) {
    bars_->set_bar_pen(QPen(bar_colour, bar_width));
    bars_->set_dot(mean_colour, mean_size);
    // The item's bounding rectangle is the plot area, so a resize has to reach it.
    connect(chart(), &QChart::plotAreaChanged, this, [this] { bars_->follow_plot_area(); });
}

void FactorPlot::show_factor(const std::string& name, const std::vector<double>& values,
                             const std::vector<QuantitySummary>& f, const RegressionCurve& curve) {
    // Cleared before the check below, so a factor without values doesn't keep the bars of an
    // earlier call.
    bars_->clear();
    const QString title = QString("F against %1").arg(QString::fromStdString(name));
    // Past this check f[0] and the minmax_element results exist, and values[j] pairs with f[j].
    if (values.empty() || values.size() != f.size())
        return show_nothing(title, "the factor's values could not be read");
    reset(title);
    if (!curve.x.empty()) {
        auto* upper = new QLineSeries;
        auto* lower = new QLineSeries;
        auto* middle = new QLineSeries;
        for (size_t i = 0; i < curve.x.size(); ++i) {
            upper->append(curve.x[i], curve.high[i]);
            lower->append(curve.x[i], curve.low[i]);
            middle->append(curve.x[i], curve.mean[i]);
        }
        auto* band = new QAreaSeries(upper, lower);
        // QAreaSeries does not own its edge lines; as children they are deleted with the band.
        upper->setParent(band);
        lower->setParent(band);
        band->setName("curve 95%");
        band->setColor(QColor(120, 120, 120, 60));
        band->setBorderColor(Qt::transparent);
        add_series(band);
        middle->setName("regression");
        middle->setPen(QPen(curve_colour, 2));
        add_series(middle);
    }
    const IntervalLegend legend = bars_->legend("F 95% HPD", "F mean");
    add_series(legend.bars);
    add_series(legend.dots);

    std::vector<IntervalBar> bars;
    double low = f[0].hpd.low, high = f[0].hpd.high;
    for (size_t j = 0; j < f.size(); ++j) {
        bars.push_back({values[j], f[j].hpd.low, f[j].hpd.high, f[j].mean});
        low = std::min(low, f[j].hpd.low);
        high = std::max(high, f[j].hpd.high);
    }
    for (size_t i = 0; i < curve.x.size(); ++i) {
        low = std::min(low, curve.low[i]);
        high = std::max(high, curve.high[i]);
    }
    const auto [least, most] = std::minmax_element(values.begin(), values.end());
    const double pad = (*most - *least) * 0.04;
    QValueAxis* x =
        add_value_axis(Qt::AlignBottom, QString::fromStdString(name), *least - pad, *most + pad);
    // F is a proportion, so padding stops at 0 and 1: intervals from 0.01 to 0.41 pad by 0.02 and
    // give an axis from 0 to 0.43.
    const double y_pad = (high - low) * 0.05;
    QValueAxis* y =
        add_value_axis(Qt::AlignLeft, "F", std::max(0.0, low - y_pad), std::min(1.0, high + y_pad));
    bars_->show(std::move(bars), x, y);
}

}  // namespace tarvek
