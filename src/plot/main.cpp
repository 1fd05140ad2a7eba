// tarvek-plot [--output FILE] [--] RESULTS.fst FACTORS [FLAG]: the figure of a main
// results file in a window, or written to a file.
#include <QApplication>
#include <iostream>

#include "plot/figure_export.h"
#include "plot/plot_window.h"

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
    if (!arguments.output.empty()) {
        const std::string failure = export_results_figure(arguments);
        if (failure.empty()) return 0;
        std::cerr << "tarvek-plot: " << failure << '\n';
        return 1;
    }
    PlotWindow window(arguments);
    window.show();
    return app.exec();
}
