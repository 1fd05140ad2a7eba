#include "plot/figure_widget.h"

#include <QGridLayout>
#include <QPainter>

#include "plot/coefficient_plot.h"
#include "plot/f_plot.h"
#include "plot/model_plot.h"
#include "plot/trace_plot.h"
#include "summary/model_terms.h"

namespace tarvek {

namespace {

constexpr int per_row = 3;       // coefficient plots side by side
constexpr int row_height = 400;  // of each row of plots in a file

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
    grid_->addWidget(title_, 0, 0, 1, per_row * 2);
    grid_->addWidget(models_, 1, 0, 1, per_row);
    grid_->addWidget(f_, 1, per_row, 1, per_row);
}

void FigureWidget::place_coefficients(size_t count) {
    grid_->removeWidget(log_lik_);
    grid_->removeWidget(sigma2_);
    while (coefficients_.size() > count) {
        delete coefficients_.back();
        coefficients_.pop_back();
    }
    while (coefficients_.size() < count) coefficients_.push_back(new CoefficientPlot);
    // Each coefficient plot takes two of the grid's six columns.
    for (size_t i = 0; i < count; ++i) {
        grid_->addWidget(coefficients_[i], 2 + static_cast<int>(i) / per_row,
                         2 * (static_cast<int>(i) % per_row), 1, 2);
    }
    const int traces = 2 + coefficient_rows(count);
    grid_->addWidget(log_lik_, traces, 0, 1, per_row);
    grid_->addWidget(sigma2_, traces, per_row, 1, per_row);
}

void FigureWidget::show_input(const PlotInput& input) {
    const ResultsTable& t = input.table;
    const PosteriorSummary& s = input.summary;
    title_->setText(QString("%1: %2 rows; %3")
                        .arg(QString::fromStdString(t.path))
                        .arg(t.model.size())
                        .arg(QString::fromStdString(describe_layout(t))));
    models_->show_models(s.models);
    const int32_t terms = term_count(t.factors);
    place_coefficients(static_cast<size_t>(terms));
    for (int32_t k = 0; k < terms; ++k) {
        // quantities: a0, then the coefficients in term order.
        coefficients_[static_cast<size_t>(k)]->show_coefficient(
            s.quantities[static_cast<size_t>(k) + 1], s.terms[static_cast<size_t>(k)].inclusion,
            coefficient_draws(t, k));
    }
    const auto first_f = s.quantities.end() - t.nb_pop;
    f_->show_f(std::vector<QuantitySummary>(first_f, s.quantities.end()));
    log_lik_->show_trace("Trace of the log-likelihood", "log_lik", t.iteration, t.log_lik);
    sigma2_->show_trace("Trace of sigma2", "sigma2", t.iteration, t.sigma2);
}

QSize FigureWidget::export_size() const {
    return QSize(1500, 60 + row_height * (2 + coefficient_rows(coefficients_.size())));
}

void FigureWidget::paint_figure(QPainter& painter) {
    painter.fillRect(rect(), Qt::white);
    painter.setFont(title_->font());
    painter.setPen(Qt::black);
    painter.drawText(title_->geometry(), Qt::AlignCenter, title_->text());
    for (PlotView* view : findChildren<PlotView*>()) {
        view->render_into(painter, QRectF(view->mapTo(this, QPoint(0, 0)), view->size()));
    }
}

}  // namespace tarvek
