/*
 * Rebuilds the chart as one horizontal bar set with a category axis. Bars and labels are appended
 * in the same loop, because the chart matches them by position alone.
 */
#include "plot/model_plot.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QHorizontalBarSeries>

#include "input/number_format.h"

namespace tarvek {

void ModelPlot::show_models(const std::vector<ModelShare>& models, size_t most) {
    // The first `shown` entries are drawn, so `models` has to come sorted with the most probable
    // first. With 16 models and a limit of 10, the title gives both numbers.
    const size_t shown = std::min(models.size(), most);
    reset(shown < models.size()
              ? QString("Posterior probability of the %1 most probable of %2 visited models")
                    .arg(shown)
                    .arg(models.size())
              : QString("Posterior probability of each visited model"));
    auto* set = new QBarSet("posterior probability");
    QStringList labels;
    // Categories run from the bottom up: the most probable model goes last.
    for (size_t i = shown; i-- > 0;) {
        *set << models[i].probability;
        // The <br> makes the label rich text, so the model's own text is escaped.
        labels << QString("%1<br>model %2: %3")
                      .arg(QString::fromStdString(models[i].label).toHtmlEscaped())
                      .arg(models[i].model)
                      .arg(QString::fromStdString(format_general(models[i].probability, 3)));
    }
    auto* series = new QHorizontalBarSeries;
    series->append(set);
    series->setBarWidth(0.6);
    add_series(series);
    auto* categories = new QBarCategoryAxis;
    categories->append(labels);
    categories->setTruncateLabels(false);
    // An axis must belong to the chart before a series can attach to it.
    chart()->addAxis(categories, Qt::AlignLeft);
    series->attachAxis(categories);
    QValueAxis* axis = add_value_axis(Qt::AlignBottom, "posterior probability", 0, 1);
    axis->setRange(0, 1);
    chart()->legend()->setVisible(false);
}

}  // namespace tarvek
