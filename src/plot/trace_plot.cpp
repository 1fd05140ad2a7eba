/*
 * Draws the chains' values as lines over a range common to all of them. A first pass finds the
 * range and whether there is any row at all; only then is the chart emptied, filled and given its
 * axes.
 */
#include "plot/trace_plot.h"

#include <QLineSeries>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace tarvek {

void TracePlot::show_trace(const QString& title, const QString& name,
                           const std::vector<TraceLine>& chains, double rhat) {
    double low = 0, high = 0, first = 0, last = 0;
    bool any = false;
    for (const TraceLine& c : chains) {
        // An empty chain has no smallest value to dereference. The first chain with rows sets the
        // ranges and later ones widen them.
        if (c.values->empty()) continue;
        const auto [l, h] = std::minmax_element(c.values->begin(), c.values->end());
        low = any ? std::min(low, *l) : *l;
        high = any ? std::max(high, *h) : *h;
        // Taking the first and last entries relies on the iterations being in ascending order.
        first = any ? std::min(first, double(c.iteration->front())) : c.iteration->front();
        last = any ? std::max(last, double(c.iteration->back())) : c.iteration->back();
        any = true;
    }
    if (!any) return show_nothing(title, "no rows");
    const bool several = chains.size() > 1;
    // R-hat goes into the title, and is left out when it is not finite.
    reset(several && std::isfinite(rhat) ? QString("%1 (R-hat %2)").arg(title).arg(rhat, 0, 'f', 3)
                                         : title);
    for (size_t k = 0; k < chains.size(); ++k) {
        const TraceLine& c = chains[k];
        QList<QPointF> points;
        points.reserve(static_cast<qsizetype>(c.values->size()));
        for (size_t i = 0; i < c.values->size(); ++i)
            points.append(QPointF((*c.iteration)[i], (*c.values)[i]));
        auto* line = new QLineSeries;
        line->replace(points);
        // `k` counts empty chains too, so each chain keeps its colour and number.
        line->setPen(QPen(several ? chain_colour(k) : QColor(30, 70, 130), 1));
        line->setName(QString("chain %1").arg(k + 1));
        add_series(line, several);
    }
    // Iterations are whole numbers, so this replaces the format add_value_axis() chose.
    add_value_axis(Qt::AlignBottom, "iteration", first, last)->setLabelFormat("%d");
    add_value_axis(Qt::AlignLeft, name, low, high);
    chart()->legend()->setVisible(several);
}

}  // namespace tarvek
