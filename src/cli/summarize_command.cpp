/*
 * Turns the results files of one or more chains into a printed posterior summary. The command
 * first settles which column layouts the files may have, then reads the first file, holds the
 * others to the layout found there, drops the burn-in rows, checks the chains against each other
 * and passes them on to be summarised. print_text_summary needs no such search, because the run
 * settings it is given state the number of factors and the interaction. The command reports
 * problems on standard error and returns an exit code; print_text_summary writes them to its
 * output stream and returns false.
 */
#include <iostream>

#include "cli/commands.h"
#include "input/environment_table.h"
#include "input/factor_names.h"
#include "input/population_labels.h"
#include "run/run_labels.h"
#include "run/run_record.h"
#include "summary/posterior_summary.h"
#include "summary/results_reader.h"
#include "summary/summary_report.h"

namespace tarvek {

void add_summarize_options(CLI::App& app, SummarizeOptions& o) {
    app.add_option("files", o.files, "Main results files (.fst), one per independent chain")
        ->required();
    app.add_option("--factors", o.factors,
                   "The run's factor file: names the factors and, without --nb-factors, gives "
                   "their number (its keys)");
    app.add_option("--populations", o.populations,
                   "Labels of the populations: one a line in their order, or the populations "
                   "map of `tarvek convert` (default: as the run record beside the results says)");
    app.add_option("--nb-factors", o.nb_factors, "Number of factors of the run")
        ->check(CLI::Range(0, max_factors));
    CLI::Option* with = app.add_flag("--interaction", o.interaction,
                                     "The rows end with the interaction coefficient a_inter");
    // The two flags exclude each other, so after parsing at most one of them is true. Both false
    // means the user left the question open, which summarize_command keeps apart from a plain no.
    app.add_flag("--no-interaction", o.no_interaction, "The rows have no a_inter column")
        ->excludes(with);
    app.add_option("--burnin-rows", o.burnin_rows, "Leave out the first N rows of every file")
        ->capture_default_str()
        ->check(non_negative());
    app.add_option("--format", o.format, "text, tsv or json")
        ->capture_default_str()
        ->check(CLI::IsMember({"text", "tsv", "json"}));
}

namespace {

// Reads the first file with the layouts the options allow, then the others
// with the layout found. Prints the problem and returns false on failure.
bool read_chains(const SummarizeOptions& o, const std::vector<FactorColumns>& choices,
                 std::vector<ResultsTable>& chains) {
    // Sized before the loop because each file is read straight into its own element and later
    // files look back at chains[0].
    chains.resize(o.files.size());
    for (size_t i = 0; i < o.files.size(); ++i) {
        const std::vector<FactorColumns> layout =
            i == 0 ? choices : std::vector<FactorColumns>{chains[0].factors};
        const ResultsRead read = read_results(o.files[i], layout, chains[i]);
        if (read.problem != ResultsProblem::none) {
            std::cerr << read.message << '\n';
            // Bad rows may only mean that the wrong layouts were tried, so the hint is given
            // unless --nb-factors already fixed the number. An ambiguous file gets the hint either
            // way.
            if (read.problem == ResultsProblem::ambiguous ||
                (read.problem == ResultsProblem::bad_rows && o.nb_factors < 0)) {
                std::cerr << "Give the number of factors of the run: --nb-factors N (with "
                             "--interaction or --no-interaction for 2).\n";
            }
            return false;
        }
        const size_t rows = chains[i].model.size();
        // Equality is refused too: with --burnin-rows 500, a file of 500 rows is an error and one
        // of 501 keeps a single row. The test has to come before drop_first_rows. The cast relies
        // on the option's check that the number is not negative.
        if (rows <= static_cast<size_t>(o.burnin_rows)) {
            std::cerr << o.files[i] << " has " << rows << " rows: --burnin-rows " << o.burnin_rows
                      << " leaves none\n";
            return false;
        }
        drop_first_rows(chains[i], static_cast<size_t>(o.burnin_rows));
    }
    // The comparison comes after the burn-in rows are gone, so it sees the rows that will be
    // summarised. It also runs for a single file.
    const std::string problem = chains_problem(chains);
    if (!problem.empty()) std::cerr << problem << '\n';
    return problem.empty();
}

}  // namespace

int summarize_command(SummarizeOptions& o) {
    // Empty when neither flag was given; otherwise it holds true for --interaction and false for
    // --no-interaction.
    std::optional<bool> interaction;
    if (o.interaction || o.no_interaction) interaction = o.interaction;
    // A negative nb_factors means the option was not given. The number is then not known yet, so
    // this early check is passed over.
    if (o.interaction && o.nb_factors >= 0 && o.nb_factors != 2) {
        std::cerr << "--interaction: the interaction column needs exactly 2 factors\n";
        return exit_usage;
    }
    // What the run's own record (beside the first file) says of it: its
    // factors and the labels of its populations and factors.
    RunSettings record;
    RunLabels labels;
    // front() needs at least one file, which the required "files" option ensures.
    const bool recorded = labels_beside(o.files.front(), labels, record);
    // The recorded labels are the defaults, and the two options below read into these same
    // variables. A label file that cannot be read ends the command instead of falling back on the
    // recorded labels.
    std::vector<std::string> names = labels.factors;
    if (!o.factors.empty()) {
        std::string problem;
        if (!read_factor_names(o.factors, names, problem)) {
            std::cerr << problem << '\n';
            return exit_failure;
        }
    }
    if (!o.populations.empty()) {
        std::string problem;
        if (!read_population_labels(o.populations, labels.populations, problem)) {
            std::cerr << problem << '\n';
            return exit_failure;
        }
    }
    std::vector<FactorColumns> choices;
    // The number of factors comes from the first source at hand: --nb-factors, then the run
    // record, then the count of names in the factor file. With a record present, --factors
    // therefore supplies names but does not change the number.
    if (o.nb_factors >= 0) {
        choices = columns_exactly(o.nb_factors, interaction);
    } else if (recorded) {
        // The test asks whether the optional holds a value, not what the value is, so
        // --no-interaction also overrides the record.
        choices =
            columns_exactly(record.nb_factors, interaction ? interaction : record.inter_requested);
    } else if (!o.factors.empty()) {
        choices = columns_up_to(static_cast<int32_t>(names.size()), interaction);
    } else {
        std::cerr << "How many factors did the run have? Give its factor file (--factors FILE) "
                     "or their number (--nb-factors N).\n";
        return exit_usage;
    }
    std::vector<ResultsTable> chains;
    if (!read_chains(o, choices, chains)) return exit_failure;
    // This has to wait for the results, whose first file tells the number of populations. A
    // mismatch does not stop the command: the summary is still written and the exit code is still
    // success.
    if (!labels.populations.empty() && labels.populations.size() != size_t(chains[0].nb_pop)) {
        std::cerr << "Note: " << labels.populations.size()
                  << " population labels, but the results have " << chains[0].nb_pop
                  << " populations: they are shown by number.\n";
    }
    SummaryFormat format = SummaryFormat::text;
    parse_summary_format(o.format, format);
    // Kept to the text format, since an extra line of prose would break the tsv and json output
    // for a program that reads it.
    if (recorded && !record.sampling_ended.empty() && format == SummaryFormat::text)
        std::cout << "Sampling ended: " << record.sampling_ended << ".\n";
    write_summary(std::cout, summarize_posterior(chains, names, labels.populations), format);
    return exit_ok;
}

bool print_text_summary(std::ostream& out, const std::string& results_path, const RunSettings& s) {
    return print_text_summary(out, std::vector<std::string>{results_path}, s);
}

// Stops at the first file that cannot be read and writes only the reason. No rows are dropped
// here, so each file is summarised from its first row.
bool print_text_summary(std::ostream& out, const std::vector<std::string>& results_paths,
                        const RunSettings& s) {
    const RunLabels labels = labels_of_run(s);
    std::vector<ResultsTable> chains(results_paths.size());
    for (size_t i = 0; i < results_paths.size(); ++i) {
        // The inner braces build one layout from the settings, so a file is read with that layout
        // or not at all.
        const ResultsRead read =
            read_results(results_paths[i], {{s.nb_factors, s.inter_requested}}, chains[i]);
        if (read.problem != ResultsProblem::none) {
            out << "No summary: " << read.message << '\n';
            return false;
        }
    }
    const std::string problem = chains.size() > 1 ? chains_problem(chains) : std::string();
    if (!problem.empty()) {
        out << "No summary: " << problem << '\n';
        return false;
    }
    write_summary_text(out, summarize_posterior(chains, labels.factors, labels.populations));
    return true;
}

}  // namespace tarvek
