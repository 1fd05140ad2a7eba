/*
 * Draws a smoothed density of a coefficient's draws as a line over a shaded interval, or a message
 * when there are too few draws. show_coefficient settles the cases without a plot first, then adds
 * the shaded area, the curves of the separate chains, the pooled curve and a line at zero. The
 * height of the plot grows with each chain's curve, so the zero line and the density axis, which
 * both use it, come after the chains.
 */
#include "plot/coefficient_plot.h"

#include <QAreaSeries>
#include <QLineSeries>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "input/number_format.h"
#include "summary/sample_stats.h"

namespace tarvek {

namespace {

QString number(double v) {
    return QString::fromStdString(format_general(v, 3));
}

// Density at `x` by linear interpolation on the curve's grid.
double density_at(const DensityCurve& c, double x) {
    const auto above = std::lower_bound(c.x.begin(), c.x.end(), x);
    if (above == c.x.begin()) return c.y.front();
    if (above == c.x.end()) return c.y.back();
    const size_t i = static_cast<size_t>(above - c.x.begin());
    const double w = (x - c.x[i - 1]) / (c.x[i] - c.x[i - 1]);
    return c.y[i - 1] + w * (c.y[i] - c.y[i - 1]);
}

// The curve between the interval's bounds, shaded down to zero.
QAreaSeries* hpd_area(const DensityCurve& c, Interval hpd) {
    auto* upper = new QLineSeries;
    auto* lower = new QLineSeries;
    upper->append(hpd.low, density_at(c, hpd.low));
    for (size_t i = 0; i < c.x.size(); ++i) {
        // Strict comparisons, as the two bounds are added on their own with interpolated
        // densities; a grid point equal to a bound would otherwise appear twice.
        if (c.x[i] > hpd.low && c.x[i] < hpd.high) upper->append(c.x[i], c.y[i]);
    }
    upper->append(hpd.high, density_at(c, hpd.high));
    lower->append(hpd.low, 0);
    lower->append(hpd.high, 0);
    auto* area = new QAreaSeries(upper, lower);
    // As children of the area, the two edge lines live as long as it does and are deleted with it.
    upper->setParent(area);
    lower->setParent(area);
    area->setName(QString("95% HPD [%1, %2]").arg(number(hpd.low), number(hpd.high)));
    area->setColor(QColor(70, 130, 180, 90));
    area->setBorderColor(Qt::transparent);
    return area;
}

}  // namespace

void CoefficientPlot::show_coefficient(const QuantitySummary& q, double inclusion,
                                       const std::vector<double>& draws,
                                       const std::vector<std::vector<double>>& chain_draws) {
    QString title = QString("%1 (%2): P(in model) = %3")
                        .arg(QString::fromStdString(q.label), QString::fromStdString(q.name),
                             number(inclusion));
    // A single chain would only repeat the pooled curve, so chain curves and R-hat need at least
    // two.
    const bool several = chain_draws.size() > 1;
    if (several && std::isfinite(q.rhat)) title += QString(", R-hat %1").arg(q.rhat, 0, 'f', 3);
    if (draws.empty()) return show_nothing(title, "the term was never in the model");
    // A density of a handful of draws would show their spacing, not the posterior.
    if (static_cast<int64_t>(draws.size()) < min_interval_rows) {
        return show_nothing(title, QString("only %1 rows include the term, fewer than %2:<br>"
                                           "no density or interval (mean %3)")
                                       .arg(draws.size())
                                       .arg(min_interval_rows)
                                       .arg(number(q.mean)));
    }
    const DensityCurve curve = density_curve(draws);
    // The code below takes the maximum, front and back of the curve, which an empty one does not
    // have.
    if (curve.x.empty()) return show_nothing(title, "the term was never in the model");
    reset(title);
    // Leaves 5% of room above the highest peak: a pooled peak of 2.0 gives 2.1, and a chain
    // peaking at 2.4 raises it to 2.52.
    double top = *std::max_element(curve.y.begin(), curve.y.end()) * 1.05;
    add_series(hpd_area(curve, q.hpd));
    for (size_t k = 0; several && k < chain_draws.size(); ++k) {
        const DensityCurve own = density_curve(chain_draws[k]);
        // A chain may have no draws of this term. It is skipped, but the others keep their own
        // number and colour, as both come from k.
        if (own.x.empty()) continue;
        auto* chain_line = new QLineSeries;
        chain_line->setName(QString("chain %1").arg(k + 1));
        for (size_t i = 0; i < own.x.size(); ++i) chain_line->append(own.x[i], own.y[i]);
        chain_line->setPen(QPen(chain_colour(k), 1));
        add_series(chain_line);
        top = std::max(top, *std::max_element(own.y.begin(), own.y.end()) * 1.05);
    }
    auto* line = new QLineSeries;
    line->setName(QString("posterior density (%1 rows)").arg(draws.size()));
    for (size_t i = 0; i < curve.x.size(); ++i) line->append(curve.x[i], curve.y[i]);
    line->setPen(QPen(QColor(30, 70, 130), 2));
    add_series(line);
    // Zero is marked only when it lies strictly inside the curve's grid, where the line shows how
    // the density falls on either side of it.
    if (curve.x.front() < 0 && curve.x.back() > 0) {
        auto* zero = new QLineSeries;
        zero->append(0, 0);
        zero->append(0, top);
        zero->setPen(QPen(Qt::gray, 1, Qt::DashLine));
        add_series(zero, false);
    }
    add_value_axis(Qt::AlignBottom, QString::fromStdString(q.name), curve.x.front(),
                   curve.x.back());
    add_value_axis(Qt::AlignLeft, "density", 0, top);
}

}  // namespace tarvek
