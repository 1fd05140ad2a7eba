/*
 * Turns the command line into PlotArguments and those into everything the figure draws.
 * load_plot_input settles the factor names and the possible column layouts first, since reading a
 * results file depends on them. It then reads the chains, checks that they agree, and adds
 * population names, factor values and the summary. Failures are reported in input.read, and the
 * later fields are then left unfilled.
 */
#include "plot/plot_input.h"

#include "input/factor_names.h"
#include "run/run_labels.h"
#include "summary/model_terms.h"

namespace tarvek {

std::string plot_usage() {
    return "Usage: tarvek-plot [--output FILE] [--] RESULTS.fst... [FACTORS [FLAG]]\n"
           "Plots a main results file: model probabilities, coefficient densities, F per\n"
           "population and against each factor, and traces, refreshed while a run is\n"
           "still writing the file. Several chains' files of one run are drawn together,\n"
           "each chain in its colour, with R-hat.\n"
           "  RESULTS.fst...  the main results file, or every chain's (each argument\n"
           "                  ending in .fst before the factor file)\n"
           "  FACTORS         the run's factor file (names the factors); without it the\n"
           "                  run record beside the results (<prefix>_run.txt) is read\n"
           "  FLAG            1 or 0: the run had two factors, with or without their\n"
           "                  interaction; leave it out with any other number of factors\n"
           "Given the summary of a study of `tarvek power` (<prefix>_power.tsv or\n"
           "<prefix>_calibration.tsv) instead, plots the detection of each factor against\n"
           "its effect size, or the histograms of a calibration's ranks.\n"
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
            // The next argument is taken as it stands, even when it starts with a dash.
            out.output = args[++i];
        } else if (a.rfind("--output=", 0) == 0) {
            // 9 is the length of "--output=".
            out.output = a.substr(9);
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            return "unknown option " + a;
        } else {
            // Arguments with a single dash, other than -h, also land here as file names.
            positional.push_back(a);
        }
    }
    // Asking for help or the version needs no results file, so the checks below are skipped.
    if (out.help || out.version) return {};
    // The results files: the first argument, and each following one that
    // ends in .fst.
    size_t first_other = positional.empty() ? 0 : 1;
    // The first argument counts as results whatever its suffix, which lets a study's .tsv through.
    // For "a.fst b.fst factors.txt 0" this stops at 2, leaving two others.
    while (first_other < positional.size() && positional[first_other].ends_with(".fst"))
        ++first_other;
    out.results.assign(positional.begin(), positional.begin() + first_other);
    const size_t others = positional.size() - first_other;
    if (out.results.empty() || others > 2) {
        return "expected the results files, then the factor file and an optional flag";
    }
    if (others >= 1) out.factors = positional[first_other];
    if (others == 2) {
        const std::string& flag = positional[first_other + 1];
        if (flag != "0" && flag != "1") {
            return "the flag is 1 (interaction) or 0 (none), not \"" + flag + "\"";
        }
        out.interaction = flag == "1";
    }
    return {};
}

PlotInput load_plot_input(const PlotArguments& args) {
    PlotInput input;
    RunSettings record;
    RunLabels labels;
    // Only the first results file is used to look for the run record.
    const bool recorded = !args.results.empty() && labels_beside(args.results[0], labels, record);
    std::string factor_problem;
    bool named = false;
    std::vector<FactorColumns> choices;
    // A factor file on the command line takes precedence over the record. This branch also runs
    // when there is neither, and then the message below replaces the reader's.
    if (!args.factors.empty() || !recorded) {
        named = read_factor_names(args.factors, input.names, factor_problem);
        if (args.factors.empty())
            factor_problem = "no factor file was given and there is no run record beside " +
                             (args.results.empty() ? std::string("the results") : args.results[0]);
        // A set interaction means exactly two factors; otherwise the number of names read limits
        // how many factors are tried.
        choices = args.interaction
                      ? columns_exactly(2, args.interaction)
                      : columns_up_to(static_cast<int32_t>(input.names.size()), std::nullopt);
    } else {
        // The record says exactly which columns the run wrote.
        named = true;
        input.names = labels.factors;
        choices = columns_exactly(record.nb_factors,
                                  args.interaction ? args.interaction : record.inter_requested);
    }
    // Stays in place when there are no files to read, so a result without a problem has at least
    // one chain.
    input.read = {ResultsProblem::missing, "no results file"};
    for (const std::string& file : args.results) {
        ResultsTable table;
        input.read = read_results(file, choices, table);
        // Stops at the first file that fails; its problem is the one reported.
        if (input.read.problem != ResultsProblem::none) break;
        input.chains.push_back(std::move(table));
    }
    // Without factor names the layouts tried may not fit the file, so the reason they are absent
    // is added to the message.
    if (input.read.problem == ResultsProblem::bad_rows && !named) {
        input.read.message += "\n(the factor file could not be read: " + factor_problem + ")";
    }
    if (input.read.problem != ResultsProblem::none) return input;
    // Several files are drawn as one run, so chains that do not match are refused as bad rows.
    const std::string differ = chains_problem(input.chains);
    if (!differ.empty()) {
        input.read = {ResultsProblem::bad_rows, differ};
        return input;
    }
    const ResultsTable& first = input.chains.front();
    if (recorded) {
        // Names are taken only if there is one for each population in the results; otherwise the
        // list stays empty.
        if (labels.populations.size() == static_cast<size_t>(first.nb_pop))
            input.populations = labels.populations;
        // A copy, so that the factor file and the count can be replaced while the record's other
        // settings are kept.
        RunSettings run = record;
        if (!args.factors.empty()) {
            // The factor file given names and counts the factors.
            run.source = {};
            run.factors = args.factors;
        }
        // The count comes from the columns found in the results, in place of the record's.
        run.nb_factors = first.factors.nb_factors;
        input.factor_values = factor_values_of_run(run, first.nb_pop, input.populations);
    } else if (!args.factors.empty()) {
        // Without a record, the factor file and the count are the only settings filled in. With
        // neither source factor_values stays empty, and the figure has no plots against factors.
        RunSettings run;
        run.factors = args.factors;
        run.nb_factors = first.factors.nb_factors;
        input.factor_values = factor_values_of_run(run, first.nb_pop, {});
    }
    input.summary = summarize_posterior(input.chains, input.names, input.populations);
    return input;
}

}  // namespace tarvek
