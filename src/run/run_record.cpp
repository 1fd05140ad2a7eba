#include "run/run_record.h"

#include <charconv>
#include <utility>
#include <vector>

namespace tarvek {

namespace {

// A real setting in the fewest digits that read back to the same double.
std::string exact(double v) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    return std::string(digits, end);
}

std::string yes_no(bool on) {
    return on ? "yes" : "no";
}

// `text` as one shell word: unchanged when it holds only safe characters,
// else between single quotes.
std::string shell_word(const std::string& text) {
    const bool safe = !text.empty() && text.find_first_not_of(
                                           "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                           "0123456789_-+=.,/:@%") == std::string::npos;
    if (safe) return text;
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The options of a run that converts a VCF or GENEPOP file.
void add_source_options(std::vector<std::pair<std::string, std::string>>& o, const RunSettings& s) {
    const ConvertSettings& c = s.source;
    if (!c.vcf.empty()) o.push_back({"vcf", c.vcf});
    if (!c.genepop.empty()) o.push_back({"genepop", c.genepop});
    if (!c.popmap.empty()) o.push_back({"popmap", c.popmap});
    if (!c.environment.empty()) o.push_back({"environment", c.environment});
    if (!c.factor_columns.empty()) {
        std::string columns;
        for (const std::string& column : c.factor_columns) {
            columns += (columns.empty() ? "" : ",") + column;
        }
        o.push_back({"factors-columns", columns});
    }
    const VcfFilters& f = c.filters;
    if (f.pass_only) o.push_back({"pass-only", ""});
    if (f.min_called > 0) o.push_back({"min-called", exact(f.min_called)});
    if (f.max_alleles > 0) o.push_back({"max-alleles", std::to_string(f.max_alleles)});
    if (!f.regions.empty()) o.push_back({"regions", f.regions});
    if (f.thin > 0) o.push_back({"thin", std::to_string(f.thin)});
}

// Every setting as an option of `tarvek run` and its value (empty for a flag).
std::vector<std::pair<std::string, std::string>> options_of(const RunSettings& s) {
    std::vector<std::pair<std::string, std::string>> o;
    if (converts(s.source)) {
        add_source_options(o, s);
    } else {
        o.push_back({"genotypes", s.genotypes});
        if (s.nb_factors > 0) o.push_back({"factors", s.factors});
    }
    o.push_back({"nb-factors", std::to_string(s.nb_factors)});
    if (s.nb_factors == 2 && !s.inter_requested) o.push_back({"no-interaction", ""});
    if (!s.RJcheck) o.push_back({"no-rj", ""});
    if (!s.outdir.empty()) o.push_back({"outdir", s.outdir});
    o.push_back({"prefix", s.out_file});
    o.push_back({"sample-size", std::to_string(s.nr_out)});
    o.push_back({"interval", std::to_string(s.interval)});
    o.push_back({"burnin", std::to_string(s.burnin)});
    o.push_back({"pilot-runs", std::to_string(s.nb_pilot)});
    o.push_back({"pilot-length", std::to_string(s.pilot_length)});
    o.push_back({"var-prop-alpha", exact(s.var_prop_alpha)});
    o.push_back({"var-prop-theta", exact(s.var_prop_theta)});
    o.push_back({"var-prop-sigma", exact(s.var_prop_sigma)});
    o.push_back({"var-prop-p", exact(s.var_prop_p)});
    o.push_back({"mean-alpha", exact(s.mean_alpha)});
    o.push_back({"var-alpha", exact(s.var_alpha)});
    if (s.pilots) o.push_back({"pilot-report", ""});
    if (s.acct_rate) o.push_back({"acceptance-rates", ""});
    if (s.allele_freq) o.push_back({"allele-frequencies", ""});
    if (!s.check_input) o.push_back({"no-check-input", ""});
    if (s.precision == Precision::fast) o.push_back({"precision", "double"});
    o.push_back({"seed", std::to_string(s.seed)});
    return o;
}

}  // namespace

const char* program_version() {
    return TARVEK_VERSION;
}

std::string equivalent_command(const RunSettings& s) {
    std::string command = "tarvek run";
    for (const auto& [option, value] : options_of(s)) {
        command += " --" + option;
        if (value.empty() && option != "outdir") continue;
        command += ' ';
        command += shell_word(value);
    }
    return command;
}

void write_run_record(std::ostream& out, const RunSettings& s) {
    std::string text = "# Tarvek run record: the settings of a run, to read or to repeat it.\r\n";
    const auto line = [&text](const std::string& key, const std::string& value) {
        text += key + ": " + value + "\r\n";
    };
    line("version", program_version());
    line("seed", std::to_string(s.seed));
    if (converts(s.source)) {
        std::vector<std::pair<std::string, std::string>> source;
        add_source_options(source, s);
        for (const auto& [option, value] : source) line(option, value.empty() ? "yes" : value);
    } else {
        line("genotypes", s.genotypes);
        line("factors", s.factors);
    }
    line("nb-factors", std::to_string(s.nb_factors));
    line("interaction", yes_no(s.inter_requested));
    line("reversible-jump", yes_no(s.RJcheck));
    line("outdir", s.outdir);
    line("prefix", s.out_file);
    line("sample-size", std::to_string(s.nr_out));
    line("interval", std::to_string(s.interval));
    line("burnin", std::to_string(s.burnin));
    line("pilot-runs", std::to_string(s.nb_pilot));
    line("pilot-length", std::to_string(s.pilot_length));
    line("var-prop-alpha", exact(s.var_prop_alpha));
    line("var-prop-theta", exact(s.var_prop_theta));
    line("var-prop-sigma", exact(s.var_prop_sigma));
    line("var-prop-p", exact(s.var_prop_p));
    line("mean-alpha", exact(s.mean_alpha));
    line("var-alpha", exact(s.var_alpha));
    line("pilot-report", yes_no(s.pilots));
    line("acceptance-rates", yes_no(s.acct_rate));
    line("allele-frequencies", yes_no(s.allele_freq));
    line("check-input", yes_no(s.check_input));
    line("precision", s.precision == Precision::fast ? "double" : "extended");
    line("command", equivalent_command(s));
    out << text;
}

}  // namespace tarvek
