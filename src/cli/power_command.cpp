/*
 * Turns the command line of a power study into a design and a plan, obtains the study's replicate
 * rows and summarises them. add_power_options binds the options to the fields of PowerOptions;
 * finish_design then settles the values that depend on several options, so it has to run before
 * the design is used. power_command gets the rows from run_study or, with --merge, from tables
 * already written. Both ways end in print_summaries, unless the work stops, fails or was for a
 * single replicate. A calibration takes the same path but has its own summary files.
 */
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "cli/commands.h"
#include "power/design_factors.h"
#include "power/power_study.h"
#include "power/power_summary.h"
#include "power/replicate_table.h"
#include "run/run_record.h"
#include "run/setting_rows.h"
#include "run/threads.h"

namespace tarvek {

// Binds each option to a field of `o`, so parsing writes straight into the design; `o` must
// outlive the parsing. Only single values are checked here, and rules that join several options
// wait for finish_design.
void add_power_options(CLI::App& app, PowerOptions& o) {
    SimulationSettings& s = o.design.data;
    // The example's design unless told otherwise.
    s.populations = 16;
    // Both counts are set before their options are added, because capture_default_str records the
    // value the field holds at that moment.
    s.loci = 60;
    app.add_option("--populations", s.populations, "Number of populations")->capture_default_str();
    app.add_option("--loci", s.loci, "Number of loci")->capture_default_str();
    app.add_option("--alleles", o.alleles, "Alleles per locus, MIN-MAX (drawn uniformly)")
        ->capture_default_str();
    app.add_flag("--snp", o.snp, "Two alleles at every locus (same as --alleles 2-2)");
    app.add_option("--individuals", o.individuals,
                   "Diploid individuals sampled per population and locus")
        ->capture_default_str()
        ->check(CLI::Range(1, 1000000));
    // The lower bound of 1 matters beyond the check itself: finish_design takes a count above 0 as
    // the sign that this option replaces --individuals.
    app.add_option("--gene-copies", o.gene_copies,
                   "Gene copies counted per population and locus, instead of --individuals")
        ->check(CLI::Range(1, 2000000));
    app.add_option("--missing", s.missing,
                   "Probability that a genotype is missing (its two gene copies uncounted)")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 1.0));
    app.add_option("--missing-populations", s.missing_populations,
                   "Probability that a population has no call at all at a locus")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 1.0));
    app.add_option("--factors", s.factors, "Number of environmental factors (drawn Normal(0, 1))")
        ->capture_default_str();
    app.add_option("--factor-file", o.design.factor_file,
                   "Take the populations and the factors' values from this factor file "
                   "(\"[name]= v1 v2 ...\"), keeping the real layout");
    app.add_option("--environment", o.design.environment,
                   "Take the populations and the factors' values from this environment table "
                   "(CSV or TSV: a header row, the population in the first column, a factor per "
                   "further column)");
    // take_all keeps the text of every --effect given, in order; effects_of splits each one at its
    // commas later.
    app.add_option("--effect", o.effects,
                   "An effect to try: each factor's alpha, comma-separated (missing ones 0); "
                   "give it once per effect")
        ->take_all();
    app.add_option("--grid", o.grid,
                   "Effects of factor 1 from FROM to TO in COUNT steps, the others 0 "
                   "(FROM:TO:COUNT; default 0:1.5:4 when no --effect is given)");
    app.add_option("--a0", s.a0, "Intercept of the log-odds of F")->capture_default_str();
    app.add_option("--sigma2", s.sigma2, "Variance of ln theta around the regression")
        ->capture_default_str();
    app.add_option("--frequency-shape", s.frequency_shape,
                   "Shape of the Dirichlet of each locus's allele frequencies")
        ->capture_default_str();
    app.add_option("--replicates", o.design.replicates, "Data sets drawn and analysed per effect")
        ->capture_default_str()
        ->check(CLI::Range(1, max_replicates));
    app.add_option("--threshold", o.design.threshold,
                   "Inclusion probability at which a factor counts as detected")
        ->capture_default_str();
    app.add_flag("--calibrate", o.design.calibrate,
                 "Check the sampler instead: draw every parameter from the prior for each "
                 "replicate and test that the ranks of the true values are uniform");
    // The run settings come from the shared table of rows, so an analysis setting added there
    // becomes an option here too. Rows that are not analysis settings are skipped.
    for (const SettingRow<RunSettings>& row : run_setting_rows()) {
        if (!is_analysis_setting(row.key)) continue;
        add_run_setting_option(app, row, o.design.run);
        // Only options that take a value get a default in the help, written by the row itself from
        // the current settings. The option must have been added just above for get_option to find
        // it.
        if (row.form == OptionForm::value)
            app.get_option(std::string("--") + row.option)->default_str(row.text(o.design.run));
    }
    app.add_option("--seed", o.design.seed,
                   "Seed of the study: each replicate's seeds are drawn from it")
        ->capture_default_str();
    app.add_option("--threads", o.threads,
                   "Threads: replicates side by side (default: the processors available)")
        ->check(CLI::Range(1, 1024));
    app.add_option("--outdir", o.outdir, "Output directory (default: the current directory)");
    app.add_option("--prefix", o.prefix, "Prefix of the files written")->capture_default_str();
    app.add_option("--shard", o.shard,
                   "K/N: run only the replicates whose number modulo N is K (K from 0), for jobs "
                   "of a cluster; --merge joins their tables");
    app.add_option("--merge", o.merge,
                   "Summarise these replicates tables of the same design instead of running")
        ->take_all();
    // E and R count from 1 on the command line; power_command turns them into indexes from 0.
    app.add_option("--only", o.only, "E:R: draw and analyse only replicate R of effect E");
    app.add_option("--keep-files", o.keep_files,
                   "Keep each replicate's data set and results in this folder");
    app.add_flag("--force", o.force, "Start the study again, dropping the rows of its table");
    app.add_flag("--quiet", o.quiet, "Print no progress and no table");
}

