// What the plotting program reads: its command line (the results file, the
// factor file and the interaction flag the window passes, or --output) and the
// results themselves with their summary. No Qt here.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "summary/posterior_summary.h"
#include "summary/results_reader.h"

namespace tarvek {

struct PlotArguments {
    std::string results;              // main results file
    std::string factors;              // factor file, for the factors' names and number
    std::optional<bool> interaction;  // the flag "1" or "0" (given only with 2 factors)
    std::string output;               // --output FILE: render there and exit
    bool help = false;                // --help
    bool version = false;             // --version
};

// "Usage: tarvek-plot ..." with what the arguments mean.
std::string plot_usage();

// Reads the arguments after the program's name. Returns an empty string when
// they are usable, else what is wrong.
std::string parse_plot_arguments(const std::vector<std::string>& args, PlotArguments& out);

// One reading of the results file.
struct PlotInput {
    ResultsRead read;                // problem and message when there is nothing to show
    ResultsTable table;              // the rows read
    std::vector<std::string> names;  // factor names from the factor file
    PosteriorSummary summary;        // filled when read.problem is none
};

// Reads the factor names and the whole rows of the results file, with two
// factors when the flag is given and otherwise as many as the factor file has
// keys (or fewer, the run may have used only the first ones), and summarises
// them.
PlotInput load_plot_input(const PlotArguments& args);

}  // namespace tarvek
