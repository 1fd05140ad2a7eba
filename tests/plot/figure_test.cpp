/*
 * Checks the drawing of results files, both exported to an image file and shown live in a
 * PlotWindow. The fixture supplies a results path with no file behind it, and each test writes
 * that file when it needs it, so the order of writes and calls matters. The exporter reports
 * through its returned string, empty on success; the window reports through message() and the
 * value of refresh().
 */
#include <gtest/gtest.h>

#include <QImage>
#include <fstream>
#include <set>
#include <sstream>

#include "plot/figure_export.h"
#include "plot/figure_widget.h"
#include "plot/plot_fixture.h"
#include "plot/plot_window.h"

namespace tarvek {
namespace {

using Figure = testing::PlotFiles;

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(Figure, WrittenToEveryFormat) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the exporter reads it.
    std::ofstream(results_, std::ios::binary) << rows(400);
    // The upper-case ending checks that the format is chosen whatever the case of the suffix.
    for (const char* name : {"fig.png", "fig.svg", "fig.PDF"}) {
        const std::string problem = export_results_figure({{results_}, factors_, true, path(name)});
        EXPECT_EQ(problem, "") << name;
    }
    // Two rows of plots, one of the three coefficients and one of F against
    // the two factors, at 400 pixels each.
    const QImage png(QString::fromStdString(path("fig.png")));
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.size(), QSize(1500, 60 + 4 * 400));
    std::set<QRgb> colours;
    // Every seventh pixel in both directions is enough to tell a drawing from a blank page: 215
    // columns by 238 rows instead of the full 1500 by 1660.
    for (int y = 0; y < png.height(); y += 7) {
        for (int x = 0; x < png.width(); x += 7) colours.insert(png.pixel(x, y));
    }
    EXPECT_GT(colours.size(), 50u);  // drawn, not a blank page

    const std::string svg = contents(path("fig.svg"));
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("temperature"), std::string::npos);  // text, not a picture of it
    EXPECT_EQ(contents(path("fig.PDF")).rfind("%PDF", 0), 0u);
}

TEST_F(Figure, ChainsDrawnTogetherWithTheirRhat) {
    std::ofstream(results_, std::ios::binary) << rows(400);
    const std::string second = path("run_2.fst");
    std::ofstream(second, std::ios::binary) << rows(400);
    ASSERT_EQ(export_results_figure({{results_, second}, factors_, true, path("chains.svg")}), "");
    const std::string svg = contents(path("chains.svg"));
    for (const char* text : {"chain 1", "chain 2", "R-hat", "F against temperature",
                             "F against altitude", "and 1 more chains"})
        EXPECT_NE(svg.find(text), std::string::npos) << text;
    // Files of another run (other populations) are not drawn together.
    std::ofstream(second, std::ios::binary) << "10  0.2 -500 0.1 0.2 2 -2 0.8 0 0\r\n";
    // Reopening the second file replaced its contents with a row of two F values, 0.1 and 0.2,
    // where rows() writes three, so the populations of the two files disagree.
    EXPECT_NE(export_results_figure({{results_, second}, factors_, true, path("x.svg")}), "");
}

TEST_F(Figure, NothingToDrawIsSaid) {
    // No results file has been written at this point, and the message must name the path that is
    // missing.
    EXPECT_NE(export_results_figure({{results_}, factors_, true, path("a.png")}).find(results_),
              std::string::npos);
    // Readable results are put in place so that the .gif ending is what remains to be refused; the
    // message has to name .png.
    std::ofstream(results_, std::ios::binary) << rows(3);
    EXPECT_NE(export_results_figure({{results_}, factors_, true, path("a.gif")}).find(".png"),
              std::string::npos);
}

TEST_F(Figure, WindowWaitsForTheFileThenShowsIt) {
    PlotWindow window({{results_}, factors_, true, "", false});
    EXPECT_NE(window.message().toStdString().find("does not exist"), std::string::npos);
    // The stream stays open to the end of the test, like a run that is still writing, so each
    // write needs std::flush for the window to see it.
    std::ofstream out(results_, std::ios::binary);
    out << "10  0.2 -500 0.1" << std::flush;  // a row still being written
    EXPECT_EQ(window.refresh(), ResultsProblem::empty);
    EXPECT_NE(window.message().toStdString().find("no complete row"), std::string::npos);
    // Finishes the partial row to its full eleven fields and ends the line, then adds twenty whole
    // rows; the same window must now read the file and clear its message.
    out << " 0.2 0.3 2 -2 0.8 0 0\r\n" << rows(20) << std::flush;
    EXPECT_EQ(window.refresh(), ResultsProblem::none);
    EXPECT_TRUE(window.message().isEmpty());
}

}  // namespace
}  // namespace tarvek
