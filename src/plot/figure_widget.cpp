/*
 * Lays the plots out on a grid of six columns and fills them from one PlotInput. show_input first
 * makes the number of coefficient and factor plots fit the data, then hands each plot its share of
 * the summary and the chains. The two plot vectors carry state between calls: export_size derives
 * the height from their lengths, and paint_figure draws the plots where the layout has put them.
 */
#include "plot/figure_widget.h"

#include <QGridLayout>
#include <QPainter>
#include <cmath>

#include "plot/coefficient_plot.h"
#include "plot/f_plot.h"
#include "plot/factor_plot.h"
#include "plot/model_plot.h"
#include "plot/trace_plot.h"
#include "summary/convergence.h"
#include "summary/model_terms.h"
#include "summary/regression_curve.h"

namespace tarvek {

namespace {

constexpr int per_row = 3;       // coefficient plots side by side
constexpr int row_height = 400;  // of each row of plots in a file

// Rounds up to whole rows: 7 plots need (7 + 2) / 3 = 3 rows, and 0 plots need none.
int coefficient_rows(size_t count) {
    return static_cast<int>((count + per_row - 1) / per_row);
}

}  // namespace

FigureWidget::FigureWidget(QWidget* parent)
    : QWidget(parent),
      grid_(new QGridLayout(this)),
      title_(new QLabel),
      models_(new ModelPlot),
      f_(new FPlot),
      log_lik_(new TracePlot),
      sigma2_(new TracePlot) {
    setAutoFillBackground(true);
    setPalette(QPalette(Qt::white));
    QFont font = title_->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    font.setBold(true);
    title_->setFont(font);
    title_->setAlignment(Qt::AlignCenter);
    // The title spans all six columns; the models and F take three each. The traces are placed
    // later, since their row depends on how many plots come above them.
    grid_->addWidget(title_, 0, 0, 1, per_row * 2);
    grid_->addWidget(models_, 1, 0, 1, per_row);
    grid_->addWidget(f_, 1, per_row, 1, per_row);
}

namespace {

// Keeps `count` plots of type T in `plots`, placed from grid row `first_row`
// on, each taking two of the grid's six columns. Returns the next free row.
template <typename T>
int place_plots(QGridLayout* grid, std::vector<T*>& plots, size_t count, int first_row) {
    // Surplus plots are deleted, which also takes them out of the layout; the others are reused on
    // a refresh.
    while (plots.size() > count) {
        delete plots.back();
        plots.pop_back();
    }
    while (plots.size() < count) plots.push_back(new T);
    for (size_t i = 0; i < count; ++i) {
        // With first_row 2, plot 4 goes to row 2 + 4 / 3 = 3 and column 2 * (4 % 3) = 2.
        grid->addWidget(plots[i], first_row + static_cast<int>(i) / per_row,
                        2 * (static_cast<int>(i) % per_row), 1, 2);
    }
    return first_row + coefficient_rows(count);
}

// One chain's column of every table, for the traces.
template <typename Column>
std::vector<TraceLine> trace_lines(const std::vector<ResultsTable>& chains, Column column) {
    std::vector<TraceLine> lines;
    for (const ResultsTable& t : chains) lines.push_back({&t.iteration, &column(t)});
    return lines;
}

}  // namespace

void FigureWidget::place_plots_of(size_t coefficients, size_t factors) {
    // The traces leave their old cells first, as the rows above may grow into them.
    grid_->removeWidget(log_lik_);
    grid_->removeWidget(sigma2_);
    // Rows 0 and 1 hold the title and the models with F. With 4 coefficients and 2 factors, the
    // coefficients fill rows 2 and 3, the factors row 4 and the traces row 5.
    int row = place_plots(grid_, coefficients_, coefficients, 2);
    row = place_plots(grid_, factor_plots_, factors, row);
    grid_->addWidget(log_lik_, row, 0, 1, per_row);
    grid_->addWidget(sigma2_, row, per_row, 1, per_row);
}

void FigureWidget::show_input(const PlotInput& input) {
    const std::vector<ResultsTable>& chains = input.chains;
    // Needs at least one chain, which load_plot_input provides whenever it reports no problem.
    const ResultsTable& t = chains.front();
    const PosteriorSummary& s = input.summary;
    QString title = QString("%1: %2 rows; %3")
                        .arg(QString::fromStdString(t.path))
                        .arg(s.rows)
                        .arg(QString::fromStdString(describe_layout(t)));
    if (chains.size() > 1) {
        title = QString("%1 and %2 more chains: %3 rows in all; %4")
                    .arg(QString::fromStdString(t.path))
                    .arg(chains.size() - 1)
                    .arg(s.rows)
                    .arg(QString::fromStdString(describe_layout(t)));
    }
    title_->setText(title);
    models_->show_models(s.models);
    const int32_t terms = term_count(t.factors);
    const size_t factors = input.factor_values.empty() ? 0 : input.factor_values.size();
    // Creates the plots that the loops below index.
    place_plots_of(static_cast<size_t>(terms), factors);
    for (int32_t k = 0; k < terms; ++k) {
        // `own` keeps the draws apart by chain, while `all` pools them in chain order.
        std::vector<std::vector<double>> own;
        std::vector<double> all;
        for (const ResultsTable& chain : chains) {
            own.push_back(coefficient_draws(chain, k));
            all.insert(all.end(), own.back().begin(), own.back().end());
        }
        // quantities: a0, then the coefficients in term order.
        coefficients_[static_cast<size_t>(k)]->show_coefficient(
            s.quantities[static_cast<size_t>(k) + 1], s.terms[static_cast<size_t>(k)].inclusion,
            all, own);
    }
    // The F summaries are the last nb_pop quantities: with 20 quantities and 8 populations,
    // entries 12 to 19.
    const std::vector<QuantitySummary> f(s.quantities.end() - t.nb_pop, s.quantities.end());
    f_->show_f(f);
    for (size_t k = 0; k < factors; ++k) {
        factor_plots_[k]->show_factor(
            factor_label(input.names, static_cast<int32_t>(k)), input.factor_values[k], f,
            regression_curve(chains, static_cast<int32_t>(k), input.factor_values[k]));
    }
    Chains log_lik, sigma2;
    for (const ResultsTable& chain : chains) {
        log_lik.push_back(chain.log_lik);
        sigma2.push_back(chain.sigma2);
    }
    // R-hat is computed here only for two or more chains; a single chain passes NAN instead.
    const bool several = chains.size() > 1;
    log_lik_->show_trace(
        "Trace of the log-likelihood", "log_lik",
        trace_lines(
            chains, [](const ResultsTable& c) -> const auto& { return c.log_lik; }),
        several ? split_rhat(log_lik) : NAN);
    sigma2_->show_trace("Trace of sigma2", "sigma2",
                        trace_lines(
                            chains, [](const ResultsTable& c) -> const auto& { return c.sigma2; }),
                        several ? split_rhat(sigma2) : NAN);
}

QSize FigureWidget::export_size() const {
    // The 2 stands for the row of models and F and the row of traces. With 4 coefficients and 2
    // factors the height is 60 + 400 * (2 + 2 + 1) = 2060.
    return QSize(1500, 60 + row_height * (2 + coefficient_rows(coefficients_.size()) +
                                          coefficient_rows(factor_plots_.size())));
}

void FigureWidget::paint_figure(QPainter& painter) {
    painter.fillRect(rect(), Qt::white);
    painter.setFont(title_->font());
    painter.setPen(Qt::black);
    painter.drawText(title_->geometry(), Qt::AlignCenter, title_->text());
    // Each plot is drawn at its place in this widget, so the layout has to be done before this
    // runs.
    for (PlotView* view : findChildren<PlotView*>()) {
        view->render_into(painter, QRectF(view->mapTo(this, QPoint(0, 0)), view->size()));
    }
}

}  // namespace tarvek
