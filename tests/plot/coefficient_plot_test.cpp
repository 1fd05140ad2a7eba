#include "plot/coefficient_plot.h"

#include <gtest/gtest.h>

#include <QChart>

namespace tarvek {
namespace {

// A coefficient whose term is in 49 rows gets a line saying why there is no
// density; in 50 rows it gets its density and interval.
TEST(CoefficientPlot, NoDensityFromFewerThan50Rows) {
    const struct {
        size_t rows;
        bool density;
    } cases[] = {{49, false}, {50, true}};
    for (const auto& c : cases) {
        std::vector<double> draws;
        for (size_t i = 0; i < c.rows; ++i) draws.push_back(0.5 + 0.01 * static_cast<double>(i));
        QuantitySummary q;
        q.name = "alpha_2";
        q.label = "altitude";
        q.mean = 0.75;
        q.hpd = {0.52, 0.97};
        CoefficientPlot plot;
        plot.show_coefficient(q, 0.01, draws);
        const std::string title = plot.chart()->title().toStdString();
        EXPECT_EQ(plot.chart()->series().empty(), !c.density) << c.rows;
        EXPECT_EQ(title.find("fewer than 50:<br>no density") != std::string::npos, !c.density)
            << title;
        if (!c.density) {
            EXPECT_NE(title.find("only 49 rows"), std::string::npos) << title;
        }
    }
}

}  // namespace
}  // namespace tarvek
