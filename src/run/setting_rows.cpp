/*
 * Builds the two tables that describe every setting once: its record key, its command option, its
 * help, how its value becomes text and is read back, and when the command and the record name it.
 * member_row derives the text and the reader from the type of the member; the helpers above it fix
 * the part of the settings and the naming rules, and the two make functions then adjust the row
 * just added. The tables are built on first use and handed out by reference. Their order is the
 * order of the record's lines and of the command's options.
 */
#include "run/setting_rows.h"

#include <charconv>
#include <climits>

#include "run/chain_seed.h"
#include "sampler/model_jump.h"

namespace tarvek {

namespace {

// A whole value as a number of type T: the whole text, nothing else.
template <typename T>
bool parse_number(const std::string& text, T& value) {
    const char* end = text.data() + text.size();
    // from_chars accepts no leading space or plus sign, and the test on `at` refuses anything left
    // over, as in "12x" or "1.5" for a whole number. In those two cases `value` has already been
    // changed when false is returned, so a caller must discard the holder on failure.
    const auto [at, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && at == end && !text.empty();
}

template <typename Holder>
bool always(const Holder&) {
    return true;
}

// A row whose value is the member `field` of the holder (or of a part of it
// that `part` gives): its text and reading follow its type.
template <typename Holder, typename Part, typename T>
SettingRow<Holder> member_row(const char* key, const char* option, OptionForm form,
                              const char* help, Part& (*part)(Holder&), T Part::*field) {
    // The two empty places are `text` and `read`, filled in below according to the type. The last
    // two are in_command and in_record: a row is named in both places unless its maker replaces
    // them.
    SettingRow<Holder> row{key, option, form,           SettingKind::text, help,
                           {},  {},     always<Holder>, always<Holder>};
    // `part` takes a non-const holder because `read` writes through it. Here the cast only serves
    // to reach the member, which is handed out as const.
    const auto get = [part, field](const Holder& h) -> const T& {
        return part(const_cast<Holder&>(h)).*field;
    };
    // The choice has to be made at compile time: the number branch would not compile for a string,
    // nor would from_chars for a bool.
    if constexpr (std::is_same_v<T, bool>) {
        row.kind = SettingKind::yes_no;
        row.text = [get](const Holder& h) { return std::string(get(h) ? "yes" : "no"); };
        row.read = [part, field](Holder& h, const std::string& v) {
            // Only the two words that `text` produces are accepted; "true" or "1" is refused and
            // leaves the member unchanged.
            if (v != "yes" && v != "no") return false;
            part(h).*field = v == "yes";
            return true;
        };
    } else if constexpr (std::is_same_v<T, std::string>) {
        row.text = [get](const Holder& h) { return get(h); };
        row.read = [part, field](Holder& h, const std::string& v) {
            part(h).*field = v;
            return true;
        };
    } else {
        row.kind = std::is_floating_point_v<T> ? SettingKind::number : SettingKind::whole;
        // Real numbers go through exact_text because std::to_string keeps six decimals and would
        // turn 1e-7 into 0.000000.
        row.text = [get](const Holder& h) {
            if constexpr (std::is_floating_point_v<T>)
                return exact_text(get(h));
            else
                return std::to_string(get(h));
        };
        // Reading enforces the range of the type and no more: 3000000000 fails for a 32-bit
        // member, but the row's low and high are not consulted.
        row.read = [part, field](Holder& h, const std::string& v) {
            return parse_number(v, part(h).*field);
        };
    }
    return row;
}

// Returning the holder itself lets member_row treat a direct member like one nested in the filters
// or the layout, which filters_of and layout_of reach.
RunSettings& whole_run(RunSettings& s) {
    return s;
}
ConvertSettings& whole_source(ConvertSettings& s) {
    return s;
}
VcfFilters& filters_of(ConvertSettings& s) {
    return s.filters;
}
StructureLayout& layout_of(ConvertSettings& s) {
    return s.structure_layout;
}

template <typename T>
SettingRow<RunSettings> run_row(const char* key, const char* option, OptionForm form,
                                const char* help, T RunSettings::*field) {
    return member_row<RunSettings>(key, option, form, help, whole_run, field);
}

// A row whose value the command names always, and the record always holds.
template <typename T>
SettingRow<RunSettings> value_row(const char* key, const char* help, T RunSettings::*field,
                                  const char* window_field = "", const char* label = "") {
    // The key doubles as the option, so a line "burnin: 500" in the record matches "--burnin 500"
    // in the command.
    SettingRow<RunSettings> row = run_row(key, key, OptionForm::value, help, field);
    row.field = window_field;
    row.label = label;
    return row;
}

// A switch that the command names when it is on (off for a negated flag).
SettingRow<RunSettings> switch_row(const char* key, const char* option, OptionForm form,
                                   const char* help, bool RunSettings::*field,
                                   const char* window_field) {
    SettingRow<RunSettings> row = run_row(key, option, form, help, field);
    // A plain flag is named when the member is true, a negated one when it is false. With
    // check_input off the command has --no-check-input, while the record, which keeps every
    // switch, says "check-input: no".
    const bool named_when = form == OptionForm::flag;
    row.in_command = [field, named_when](const RunSettings& s) { return s.*field == named_when; };
    row.field = window_field;
    return row;
}

std::vector<SettingRow<RunSettings>> make_run_rows() {
    // Each change through rows.back() belongs to the row pushed just before it, so a new row must
    // not be put between a push and its adjustments.
    std::vector<SettingRow<RunSettings>> rows;
    // A converted source takes the place of the genotype and factor files, so their names are left
    // out of both the command and the record.
    const auto reads_files = [](const RunSettings& s) { return !converts(s.source); };
    rows.push_back(value_row("genotypes", "Genotype file", &RunSettings::genotypes, "genotypes"));
    rows.back().in_command = rows.back().in_record = reads_files;
    rows.push_back(value_row("factors", "Factor file", &RunSettings::factors, "factors"));
    rows.back().in_record = reads_files;
    // With no factors to read the command drops the factor file, though the record still holds its
    // name.
    rows.back().in_command = [](const RunSettings& s) {
        return !converts(s.source) && s.nb_factors > 0;
    };
    rows.push_back(value_row("populations",
                             "Labels of the genotype file's populations: one a line in their "
                             "order, or the populations map of `tarvek convert`",
                             &RunSettings::populations));
    // An empty name means that no labels were given, and then no line is written; reading the
    // record leaves the default, which is empty too.
    rows.back().in_command = rows.back().in_record = [](const RunSettings& s) {
        return !converts(s.source) && !s.populations.empty();
    };
    rows.push_back(value_row("nb-factors", "Number of environmental factors to read",
                             &RunSettings::nb_factors));
    // settings_problem applies the same limit to the number of factors.
    rows.back().high = max_factors;
    rows.push_back(
        switch_row("interaction", "no-interaction", OptionForm::negated_flag,
                   "Leave out the interaction of factors 1 and 2 (it needs exactly 2 factors)",
                   &RunSettings::inter_requested, ""));
    // This replaces the rule set by switch_row. With 3 factors and the interaction off the command
    // says nothing, since the switch matters only for exactly 2, but the record still says
    // "interaction: no".
    rows.back().in_command = [](const RunSettings& s) {
        return s.nb_factors == 2 && !s.inter_requested;
    };
    rows.push_back(switch_row("reversible-jump", "no-rj", OptionForm::negated_flag,
                              "No reversible jump: stay in the model with every factor included",
                              &RunSettings::RJcheck, "RJcheck"));
    rows.push_back(value_row("outdir", "Output directory (default: the current directory)",
                             &RunSettings::outdir, "outdir"));
    // The record keeps its outdir line even when the value is empty; only the command leaves it
    // out.
    rows.back().in_command = [](const RunSettings& s) { return !s.outdir.empty(); };
    rows.push_back(
        value_row("prefix", "Prefix of every output file", &RunSettings::out_file, "out_file"));
    rows.push_back(
        value_row("sample-size", "Sample size", &RunSettings::nr_out, "nr_out", "Sample size"));
    rows.push_back(value_row("interval", "Thinning interval", &RunSettings::interval, "interval",
                             "Thinning interval"));
    rows.push_back(value_row("burnin", "Additional burn-in iterations", &RunSettings::burnin,
                             "burnin", "Additional burn in"));
    rows.push_back(value_row("target-ess",
                             "End the sampling once the bulk effective sample size of a0, every "
                             "coefficient, sigma2 and every F is at least N (and, with several "
                             "chains, every R-hat is at most 1.01), checked as the rows grow; "
                             "0: the whole sample size",
                             &RunSettings::target_ess, "target_ess", "Target ESS"));
    // Both rules are the same here: a target of 0 is named nowhere, and a record without the line
    // reads back as the default 0.
    rows.back().in_command =
        rows.back().in_record = [](const RunSettings& s) { return s.target_ess > 0; };
    rows.back().checked = false;
    rows.push_back(value_row("pilot-runs", "Number of pilot runs", &RunSettings::nb_pilot,
                             "nb_pilot", "Pilot runs"));
    rows.push_back(value_row("pilot-length", "Length of each pilot run", &RunSettings::pilot_length,
                             "pilot_length", "Pilot run length"));
    const struct {
        const char* key;
        const char* help;
        double RunSettings::*field;
        const char* window_field;
        const char* label;
    } proposals[] = {
        {"var-prop-alpha", "Scale of the coefficient proposal", &RunSettings::var_prop_alpha,
         "var_prop_alpha", "Alpha proposal"},
        {"var-prop-theta", "Scale of the theta proposal", &RunSettings::var_prop_theta,
         "var_prop_theta", "Theta proposal"},
        {"var-prop-sigma", "Scale of the sigma2 proposal", &RunSettings::var_prop_sigma,
         "var_prop_sigma", "Sigma \u00b2 proposal"},
        {"var-prop-p", "Half-width of the allele-frequency step", &RunSettings::var_prop_p,
         "var_prop_p", "Allele frequency proposal"},
        {"mean-alpha", "Mean of the reversible-jump proposal", &RunSettings::mean_alpha,
         "mean_alpha", "Reversible jump mean"},
        {"var-alpha", "Variance of the reversible-jump proposal", &RunSettings::var_alpha,
         "var_alpha", "Reversible jump variance"},
    };
    // The six real settings share the default rules of value_row, so the command and the record
    // name them even at their default values.
    for (const auto& p : proposals) {
        rows.push_back(value_row(p.key, p.help, p.field, p.window_field, p.label));
        rows.back().checked = false;
    }
    const struct {
        const char* key;
        const char* option;
        OptionForm form;
        const char* help;
        bool RunSettings::*field;
        const char* window_field;
        bool checked;
    } switches[] = {
        {"pilot-report", "pilot-report", OptionForm::flag,
         "Write the pilot report <prefix>_prop.txt", &RunSettings::pilots, "pilots", false},
        {"acceptance-rates", "acceptance-rates", OptionForm::flag,
         "Write the acceptance-rate file <prefix>_AccRte.txt", &RunSettings::acct_rate, "acct_rate",
         false},
        {"allele-frequencies", "allele-frequencies", OptionForm::flag,
         "Write the allele-frequency file <prefix>.frq", &RunSettings::allele_freq, "allele_freq",
         false},
        {"check-input", "no-check-input", OptionForm::negated_flag,
         "Do not write the input check report <prefix>_Verif.txt", &RunSettings::check_input,
         "check_input", false},
    };
    // The key states what is switched on, and the option may state the opposite; `form` tells
    // switch_row which of the two it is.
    for (const auto& w : switches) {
        rows.push_back(switch_row(w.key, w.option, w.form, w.help, w.field, w.window_field));
        rows.back().checked = w.checked;
    }
    // Written out by hand because Precision is an enum, which member_row would take for a number.
    // The command names it only when it differs from the default, extended, while the record holds
    // it in every case.
    SettingRow<RunSettings> precision{
        "precision",
        "precision",
        OptionForm::value,
        SettingKind::text,
        "extended: the exact arithmetic (default); double: the same model in double precision, "
        "several times faster",
        [](const RunSettings& s) { return std::string(precision_name(s.precision)); },
        [](RunSettings& s, const std::string& v) { return read_precision(v, s.precision); },
        [](const RunSettings& s) { return s.precision != Precision::extended; },
        always<RunSettings>};
    precision.checked = false;
    // The choices come from precision_name, so they are the very words that read_precision
    // accepts.
    precision.choices = {precision_name(Precision::extended), precision_name(Precision::fast)};
    rows.push_back(precision);
    rows.push_back(value_row("chains",
                             "Independent chains run side by side, each with files "
                             "<prefix>_chain<k>*; chain k has the seed (seed + 1000003 (k - 1)) "
                             "mod 2^32; each chain gets max(1, threads / chains) threads",
                             &RunSettings::chains));
    // One chain is the default and needs no option.
    rows.back().in_command = [](const RunSettings& s) { return s.chains > 1; };
    rows.back().in_record = [](const RunSettings&) { return false; };
    // Besides having no line in the record, this row is kept out of the keys that a record may
    // contain, so a line "chains: 4" is refused as unknown.
    rows.back().recorded = false;
    rows.back().checked = false;
    rows.back().low = 1;
    rows.back().high = max_chains;
    return rows;
}

std::vector<SettingRow<ConvertSettings>> make_source_rows() {
    std::vector<SettingRow<ConvertSettings>> rows;
    // The helper adds a row and gives it its rule in one step. The inner lambda copies `field`,
    // because the row outlives the call to the helper.
    const auto text_row = [&rows](const char* key, const char* help,
                                  std::string ConvertSettings::*field) {
        rows.push_back(
            member_row<ConvertSettings>(key, key, OptionForm::value, help, whole_source, field));
        rows.back().in_command = rows.back().in_record = [field](const ConvertSettings& s) {
            return !(s.*field).empty();
        };
    };
    text_row("vcf", "VCF or BCF file (plain, bgzipped or BCF), with --popmap",
             &ConvertSettings::vcf);
    text_row("genepop", "GENEPOP file", &ConvertSettings::genepop);
    text_row("structure",
             "STRUCTURE-format file: individual label, population, then the allele codes",
             &ConvertSettings::structure);
    // The layout of a STRUCTURE file, named when it is not the default.
    const auto layout_row = [&rows](const char* key, const char* help,
                                    int32_t StructureLayout::*field, double low, double high) {
        rows.push_back(
            member_row<ConvertSettings>(key, key, OptionForm::value, help, layout_of, field));
        // The default is taken from a fresh StructureLayout and not repeated as a number. A
        // changed default would also change what a record without the line means.
        const int32_t usual = StructureLayout{}.*field;
        rows.back().in_command = rows.back().in_record = [field, usual](const ConvertSettings& s) {
            return s.structure_layout.*field != usual;
        };
        rows.back().low = low;
        rows.back().high = high;
    };
    layout_row("structure-rows",
               "Rows per individual of the STRUCTURE file: 2 (one allele per locus in each) or 1 "
               "(two columns per locus)",
               &StructureLayout::rows, 1, 2);
    layout_row("structure-extra-columns",
               "Columns of the STRUCTURE file between the population and the first locus",
               &StructureLayout::extra_columns, 0, 1 << 20);
    // Every 32-bit integer is exact in a double, so these bounds lose nothing.
    layout_row("missing", "Code of a missing allele in the STRUCTURE file (default -9)",
               &StructureLayout::missing, double(INT32_MIN), double(INT32_MAX));
    text_row("popmap", "Population of each sample: sample TAB population",
             &ConvertSettings::popmap);
    text_row("environment",
             "Environment table (CSV or TSV): population label, then one column per factor",
             &ConvertSettings::environment);
    // A list of names fits none of the types of member_row, so its text and its reader are given
    // here: the names bio1 and bio12 are written as "bio1,bio12".
    rows.push_back(SettingRow<ConvertSettings>{
        "factors-columns", "factors-columns", OptionForm::value, SettingKind::text,
        "Columns of the environment table to use, comma-separated, in this order",
        [](const ConvertSettings& s) {
            std::string columns;
            for (const std::string& column : s.factor_columns)
                columns += (columns.empty() ? "" : ",") + column;
            return columns;
        },
        [](ConvertSettings& s, const std::string& v) {
            // Clearing first makes the value replace the list instead of adding to it.
            s.factor_columns.clear();
            for (size_t from = 0;;) {
                const size_t comma = v.find(',', from);
                // For the last name `comma` is npos, and the count npos - from exceeds what is
                // left, so substr takes the rest of the text. Names between commas are kept even
                // when empty: "a,,b" gives three.
                s.factor_columns.push_back(v.substr(from, comma - from));
                if (comma == std::string::npos) return true;
                from = comma + 1;
            }
        },
        [](const ConvertSettings& s) { return !s.factor_columns.empty(); },
        [](const ConvertSettings& s) { return !s.factor_columns.empty(); }});
    rows.push_back(member_row<ConvertSettings>("pass-only", "pass-only", OptionForm::flag,
                                               "Only sites whose FILTER is PASS or .", filters_of,
                                               &VcfFilters::pass_only));
    // Unlike the switches of a run, this flag has no "no" line in the record: when it is off,
    // neither place mentions it.
    rows.back().in_command =
        rows.back().in_record = [](const ConvertSettings& s) { return s.filters.pass_only; };
    // `field` is left as auto so that one helper serves filter members of different number types,
    // and `applies` so that each filter can bring its own lambda.
    const auto filter_row = [&rows](const char* key, const char* help, auto field, double low,
                                    double high, auto applies) {
        rows.push_back(
            member_row<ConvertSettings>(key, key, OptionForm::value, help, filters_of, field));
        rows.back().in_command = rows.back().in_record = applies;
        rows.back().low = low;
        rows.back().high = high;
    };
    filter_row("min-called",
               "Drop a site where a population has fewer than this fraction of its samples called",
               &VcfFilters::min_called, 0.0, 1.0,
               [](const ConvertSettings& s) { return s.filters.min_called > 0; });
    // Zero leaves the filter unnamed, although the lowest bound given for a value is 2.
    filter_row("max-alleles", "Drop sites with more alleles than this (after dropping unused ones)",
               &VcfFilters::max_alleles, 2, 1 << 20,
               [](const ConvertSettings& s) { return s.filters.max_alleles > 0; });
    // text_row cannot serve here, since it takes members of ConvertSettings itself and this one
    // lies inside the filters.
    rows.push_back(member_row<ConvertSettings>(
        "regions", "regions", OptionForm::value,
        "Only these regions, chr:from-to, comma-separated (needs an indexed file)", filters_of,
        &VcfFilters::regions));
    rows.back().in_command =
        rows.back().in_record = [](const ConvertSettings& s) { return !s.filters.regions.empty(); };
    filter_row("min-maf",
               "Drop a site whose minor allele frequency (1 - that of its most common allele) in "
               "the samples used is below this",
               &VcfFilters::min_maf, 0.0, 0.5,
               [](const ConvertSettings& s) { return s.filters.min_maf > 0; });
    filter_row("min-mac",
               "Drop a site whose minor allele count (copies not of its most common allele) in "
               "the samples used is below this",
               &VcfFilters::min_mac, 0, 0,
               [](const ConvertSettings& s) { return s.filters.min_mac > 0; });
    // The 64-bit one is needed because 2^40 = 1099511627776 is beyond a 32-bit int; the double
    // holds it exactly.
    filter_row("thin", "Keep at most one site per this many bp per chromosome", &VcfFilters::thin,
               1, double(int64_t{1} << 40),
               [](const ConvertSettings& s) { return s.filters.thin > 0; });
    return rows;
}

}  // namespace

const std::vector<SettingRow<RunSettings>>& run_setting_rows() {
    // The table is built once, at the first call, even when several threads ask together. It must
    // stay unchanged afterwards, because the readers of the run record keep references to its
    // rows.
    static const std::vector<SettingRow<RunSettings>> rows = make_run_rows();
    return rows;
}

const std::vector<SettingRow<ConvertSettings>>& source_setting_rows() {
    // The same holds here: one table for the life of the program, with rows that are referred to
    // from outside.
    static const std::vector<SettingRow<ConvertSettings>> rows = make_source_rows();
    return rows;
}

const char* precision_name(Precision p) {
    return p == Precision::fast ? "double" : "extended";
}

bool read_precision(const std::string& name, Precision& p) {
    // An unknown name leaves `p` as it was.
    if (name != "double" && name != "extended") return false;
    p = name == "double" ? Precision::fast : Precision::extended;
    return true;
}

std::string exact_text(double v) {
    char digits[32];
    // Without a precision, to_chars gives the shortest text that reads back as the same double, so
    // 0.1 stays "0.1". The longest such text has 24 characters, which fits the buffer; no
    // terminator is written, so the string is built from the two ends.
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    return std::string(digits, end);
}

}  // namespace tarvek
