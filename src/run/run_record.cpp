#include "run/run_record.h"

#include <fstream>

#include <charconv>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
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

// The folder in which the run's relative names are taken: the one a record
// read back gave, else the current folder; empty when it cannot be known.
std::string folder_of_run(const RunSettings& s) {
    if (!s.run_folder.empty()) return s.run_folder;
    std::error_code ec;
    const std::filesystem::path current = std::filesystem::current_path(ec);
    return ec ? std::string() : current.string();
}

}  // namespace

std::string shell_word(const std::string& text) {
    const bool safe = !text.empty() && text.find_first_not_of(
                                           "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                           "0123456789_-+=.,/:@%") == std::string::npos;
    if (safe) return text;
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

namespace {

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
std::vector<std::pair<std::string, std::string>> options_of(const RunSettings& s, bool with_seed) {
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
    if (s.chains > 1) o.push_back({"chains", std::to_string(s.chains)});
    if (with_seed) o.push_back({"seed", std::to_string(s.seed)});
    return o;
}

// The value of a record line as a number of type T (the whole text), or nothing.
template <typename T>
bool parse_number(const std::string& text, T& value) {
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && at == end && !text.empty();
}

// Reads one value into its setting; false when the text is not a valid value.
using ValueReader = std::function<bool(const std::string&, RunSettings&)>;

template <typename T>
ValueReader number_of(T RunSettings::*field) {
    return [field](const std::string& v, RunSettings& s) { return parse_number(v, s.*field); };
}

template <typename T>
ValueReader filter_number(T VcfFilters::*field) {
    return [field](const std::string& v, RunSettings& s) {
        return parse_number(v, s.source.filters.*field);
    };
}

ValueReader text_of(std::string RunSettings::*field) {
    return [field](const std::string& v, RunSettings& s) {
        s.*field = v;
        return true;
    };
}

ValueReader source_text(std::string ConvertSettings::*field) {
    return [field](const std::string& v, RunSettings& s) {
        s.source.*field = v;
        return true;
    };
}

ValueReader switch_of(bool RunSettings::*field) {
    return [field](const std::string& v, RunSettings& s) {
        if (v != "yes" && v != "no") return false;
        s.*field = v == "yes";
        return true;
    };
}

const std::map<std::string, ValueReader>& record_keys() {
    static const std::map<std::string, ValueReader> keys = {
        {"version", [](const std::string&, RunSettings&) { return true; }},
        {"command", [](const std::string&, RunSettings&) { return true; }},
        {"seed", number_of(&RunSettings::seed)},
        {"run-folder", text_of(&RunSettings::run_folder)},
        {"genotypes", text_of(&RunSettings::genotypes)},
        {"factors", text_of(&RunSettings::factors)},
        {"vcf", source_text(&ConvertSettings::vcf)},
        {"genepop", source_text(&ConvertSettings::genepop)},
        {"popmap", source_text(&ConvertSettings::popmap)},
        {"environment", source_text(&ConvertSettings::environment)},
        {"factors-columns",
         [](const std::string& v, RunSettings& s) {
             s.source.factor_columns.clear();
             for (size_t from = 0;;) {
                 const size_t comma = v.find(',', from);
                 s.source.factor_columns.push_back(v.substr(from, comma - from));
                 if (comma == std::string::npos) return true;
                 from = comma + 1;
             }
         }},
        {"pass-only",
         [](const std::string& v, RunSettings& s) {
             if (v != "yes") return false;
             s.source.filters.pass_only = true;
             return true;
         }},
        {"min-called", filter_number(&VcfFilters::min_called)},
        {"max-alleles", filter_number(&VcfFilters::max_alleles)},
        {"regions",
         [](const std::string& v, RunSettings& s) {
             s.source.filters.regions = v;
             return true;
         }},
        {"thin", filter_number(&VcfFilters::thin)},
        {"nb-factors", number_of(&RunSettings::nb_factors)},
        {"interaction", switch_of(&RunSettings::inter_requested)},
        {"reversible-jump", switch_of(&RunSettings::RJcheck)},
        {"outdir", text_of(&RunSettings::outdir)},
        {"prefix", text_of(&RunSettings::out_file)},
        {"sample-size", number_of(&RunSettings::nr_out)},
        {"interval", number_of(&RunSettings::interval)},
        {"burnin", number_of(&RunSettings::burnin)},
        {"pilot-runs", number_of(&RunSettings::nb_pilot)},
        {"pilot-length", number_of(&RunSettings::pilot_length)},
        {"var-prop-alpha", number_of(&RunSettings::var_prop_alpha)},
        {"var-prop-theta", number_of(&RunSettings::var_prop_theta)},
        {"var-prop-sigma", number_of(&RunSettings::var_prop_sigma)},
        {"var-prop-p", number_of(&RunSettings::var_prop_p)},
        {"mean-alpha", number_of(&RunSettings::mean_alpha)},
        {"var-alpha", number_of(&RunSettings::var_alpha)},
        {"pilot-report", switch_of(&RunSettings::pilots)},
        {"acceptance-rates", switch_of(&RunSettings::acct_rate)},
        {"allele-frequencies", switch_of(&RunSettings::allele_freq)},
        {"check-input", switch_of(&RunSettings::check_input)},
        {"precision",
         [](const std::string& v, RunSettings& s) {
             if (v != "double" && v != "extended") return false;
             s.precision = v == "double" ? Precision::fast : Precision::extended;
             return true;
         }},
    };
    return keys;
}

}  // namespace

const char* program_version() {
    return TARVEK_VERSION;
}

std::string equivalent_command(const RunSettings& s, bool with_seed) {
    std::string command = "tarvek run";
    for (const auto& [option, value] : options_of(s, with_seed)) {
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
    if (const std::string folder = folder_of_run(s); !folder.empty()) line("run-folder", folder);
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

bool read_run_record(std::istream& in, const std::string& name, RunSettings& s,
                     std::string& problem) {
    RunSettings read;
    int line_number = 0;
    for (std::string line; std::getline(in, line);) {
        ++line_number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const std::string place = name + ", line " + std::to_string(line_number) + ": ";
        const size_t colon = line.find(": ");
        if (colon == std::string::npos) {
            problem = place + "\"" + line + "\" is not a line \"key: value\"";
            return false;
        }
        const std::string known_key = line.substr(0, colon);
        const std::string value = line.substr(colon + 2);
        const auto found = record_keys().find(known_key);
        if (found == record_keys().end()) {
            problem = place + "\"" + known_key + "\" is not a setting of a run record";
            return false;
        }
        if (!found->second(value, read)) {
            problem = place + "\"" + value + "\" is not a valid value of " + known_key;
            return false;
        }
    }
    if (line_number == 0) {
        problem = name + ": the file is empty";
        return false;
    }
    derive_settings(read);
    s = read;
    return true;
}

bool read_run_record_beside(const std::string& results_path, RunSettings& s) {
    const std::string suffix = ".fst";
    if (results_path.size() <= suffix.size() || !results_path.ends_with(suffix)) return false;
    const std::string path =
        results_path.substr(0, results_path.size() - suffix.size()) + "_run.txt";
    std::ifstream in(path, std::ios::binary);
    std::string problem;
    return in && read_run_record(in, path, s, problem);
}

}  // namespace tarvek
