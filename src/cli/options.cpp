/*
 * Turns tables of setting rows into command-line options and checks the combinations that no
 * single option can judge. Each option's callback writes straight into the settings object it was
 * registered with, so that object and the rows must outlive the parsing. The problem functions
 * look at the filled settings and return the first conflict as text, or an empty string.
 * finish_settings() then settles the values that depend on several options.
 */
#include "cli/options.h"

#include <cmath>

#include "run/chain_seed.h"
#include "run/setting_rows.h"
#include "run/threads.h"

namespace tarvek {

namespace {

// A decimal number from `low` to `high`. CLI::Range alone lets "nan" through
// (no comparison with it is true), which the settings would then take as
// meaning nothing at all.
CLI::Validator real_range(double low, double high) {
    const CLI::Range range(low, high);
    return CLI::Validator(
        [range](std::string& text) {
            double value = 0;
            // Text that is no number at all passes this test and is left to the range check below.
            if (CLI::detail::lexical_cast(text, value) && std::isnan(value))
                return "Value " + text + " is not a number";
            return range(text);
        },
        range.get_description());
}

// The option of `row`, which sets its setting in `holder` as the command
// line is read; its help shows the default of `defaults`.
template <typename Holder>
void add_setting_option(CLI::App& app, const SettingRow<Holder>& row, Holder& holder) {
    const std::string name = std::string("--") + row.option;
    if (row.form != OptionForm::value) {
        // Two forms take no value: a plain flag stores "yes" when given, the other form stores
        // "no". Without the option the callback doesn't run and the holder keeps its default.
        const bool on = row.form == OptionForm::flag;
        app.add_flag_callback(
            name, [&row, &holder, on] { row.read(holder, on ? "yes" : "no"); }, row.help);
        return;
    }
    // The name is captured by copy because the callback runs during parsing, long after this
    // function's local variables are gone.
    const auto read = [&row, &holder, name](const std::string& text) {
        if (!row.read(holder, text))
            throw CLI::ValidationError(name, "\"" + text + "\" is not a valid value");
    };
    // A list is given comma-separated, or as several values.
    const bool list = std::string(row.option) == "factors-columns";
    CLI::Option* option = list ? app.add_option_function<std::vector<std::string>>(
                                        name,
                                        [read](const std::vector<std::string>& values) {
                                            std::string joined;
                                            // Puts the values back into one comma-separated text,
                                            // the form the row reads: "a,b" followed by "c"
                                            // arrives as three values and becomes "a,b,c".
                                            for (const std::string& v : values)
                                                joined += (joined.empty() ? "" : ",") + v;
                                            read(joined);
                                        },
                                        row.help)
                                     ->delimiter(',')
                               : app.add_option_function<std::string>(name, read, row.help);
    // The default of a run's setting shows in the help; a source has none.
    const Holder defaults{};
    if (std::is_same_v<Holder, RunSettings> && !row.text(defaults).empty())
        option->default_str(row.text(defaults));
    switch (row.kind) {
        case SettingKind::whole:
            option->type_name("INT");
            // A row has bounds only when high is above low. Without them a whole number must still
            // be 0 or more, while a decimal number gets no check beyond the row's own reading.
            if (row.high > row.low)
                option->check(
                    CLI::Range(static_cast<int64_t>(row.low), static_cast<int64_t>(row.high)));
            else
                option->check(non_negative());
            break;
        case SettingKind::number:
            option->type_name("FLOAT");
            if (row.high > row.low) option->check(real_range(row.low, row.high));
            break;
        default:
            option->type_name("TEXT");
            if (!row.choices.empty()) option->check(CLI::IsMember(row.choices));
    }
}

}  // namespace

CLI::Validator non_negative() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            double value = 0;
            // Written as a negation so that "nan", for which every comparison is false, is refused
            // along with negative numbers. Text that doesn't convert passes here and is left to
            // the option's own reading.
            if (CLI::detail::lexical_cast(text, value) && !(value >= 0))
                return "Value " + text + " is below 0: give a whole number, 0 or more";
            return {};
        },
        "NONNEGATIVE");
}

void add_run_setting_option(CLI::App& app, const SettingRow<RunSettings>& row, RunSettings& s) {
    add_setting_option(app, row, s);
}

void add_input_options(CLI::App& app, CliOptions& o) {
    for (const SettingRow<RunSettings>& row : run_setting_rows()) {
        // Only the checked rows are added here and add_run_options() adds the others, so a command
        // that calls both registers each row once. Adding a name twice would make CLI11 throw.
        if (row.checked) add_setting_option(app, row, o.settings);
        // Places the source options directly after the factors row, since the help lists options
        // in the order they were added.
        if (std::string(row.key) == "factors") add_source_options(app, o.settings.source);
    }
}

void add_source_options(CLI::App& app, ConvertSettings& s) {
    for (const SettingRow<ConvertSettings>& row : source_setting_rows())
        add_setting_option(app, row, s);
}

