// What the plotting program reads: its command line (the results files of one
// run's chains, the factor file and the interaction flag the window passes, or
// --output) and the results themselves with their summary, the labels of the
// populations and the values of the factors. No Qt here.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "summary/posterior_summary.h"
#include "summary/results_reader.h"

namespace tarvek {

struct PlotArguments {
    std::vector<std::string> results;  // main results file, or one per chain of a run
    std::string factors;               // factor file, for the factors' names and number; empty: the
                                       // run record beside the first results file says
    std::optional<bool> interaction;   // the flag "1" or "0" (given only with 2 factors)
    std::string output;                // --output FILE: render there and exit
    bool help = false;                 // --help
    bool version = false;              // --version
};

// "Usage: tarvek-plot ..." with what the arguments mean.
std::string plot_usage();

// Reads the arguments after the program's name. Returns an empty string when
// they are usable, else what is wrong.
std::string parse_plot_arguments(const std::vector<std::string>& args, PlotArguments& out);

// One reading of the results files.
struct PlotInput {
    ResultsRead read;                      // problem and message when there is nothing to show
    std::vector<ResultsTable> chains;      // the rows read, one table per file
    std::vector<std::string> names;        // factor names from the factor file or the record
    std::vector<std::string> populations;  // population labels; empty when unknown
    // The factors' values [k][j] as the run read them; empty when unknown.
    std::vector<std::vector<double>> factor_values;
    PosteriorSummary summary;  // of every chain; filled when read.problem is none
};

// Reads the factor names and the whole rows of every results file, with two
// factors when the flag is given and otherwise as many as the factor file has
// keys (or fewer, the run may have used only the first ones), and summarises
// them. Without a factor file, the run record beside the first results file
// gives the factors' names and number and the flag; the record also leads to
// the populations' labels and the factors' values.
PlotInput load_plot_input(const PlotArguments& args);

}  // namespace tarvek