namespace {

// Splits at the first separator and requires std::stoi to use up both halves. "2-8" gives 2 and 8,
// while "2-8x" fails because only one of the last two characters is read. An empty half or a
// number out of range throws and also gives false. `a` may already be changed when the result is
// false. A negative number can pass when the separator is not '-', so callers check the ranges
// themselves.
bool parse_pair(const std::string& text, char separator, int32_t& a, int32_t& b) {
    const size_t at = text.find(separator);
    if (at == std::string::npos) return false;
    try {
        size_t used = 0;
        a = std::stoi(text.substr(0, at), &used);
        if (used != at) return false;
        b = std::stoi(text.substr(at + 1), &used);
        return used == text.size() - at - 1;
    } catch (const std::exception&) {
        return false;
    }
}

// The effects of --effect and --grid; empty with `problem` set when one does
// not read.
std::vector<std::vector<double>> effects_of(const PowerOptions& o, std::string& problem) {
    // The effects of --effect come first and those of the grid after them; the effect numbers of
    // --only count in this order.
    std::vector<std::vector<double>> effects;
    for (const std::string& text : o.effects) {
        std::vector<double> alpha;
        std::stringstream items(text);
        std::string item;
        // An empty item between two commas reaches std::stod, which throws, so "1,,2" is refused.
        // A comma at the very end yields no further item.
        while (std::getline(items, item, ',')) {
            try {
                size_t used = 0;
                alpha.push_back(std::stod(item, &used));
                // std::stod stops quietly at the first character it can't use: for "0.5x" it reads
                // 3 of 4 characters. Throwing here sends that case to the same message as text
                // that is no number at all.
                if (used != item.size()) throw std::invalid_argument(item);
            } catch (const std::exception&) {
                problem = "--effect " + text + ": \"" + item + "\" is not a number";
                return {};
            }
        }
        effects.push_back(alpha);
    }
    std::string grid = o.grid;
    // The default grid steps in only when neither option gave an effect; otherwise it would add
    // effects nobody asked for.
    if (grid.empty() && effects.empty()) grid = "0:1.5:4";
    if (!grid.empty()) {
        double from = 0, to = 0;
        int count = 0;
        char c1 = 0, c2 = 0;
        std::istringstream in(grid);
        // Reading the count must run into the end of the text, which sets eof. With "0:1:4x" or
        // "0:1:4.5" the read stops at the character after the 4, eof stays unset and the grid is
        // refused.
        if (!(in >> from >> c1 >> to >> c2 >> count) || c1 != ':' || c2 != ':' || count < 1 ||
            !in.eof() || !std::isfinite(from) || !std::isfinite(to)) {
            problem = "--grid " + grid + ": give FROM:TO:COUNT, for example 0:1.5:4";
            return {};
        }
        // Both ends are included: 0:1.5:4 gives 0, 0.5, 1 and 1.5. A count of 1 gives FROM alone,
        // as the formula would divide by zero. Each effect holds one number, the alpha of factor
        // 1.
        for (int i = 0; i < count; ++i)
            effects.push_back({count == 1 ? from : from + (to - from) * i / (count - 1)});
    }
    return effects;
}

// Rounds to whole seconds and leaves out leading units that would be zero: 45 gives "45 s" and
// 3725 gives "1 h 2 min 5 s". Once there are hours the minutes appear even when 0.
std::string duration_text(double seconds) {
    const int64_t s = std::llround(seconds);
    std::ostringstream t;
    if (s >= 3600) t << s / 3600 << " h ";
    if (s >= 60) t << (s % 3600) / 60 << " min ";
    t << s % 60 << " s";
    return t.str();
}

// Fills the design from the options; a message when they do not make one.
std::string finish_design(PowerOptions& o) {
    PowerDesign& d = o.design;
    SimulationSettings& s = d.data;
    // --snp wins over --alleles by replacing its text, so both go through the same parsing.
    if (o.snp) o.alleles = "2-2";
    if (!parse_pair(o.alleles, '-', s.min_alleles, s.max_alleles))
        return "--alleles " + o.alleles + ": give MIN-MAX, for example 2-8";
    // Individuals are diploid, so 20 of them make 40 gene copies. The upper limits of the two
    // options agree: 1000000 individuals are 2000000 copies.
    s.sample_size = o.gene_copies > 0 ? o.gene_copies : 2 * o.individuals;
    if (!d.factor_file.empty() && !d.environment.empty())
        return "give --factor-file or --environment, not both";
    // With either file, the numbers of populations and factors follow from what was read and
    // replace those of --populations and --factors.
    if (!d.environment.empty()) {
        std::string problem;
        std::vector<std::string> labels;
        if (!read_design_environment(d.environment, s.factor_values, d.factor_names, labels,
                                     problem))
            return problem;
        s.populations = static_cast<int32_t>(s.factor_values.size());
        s.factors = static_cast<int32_t>(d.factor_names.size());
    } else if (!d.factor_file.empty()) {
        std::string problem;
        if (!read_design_factors(d.factor_file, s.factor_values, d.factor_names, problem))
            return problem;
        s.populations = static_cast<int32_t>(s.factor_values.size());
        s.factors = static_cast<int32_t>(d.factor_names.size());
    }
    std::string problem;
    // Calibration draws its parameters from the prior, so --effect and --grid are not even parsed
    // with it.
    if (!d.calibrate) d.effects = effects_of(o, problem);
    if (!problem.empty()) return problem;
    // The request survives only with exactly two factors; with any other number it is dropped
    // without a message. This and the factor count need s.factors in its final state, so they come
    // after the factor files are read and before the settings are derived and checked.
    d.run.inter_requested = d.run.inter_requested && s.factors == 2;
    d.run.nb_factors = s.factors;
    if (!derive_settings(d.run)) return "The run lengths are out of range.";
    // Each check runs only if the ones before it found nothing, so the user sees the first problem
    // alone.
    problem = settings_problem(d.run);
    if (problem.empty()) problem = proposal_problem(d.run);
    if (problem.empty()) problem = power_design_problem(d);
    return problem;
}

// Writes the summary files even when quiet, which silences only the text on standard output.
// `failed_calibration` is set only for a calibration, so the caller must initialise it.
void print_summaries(const PowerDesign& d, const std::vector<ReplicateResult>& rows,
                     const std::string& base, bool quiet, bool& failed_calibration) {
    // Creates or replaces the file at `base` plus the suffix, lets the writer fill it and returns
    // its path for the report.
    const auto write = [&base](const std::string& suffix, const auto& writer) {
        std::ofstream out(base + suffix, std::ios::binary);
        writer(out);
        return base + suffix;
    };
    std::vector<std::string> written;
    if (d.calibrate) {
        const Calibration c = summarize_calibration(d, rows);
        failed_calibration = !c.passed;
        if (!quiet) write_calibration_text(std::cout, c);
        written.push_back(
            write("_calibration.tsv", [&](std::ostream& o) { write_calibration_tsv(o, c); }));
        written.push_back(
            write("_calibration.json", [&](std::ostream& o) { write_calibration_json(o, c); }));
    } else {
        const std::vector<EffectPower> power = summarize_power(d, rows);
        if (!quiet) write_power_text(std::cout, d, power);
        written.push_back(write("_power.tsv", [&](std::ostream& o) { write_power_tsv(o, power); }));
        written.push_back(
            write("_power.json", [&](std::ostream& o) { write_power_json(o, d, power); }));
    }
    if (!quiet) {
        // The replicates table is named separately because it was written before this function was
        // called.
        std::cout << "\nFiles written:\n  " << base << "_replicates.tsv\n";
        for (const std::string& f : written) std::cout << "  " << f << '\n';
        // The plot command is given the first path, which is the .tsv file in both branches; keep
        // that one pushed first.
        std::cout << "Figure: tarvek-plot " << shell_word(written.front()) << '\n';
    }
}

}  // namespace

