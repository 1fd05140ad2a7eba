/*
 * Turns the summary table of a study into a grid of charts under a title. show_table() asks what
 * kind of table the path holds, reads it, and builds one histogram per tested parameter, or one
 * line plot per term followed by a shared coverage plot. Each chart is a child widget counted in
 * plots_, from which export_size() derives the size of the picture. paint_figure() then draws the
 * title and the charts where the layout has put them, so the widget must have been laid out before
 * it is called.
 */
#include "plot/study_figure.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QGridLayout>
#include <QLineSeries>
#include <QPainter>
#include <QPen>
#include <QScatterSeries>
#include <algorithm>

#include "input/number_format.h"
#include "plot/plot_view.h"
#include "power/study_tables.h"

namespace tarvek {

namespace {

// Both the placing of the plots and export_size() use these three numbers, so the exported picture
// follows when they change.
constexpr int columns = 3;
constexpr int plot_width = 480;
constexpr int plot_height = 340;

// One plot of the figure: the view's protected drawing made public here.
class StudyPlot : public PlotView {
  public:
    using PlotView::PlotView;

    // Lines of `ys` (one per name) against `x`, shares from 0 to 1.
    void show_lines(const QString& title, const QString& x_title, const std::vector<double>& x,
                    const std::vector<std::pair<QString, std::vector<double>>>& ys) {
        reset(title);
        for (size_t k = 0; k < ys.size(); ++k) {
            auto* line = new QLineSeries;
            line->setName(ys[k].first);
            line->setPen(QPen(chain_colour(k), 2));
            // The dots mark the values actually computed on the line between them. They are a
            // second series in the same colour, kept out of the legend so that each name appears
            // there once.
            auto* dots = new QScatterSeries;
            dots->setMarkerSize(7);
            dots->setColor(chain_colour(k));
            dots->setBorderColor(chain_colour(k));
            // Each list in `ys` must have at least as many values as `x`.
            for (size_t i = 0; i < x.size(); ++i) {
                line->append(x[i], ys[k].second[i]);
                dots->append(x[i], ys[k].second[i]);
            }
            add_series(line);
            add_series(dots, false);
        }
        // `x` must not be empty, as both results are dereferenced. The 4% margin keeps the end
        // dots off the frame: 0 to 0.5 is drawn from -0.02 to 0.52. With a single x value the
        // margin is 0 and add_value_axis() widens the range.
        const auto [low, high] = std::minmax_element(x.begin(), x.end());
        const double pad = (*high - *low) * 0.04;
        add_value_axis(Qt::AlignBottom, x_title, *low - pad, *high + pad);
        QValueAxis* y = add_value_axis(Qt::AlignLeft, "probability", 0, 1);
        // The rounding to nice numbers in add_value_axis() may move the ends, so the exact range
        // of a probability is set again.
        y->setRange(0, 1);
    }

