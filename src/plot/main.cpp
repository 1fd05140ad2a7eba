// tarvek-plot [--output FILE] [--] RESULTS.fst FACTORS [FLAG]: the figure of a main
// results file in a window, or written to a file; or of the summary of a power
// study or a calibration (tarvek power).
#include <QApplication>
#include <iostream>

#include "plot/figure_export.h"
#include "plot/plot_window.h"
#include "plot/study_figure.h"

int main(int argc, char** argv) {
    using namespace tarvek;
    PlotArguments arguments;
    const std::string problem =
        parse_plot_arguments(std::vector<std::string>(argv + 1, argv + argc), arguments);
    if (arguments.help) {
        std::cout << plot_usage();
        return 0;
    }
    if (arguments.version) {
        std::cout << "tarvek-plot " TARVEK_VERSION << '\n';
        return 0;
    }
    if (problem.empty() && !arguments.output.empty() &&
        figure_format(arguments.output) == FigureFormat::none) {
        std::cerr << "tarvek-plot: " << arguments.output
                  << ": the figure is written as .png, .svg or .pdf\n";
        return 2;
    }
    if (!problem.empty()) {
        std::cerr << "tarvek-plot: " << problem << "\n" << plot_usage();
        return 2;
    }
    // A figure for a file needs no screen: clusters have none.
    if (!arguments.output.empty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The summary of a power study or a calibration has a figure of its own.
    const bool study = arguments.results.size() == 1 && arguments.factors.empty() &&
                       is_study_summary(arguments.results.front());
    if (!arguments.output.empty()) {
        const std::string failure =
            study ? export_study_figure(arguments.results.front(), arguments.output)
                  : export_results_figure(arguments);
        if (failure.empty()) return 0;
        std::cerr << "tarvek-plot: " << failure << '\n';
        return 1;
    }
    if (study) {
        StudyFigure figure;
        const std::string failure = figure.show_table(arguments.results.front());
        if (!failure.empty()) {
            std::cerr << "tarvek-plot: " << failure << '\n';
            return 1;
        }
        figure.setWindowTitle(QString::fromStdString(arguments.results.front()) + " - Tarvek");
        figure.resize(figure.export_size().boundedTo(QSize(1500, 1000)));
        figure.show();
        return app.exec();
    }
    PlotWindow window(arguments);
    window.show();
    return app.exec();
}
