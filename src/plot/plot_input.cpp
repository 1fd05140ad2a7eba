#include "plot/plot_input.h"

#include "input/factor_names.h"

namespace tarvek {

std::string plot_usage() {
    return "Usage: tarvek-plot [--output FILE] [--] RESULTS.fst FACTORS [FLAG]\n"
           "Plots a main results file: model probabilities, coefficient densities, F per\n"
           "population and traces, refreshed while a run is still writing the file.\n"
           "  RESULTS.fst     the main results file\n"
           "  FACTORS         the run's factor file (names the factors)\n"
           "  FLAG            1 or 0: the run had two factors, with or without their\n"
           "                  interaction; leave it out with any other number of factors\n"
           "  --output FILE   write the figure to FILE (.png, .svg or .pdf) and exit\n"
           "  --version       print the version and exit\n"
           "  --              every argument after it is a file name or the flag, even\n"
           "                  one that starts with -\n";
}

std::string parse_plot_arguments(const std::vector<std::string>& args, PlotArguments& out) {
    out = PlotArguments{};
    std::vector<std::string> positional;
    bool options = true;  // until "--": every argument after it is a file or the flag
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!options) {
            positional.push_back(a);
        } else if (a == "--") {
            options = false;
        } else if (a == "-h" || a == "--help") {
            out.help = true;
        } else if (a == "--version") {
            out.version = true;
        } else if (a == "--output") {
            if (i + 1 == args.size()) return "--output needs a file name";
            out.output = args[++i];
        } else if (a.rfind("--output=", 0) == 0) {
            out.output = a.substr(9);
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            return "unknown option " + a;
        } else {
            positional.push_back(a);
        }
    }
    if (out.help || out.version) return {};
    if (positional.size() < 2 || positional.size() > 3) {
        return "expected the results file, the factor file and an optional flag";
    }
    out.results = positional[0];
    out.factors = positional[1];
    if (positional.size() == 3) {
        if (positional[2] != "0" && positional[2] != "1") {
            return "the flag is 1 (interaction) or 0 (none), not \"" + positional[2] + "\"";
        }
        out.interaction = positional[2] == "1";
    }
    return {};
}

PlotInput load_plot_input(const PlotArguments& args) {
    PlotInput input;
    std::string factor_problem;
    const bool named = read_factor_names(args.factors, input.names, factor_problem);
    const std::vector<FactorColumns> choices =
        args.interaction ? columns_exactly(2, args.interaction)
                         : columns_up_to(static_cast<int32_t>(input.names.size()), std::nullopt);
    input.read = read_results(args.results, choices, input.table);
    if (input.read.problem == ResultsProblem::bad_rows && !named) {
        input.read.message += "\n(the factor file could not be read: " + factor_problem + ")";
    }
    if (input.read.problem == ResultsProblem::none) {
        input.summary = summarize_posterior({input.table}, input.names);
    }
    return input;
}

}  // namespace tarvek