    // The ranks' histogram with the expected count as a line.
    void show_ranks(const RankTest& t, bool uniform) {
        reset(QString("%1: p = %2%3")
                  .arg(QString::fromStdString(t.parameter))
                  .arg(QString::fromStdString(format_general(t.p_value, 3)))
                  .arg(uniform ? "" : " (not uniform)"));
        auto* set = new QBarSet("replicates");
        set->setColor(uniform ? QColor(70, 130, 180) : QColor(200, 60, 40));
        QStringList labels;
        int64_t most = 0;
        for (size_t b = 0; b < t.bins.size(); ++b) {
            *set << static_cast<qreal>(t.bins[b]);
            labels << QString::number(b + 1);
            most = std::max(most, t.bins[b]);
        }
        auto* bars = new QBarSeries;
        bars->append(set);
        bars->setBarWidth(0.9);
        add_series(bars);
        auto* categories = new QBarCategoryAxis;
        categories->append(labels);
        categories->setTitleText("rank bin (low to high)");
        chart()->addAxis(categories, Qt::AlignBottom);
        bars->attachAxis(categories);
        // Uniform ranks fill the bins equally: 200 replicates in 20 bins give an expected count of
        // 10. Without bins the count is 0 instead of a division by zero.
        const double expected =
            t.bins.empty() ? 0
                           : static_cast<double>(t.replicates) / static_cast<double>(t.bins.size());
        // The higher of the tallest bar and the expected line sets the top, with 15% of room above
        // it, so neither is cut off.
        QValueAxis* y =
            add_value_axis(Qt::AlignLeft, "replicates", 0,
                           std::max<double>(static_cast<double>(most), expected) * 1.15);
        y->setMin(0);
        chart()->legend()->setVisible(false);
        auto* line = new QLineSeries;
        line->setPen(QPen(Qt::black, 1.5, Qt::DashLine));
        // The bars stand on a category axis with one slot per bin, which cannot take a line from
        // edge to edge. The line therefore gets its own invisible axis from 0 to 1 and is drawn
        // between those ends, while sharing the bars' vertical axis so that the heights compare.
        auto* hidden_x = new QValueAxis;
        hidden_x->setRange(0, 1);
        hidden_x->setVisible(false);
        // This series comes after add_value_axis(), so it has to be attached to both axes by hand.
        chart()->addSeries(line);
        chart()->addAxis(hidden_x, Qt::AlignTop);
        line->attachAxis(hidden_x);
        line->attachAxis(y);
        line->append(0, expected);
        line->append(1, expected);
    }
};

}  // namespace

StudyFigure::StudyFigure(QWidget* parent) : QWidget(parent), title_(new QLabel(this)) {
    QFont font = title_->font();
    font.setPointSize(font.pointSize() + 3);
    font.setBold(true);
    title_->setFont(font);
    title_->setAlignment(Qt::AlignCenter);
}

// Call it once per figure: it installs the widget's layout, and plots_ counts on from its present
// value.
std::string StudyFigure::show_table(const std::string& path) {
    auto* grid = new QGridLayout(this);
    grid->addWidget(title_, 0, 0, 1, columns);
    std::string problem;
    const auto place = [&](StudyPlot* plot) {
        // Row 0 belongs to the title. The fifth plot has plots_ = 4 and lands in row 1 + 4 / 3 =
        // 2, column 4 % 3 = 1.
        grid->addWidget(plot, 1 + plots_ / columns, plots_ % columns);
        plot->setMinimumSize(plot_width, plot_height);
        ++plots_;
    };
    if (study_table_kind(path) == StudyTable::calibration) {
        Calibration c;
        if (!read_calibration_table(path, c, problem)) return problem;
        title_->setText(c.passed ? "Calibration: the ranks of every parameter are uniform"
                                 : "Calibration: some ranks are not uniform");
        for (const RankTest& t : c.tests) {
            // The level of 0.01 is shared among the tests, since with many parameters one low
            // p-value is likely by chance: with 5 parameters a histogram turns red only below
            // 0.002.
            auto* plot = new StudyPlot(this);
            // The summary says per parameter whether it passed; the colour follows.
            plot->show_ranks(t, t.p_value >= 0.01 / static_cast<double>(c.tests.size()));
            place(plot);
        }
        return {};
    }
    std::vector<EffectPower> power;
    if (!read_power_table(path, power, problem)) return problem;
    title_->setText(QString("Detection against effect size (%1 replicates per effect)")
                        .arg(power.front().replicates));
    // The first effect supplies the number of terms and their names, so every effect must have the
    // same terms in the same order.
    const size_t terms = power.front().terms.size();
    std::vector<std::pair<QString, std::vector<double>>> coverage;
    std::vector<double> coverage_x;
    for (size_t t = 0; t < terms; ++t) {
        // The term's own effect when it varies, else the effects' numbers.
        std::vector<double> x;
        for (const EffectPower& e : power) x.push_back(e.terms[t].truth);
        const bool varies =
            *std::max_element(x.begin(), x.end()) > *std::min_element(x.begin(), x.end());
        QString x_title =
            QString("effect: %1").arg(QString::fromStdString(power.front().terms[t].coefficient));
        if (!varies) {
            // With one constant value all points would fall on the same x. The title takes that
            // value from `x` before the loop below overwrites it with the effects' numbers,
            // counted from 1.
            x_title = QString("effect number (%1 = %2 in all)")
                          .arg(QString::fromStdString(power.front().terms[t].coefficient))
                          .arg(QString::fromStdString(format_general(x.front(), 4)));
            for (size_t e = 0; e < x.size(); ++e) x[e] = static_cast<double>(power[e].effect + 1);
        }
        std::vector<double> detected, bf3, bf10, cover;
        for (const EffectPower& e : power) {
            detected.push_back(e.terms[t].detected);
            bf3.push_back(e.terms[t].bf3);
            bf10.push_back(e.terms[t].bf10);
            cover.push_back(e.terms[t].coverage);
        }
        auto* plot = new StudyPlot(this);
        plot->show_lines(
            QString("Detection of %1").arg(QString::fromStdString(power.front().terms[t].name)),
            x_title, x,
            {{"inclusion >= threshold", detected},
             {"Bayes factor >= 3", bf3},
             {"Bayes factor >= 10", bf10}});
        place(plot);
        // The coverage is only collected here; all terms share the last plot.
        coverage.emplace_back(QString::fromStdString(power.front().terms[t].coefficient), cover);
        if (coverage_x.empty()) coverage_x = x;
    }
    // The terms can have different effect sizes, so the shared plot runs over the effect number,
    // the one scale that fits all its lines. F and the true model have one value per effect, like
    // each term's coverage.
    std::vector<double> numbers, true_model;
    for (const EffectPower& e : power) {
        numbers.push_back(static_cast<double>(e.effect + 1));
        true_model.push_back(e.true_model);
    }
    std::vector<double> f_cover;
    for (const EffectPower& e : power) f_cover.push_back(e.f_coverage);
    coverage.emplace_back("F", f_cover);
    coverage.emplace_back("true model most probable", true_model);
    auto* plot = new StudyPlot(this);
    plot->show_lines("Coverage of the 90% intervals, and the true model", "effect number", numbers,
                     coverage);
    place(plot);
    return {};
}

QSize StudyFigure::export_size() const {
    // Rounds up to whole rows: 7 plots give (7 + 2) / 3 = 3 rows, and so a picture of 3 * 500 =
    // 1500 by 60 + 3 * 350 = 1110.
    const int rows = (plots_ + columns - 1) / columns;
    return QSize(columns * (plot_width + 20), 60 + rows * (plot_height + 10));
}

void StudyFigure::paint_figure(QPainter& painter) {
    painter.fillRect(rect(), Qt::white);
    painter.setFont(title_->font());
    painter.setPen(Qt::black);
    painter.drawText(title_->geometry(), Qt::AlignCenter, title_->text());
    // The search is by PlotView because StudyPlot has no Q_OBJECT of its own. mapTo() turns each
    // view's position into this widget's coordinates, which the painter is expected to use.
    for (PlotView* view : findChildren<PlotView*>())
        view->render_into(painter, QRectF(view->mapTo(this, QPoint(0, 0)), view->size()));
}

}  // namespace tarvek