void add_seed_option(CLI::App& app, bool& has_seed, uint32_t& seed) {
    app.add_option_function<uint32_t>(
        "--seed",
        [&has_seed, &seed](const uint32_t& v) {
            // A seed of 0 is a valid choice, so a separate flag records that one was given.
            has_seed = true;
            seed = v;
        },
        "Seed of the random generator (default: from the clock; the seed used is printed)");
}

void add_run_options(CLI::App& app, CliOptions& o) {
    for (const SettingRow<RunSettings>& row : run_setting_rows())
        if (!row.checked) add_setting_option(app, row, o.settings);
    add_seed_option(app, o.has_seed, o.seed);
    app.add_option("--threads", o.threads,
                   "Threads of the moves (default: the processors available, or fewer when "
                   "SLURM_CPUS_PER_TASK or OMP_NUM_THREADS says so); the results do not depend "
                   "on it")
        ->check(CLI::Range(1, 1024));
    add_checkpoint_option(app, o.checkpoint_every);
    app.add_flag("--force", o.force, "Overwrite an existing main results file without asking");
    app.add_flag("--quiet", o.quiet, "Print no progress and no summary");
}

std::string source_problem(const ConvertSettings& s) {
    // Each non-empty source counts as 1, so a sum of 2 or 3 is a conflict. A sum of 0 is accepted
    // here, and callers that need a source must check for it themselves.
    if (int(!s.vcf.empty()) + int(!s.genepop.empty()) + int(!s.structure.empty()) > 1) {
        return "give only one of --vcf, --genepop and --structure";
    }
    if (!s.vcf.empty() && s.popmap.empty()) {
        return "--vcf needs --popmap (sample TAB population, one a line)";
    }
    if (!s.structure.empty() && !s.popmap.empty()) {
        return "--popmap goes with --vcf or --genepop: a STRUCTURE file gives each individual's "
               "population in its second column";
    }
    const StructureLayout& layout = s.structure_layout;
    // The layout is compared with a default one, so what counts is a changed value and not whether
    // the option was typed: giving the default explicitly passes.
    const StructureLayout usual;
    if (s.structure.empty() &&
        (layout.rows != usual.rows || layout.extra_columns != usual.extra_columns ||
         layout.missing != usual.missing)) {
        return "--structure-rows, --structure-extra-columns and --missing go with --structure";
    }
    if (!s.factor_columns.empty() && s.environment.empty()) {
        return "--factors-columns needs --environment";
    }
    const VcfFilters& f = s.filters;
    const bool filtered =
        f.pass_only || f.min_called > 0 || f.max_alleles > 0 || !f.regions.empty() || f.thin > 0;
    if (s.vcf.empty() && converts(s) && filtered) {
        return "--pass-only, --min-called, --max-alleles, --regions and --thin apply to --vcf only";
    }
    if (!converts(s) && (f.min_maf > 0 || f.min_mac > 0)) {
        return "--min-maf and --min-mac go with --vcf, --genepop or --structure";
    }
    if (!converts(s) && !s.environment.empty()) {
        return "--environment goes with --vcf, --genepop or --structure; with --genotypes give "
               "--factors";
    }
    return "";
}

std::string run_source_problem(const RunSettings& s) {
    // The general conflicts come first, so the checks below can count on at most one source being
    // set.
    if (std::string problem = source_problem(s.source); !problem.empty()) return problem;
    if (converts(s.source) && !s.populations.empty()) {
        return "--populations goes with --genotypes: the populations of a VCF, GENEPOP or "
               "STRUCTURE file are labelled by their popmap or by the file itself";
    }
    // Without an environment table there are no factor columns to use, so a request for 2 factors
    // is refused, while 0 passes.
    if (converts(s.source) && s.source.environment.empty() && s.nb_factors > 0) {
        return "--nb-factors " + std::to_string(s.nb_factors) +
               " needs the factors of an --environment table (or give --nb-factors 0)";
    }
    return "";
}

void add_checkpoint_option(CLI::App& app, double& minutes) {
    app.add_option("--checkpoint-every", minutes,
                   "Minutes between checkpoints <prefix>.ckpt, from which `tarvek resume` goes on "
                   "after a kill; Ctrl-C and SIGTERM write one too. 0: no checkpoints")
        ->capture_default_str()
        ->check(real_range(0.0, 1e9));
}

void finish_settings(CliOptions& o) {
    RunSettings& s = o.settings;
    // With any other number of factors the request is dropped without a message: asking for the
    // interaction with 3 factors leaves it off.
    s.inter_requested = s.inter_requested && s.nb_factors == 2;
    s.threads = o.threads > 0 ? o.threads : available_threads();
    s.checkpoint_minutes = o.checkpoint_every;
    if (!s.outdir.empty() && s.outdir.back() != '/') s.outdir += '/';
    // Comes last, so that it is handed the settings with the interaction, threads and output
    // folder already settled.
    derive_settings(s);
}

}  // namespace tarvek