int power_command(PowerOptions& o) {
    const std::string problem = finish_design(o);
    if (!problem.empty()) {
        std::cerr << problem << '\n';
        return exit_usage;
    }
    PowerDesign& d = o.design;
    StudyPlan plan;
    // K counts from 0, so with N = 4 the shards are 0/4 to 3/4 and 4/4 is refused.
    if (!o.shard.empty() && (!parse_pair(o.shard, '/', plan.shard, plan.shards) ||
                             plan.shards < 1 || plan.shard < 0 || plan.shard >= plan.shards))
        return std::cerr << "--shard " << o.shard << ": give K/N with 0 <= K < N\n", exit_usage;
    if (!o.only.empty()) {
        int32_t e = 0, r = 0;
        // A calibration has no list of effects and counts as a single effect, so only E = 1 is
        // accepted for it.
        const int32_t effects = d.calibrate ? 1 : static_cast<int32_t>(d.effects.size());
        if (!parse_pair(o.only, ':', e, r) || e < 1 || e > effects || r < 1)
            return std::cerr << "--only " << o.only << ": give EFFECT:REPLICATE, EFFECT from 1 to "
                             << effects << ", REPLICATE from 1\n",
                   exit_usage;
        // From numbers counted from 1 to indexes from 0: "2:5" becomes effect 1, replicate 4.
        plan.only = {{e - 1, r - 1}};
        // A replicate beyond --replicates can still be asked for: with 100 replicates, --only
        // 1:250 raises the number to 250.
        d.replicates = std::max(d.replicates, r);
    }
    std::string outdir = o.outdir;
    if (!outdir.empty() && outdir.back() != '/') outdir += '/';
    std::string base = outdir + o.prefix;
    if (!o.only.empty() && o.keep_files.empty()) o.keep_files = "replicate_" + o.only;
    // A replicate redone alone gets a table of its own under "_only", so the table of the whole
    // study is left untouched.
    if (!plan.only.empty()) base = outdir + o.prefix + "_only";
    plan.table = base + "_replicates.tsv";
    plan.work = o.keep_files.empty() ? base + "_work" : o.keep_files;
    plan.keep = !o.keep_files.empty();
    plan.threads = o.threads > 0 ? o.threads : available_threads();
    // A single replicate always starts afresh; a row left by an earlier --only must not stand in
    // for the run asked for now.
    plan.fresh = o.force || !plan.only.empty();
    if (!outdir.empty()) {
        std::error_code error;
        // The folder has to exist already, as it is not created here. The error_code form reports
        // a failed look-up as false instead of throwing.
        if (!std::filesystem::is_directory(outdir, error)) {
            std::cerr << "The output directory " << outdir << " does not exist.\n";
            return exit_failure;
        }
    }

    StudyOutcome study;
    if (!o.merge.empty()) {
        // The merged table replaces no other study's table unless told to.
        std::error_code error;
        // Recognises the output table among the inputs even under another spelling of its path. If
        // a path can't be compared, the error_code form gives false, so the table then counts as
        // another study's.
        const bool merged_into_itself =
            std::any_of(o.merge.begin(), o.merge.end(), [&](const std::string& t) {
                return std::filesystem::equivalent(t, plan.table, error);
            });
        if (std::filesystem::exists(plan.table) && !merged_into_itself && !o.force) {
            std::cerr << plan.table
                      << " exists already: --force replaces it, or give another --prefix\n";
            return exit_failure;
        }
        // All rows are in memory before the table is opened below. Opening truncates it, so with
        // the order reversed a table merged into itself would be empty when read.
        study = merge_tables(d, o.merge);
        if (study.outcome != RunOutcome::completed) {
            std::cerr << study.message << '\n';
            return exit_failure;
        }
        std::ofstream table(plan.table, std::ios::binary);
        table << replicate_table_head(d);
        for (const ReplicateResult& r : study.rows) table << replicate_row(d, r);
        // The flush pushes out buffered rows, so a full disk shows up here and not after the
        // summaries.
        if (!table.flush()) return std::cerr << "Cannot write " << plan.table << '\n', exit_failure;
    } else {
        // Installed before the study starts, so that Ctrl-C is seen by the callback passed to
        // run_study and the study can end as stopped.
        install_stop_signals();
        const bool terminal = isatty(STDERR_FILENO) != 0;
        // No tenth equals -1, so the first report is printed even when nothing is done yet.
        int last_tenth = -1;
        if (!o.quiet)
            std::cout << (d.calibrate ? "Calibration" : "Power study") << ": seed " << d.seed
                      << ", " << plan.threads << (plan.threads == 1 ? " thread" : " threads")
                      << "\nReplicates table: " << plan.table << std::endl;
        const auto progress = [&](const StudyProgress& p) {
            if (o.quiet) return;
            // 37 of 200 replicates fall in tenth 1, since 370 / 200 is cut to 1. An empty study
            // counts as complete, which also avoids dividing by zero.
            const int tenth = p.total > 0 ? static_cast<int>(10 * p.done / p.total) : 10;
            // A terminal redraws its line on every call. In a log each report is a new line, so
            // there it appears only when the tenth changes or all is done.
            if (!terminal && tenth == last_tenth && p.done < p.total) return;
            last_tenth = tenth;
            std::cerr << (terminal ? "\r" : "") << "Replicates: " << p.done << " of " << p.total
                      << " done";
            // The difference is the replicates that were done before this run.
            if (p.done_now < p.done) std::cerr << " (" << p.done - p.done_now << " before)";
            if (p.seconds_left >= 0 && p.done < p.total)
                std::cerr << ", about " << duration_text(p.seconds_left) << " left";
            // The escape sequence clears the rest of the line; without it a shorter text would
            // leave the tail of the longer one before it.
            std::cerr << (terminal ? "\033[K" : "\n") << std::flush;
        };
        study = run_study(d, plan, progress, [] { return stop_signal_received(); });
        if (!o.quiet && terminal) std::cerr << '\n';
        if (study.outcome == RunOutcome::stopped) {
            std::cerr << "Stopped: " << plan.table << " keeps the " << study.rows.size()
                      << " replicates done; the same command goes on with the others.\n";
            return exit_stopped;
        }
        if (study.outcome != RunOutcome::completed) {
            std::cerr << study.message << '\n';
            return exit_failure;
        }
        // One replicate makes no study to summarise, so the command ends here without the summary
        // files.
        if (!plan.only.empty()) {
            if (!o.quiet)
                std::cout << "Replicate " << o.only << " redone; its files are in " << plan.work
                          << "\nIts row: " << plan.table << '\n';
            return exit_ok;
        }
    }
    bool failed = false;
    // A calibration that does not pass makes the command fail, although its files are written.
    print_summaries(d, study.rows, base, o.quiet, failed);
    return failed ? exit_failure : exit_ok;
}

}  // namespace tarvek
