/*
 * Checks how FPlot draws population summaries: the number of chart series stays small for 5000
 * populations, and bars and dots land where the axes say. The helper populations builds the
 * summaries and show_f hands them over; the second test then renders the widget and maps data
 * coordinates back to pixels.
 */
#include "plot/f_plot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QChart>
#include <QImage>

namespace tarvek {
namespace {

std::vector<QuantitySummary> populations(const std::vector<double>& means) {
    std::vector<QuantitySummary> f;
    for (size_t j = 0; j < means.size(); ++j) {
        QuantitySummary q;
        q.name = "F_" + std::to_string(j + 1);
        q.mean = means[j];
        // The half-width of 0.1 fixes the probes further down: an offset of 0.07 falls inside the
        // interval and 0.13 outside it.
        q.hpd = {means[j] - 0.1, means[j] + 0.1};
        f.push_back(q);
    }
    return f;
}

TEST(FPlot, ThousandsOfPopulationsAreNotASeriesEach) {
    std::vector<double> means;
    for (int j = 0; j < 5000; ++j) means.push_back(0.15 + 0.1 * (j % 7) / 7);
    FPlot plot;
    plot.show_f(populations(means));
    // The legend's two entries; the bars and dots are drawn by one item.
    EXPECT_LE(plot.chart()->series().size(), 2);
}

TEST(FPlot, BarsAndMeansWhereTheAxesPutThem) {
    const std::vector<double> means{0.2, 0.5, 0.3};
    FPlot plot;
    plot.resize(600, 400);
    plot.show_f(populations(means));
    plot.show();
    // Runs the pending show and layout events, so that the grabbed image and the position mapping
    // use the same geometry.
    QApplication::processEvents();
    const QImage image = plot.grab().toImage();
    QAbstractSeries* series = plot.chart()->series().front();
    const auto pixel = [&](double x, double y) {
        const QPointF at = plot.chart()->mapToPosition(QPointF(x, y), series);
        const QPoint p = plot.mapFromScene(plot.chart()->mapToScene(at));
        // The mapped point is in widget coordinates but the image is in device pixels: at a ratio
        // of 2, (100, 50) is read at (200, 100).
        return image.pixelColor(p * image.devicePixelRatio());
    };
    const QColor bar(70, 130, 180), mean(200, 60, 40);
    for (size_t j = 0; j < means.size(); ++j) {
        // Populations sit at x = 1, 2, 3, so index 0 is looked up at 1 and x + 0.5 is halfway to
        // the next one.
        const double x = static_cast<double>(j + 1);
        EXPECT_EQ(pixel(x, means[j]), mean) << j;
        EXPECT_EQ(pixel(x, means[j] - 0.07), bar) << j;  // inside the interval, below the dot
        EXPECT_EQ(pixel(x, means[j] + 0.07), bar) << j;
        EXPECT_NE(pixel(x, means[j] + 0.13), bar) << j;  // above it
        EXPECT_NE(pixel(x + 0.5, means[j]), bar) << j;   // between two populations
    }
}

}  // namespace
}  // namespace tarvek
