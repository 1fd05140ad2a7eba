/*
 * Turns the settings of a run into a text record and a command line, and reads the record back.
 * Both directions walk the rows of source_setting_rows and run_setting_rows, so a setting's key,
 * option, text and parser sit together in one row; only the seed, the run folder, the reason for
 * an early end and the purely informative lines are handled by hand. A row's in_record picks the
 * lines of the record and its in_command the options of the command. Reading looks each key up in
 * a map built on first use.
 */
#include "run/run_record.h"

#include "results/result_files.h"
#include "run/setting_rows.h"

#include <charconv>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace tarvek {

namespace {

// The folder in which the run's relative names are taken: the one a record
// read back gave, else the current folder; empty when it cannot be known.
std::string folder_of_run(const RunSettings& s) {
    // A folder read from a record wins over the current one, so that a repeated run started
    // elsewhere still records the folder its relative names belong to.
    if (!s.run_folder.empty()) return s.run_folder;
    std::error_code ec;
    // The error_code form does not throw when the folder cannot be read; the empty answer makes
    // write_run_record leave the run-folder line out.
    const std::filesystem::path current = std::filesystem::current_path(ec);
    return ec ? std::string() : current.string();
}

}  // namespace

std::string shell_word(const std::string& text) {
    // An empty text counts as unsafe, because without quotes it would vanish from the command
    // line.
    const bool safe = !text.empty() && text.find_first_not_of(
                                           "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                           "0123456789_-+=.,/:@%") == std::string::npos;
    if (safe) return text;
    std::string quoted = "'";
    // A single quote cannot stand between single quotes, so each one closes the quoting, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

namespace {

// Every setting that the command of a run names, as an option and its value
// (empty for a flag): the sources, then the other settings, in the rows' order.
std::vector<std::pair<std::string, std::string>> options_of(const RunSettings& s, bool with_seed) {
    std::vector<std::pair<std::string, std::string>> o;
    const auto add = [&o](const auto& row, const auto& holder) {
        if (!row.in_command(holder)) return;
        o.push_back({row.option, row.form == OptionForm::value ? row.text(holder) : ""});
    };
    for (const SettingRow<ConvertSettings>& row : source_setting_rows()) add(row, s.source);
    for (const SettingRow<RunSettings>& row : run_setting_rows()) add(row, s);
    // The seed has no row in either table, so it is added here and comes last.
    if (with_seed) o.push_back({"seed", std::to_string(s.seed)});
    return o;
}

// Reads one record value into its setting; false when it is no valid value.
using ValueReader = std::function<bool(const std::string&, RunSettings&)>;

const std::map<std::string, ValueReader>& record_keys() {
    static const std::map<std::string, ValueReader> keys = [] {
        // The entries that return true without storing anything are needed all the same:
        // write_run_record writes these lines, and read_run_record refuses a key it does not find
        // here.
        std::map<std::string, ValueReader> k = {
            {"version", [](const std::string&, RunSettings&) { return true; }},
            {"command", [](const std::string&, RunSettings&) { return true; }},
            {"seed",
             [](const std::string& v, RunSettings& s) {
                 // The number must fill the whole value and fit 32 bits: "12x" stops before the
                 // end, and "4294967296" or "-1" gives an error.
                 const char* end = v.data() + v.size();
                 const auto [at, error] = std::from_chars(v.data(), end, s.seed);
                 return error == std::errc() && at == end && !v.empty();
             }},
            {"run-folder",
             [](const std::string& v, RunSettings& s) {
                 s.run_folder = v;
                 return true;
             }},
            // Where a run on a VCF, GENEPOP or STRUCTURE file wrote its maps: said for
            // the reader, found again from the output folder and prefix.
            {"populations-map", [](const std::string&, RunSettings&) { return true; }},
            {"loci-map", [](const std::string&, RunSettings&) { return true; }},
            {"sampling-ended",
             [](const std::string& v, RunSettings& s) {
                 s.sampling_ended = v;
                 return true;
             }},
        };
        for (const SettingRow<ConvertSettings>& row : source_setting_rows()) {
            // Holding the row by reference is sound because the rows live in a static vector that
            // is not changed once built.
            k[row.key] = [&row](const std::string& v, RunSettings& s) {
                return row.read(s.source, v);
            };
        }
        for (const SettingRow<RunSettings>& row : run_setting_rows()) {
            if (row.recorded)
                k[row.key] = [&row](const std::string& v, RunSettings& s) {
                    return row.read(s, v);
                };
        }
        return k;
    }();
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
    for (const SettingRow<ConvertSettings>& row : source_setting_rows())
        if (row.in_record(s.source)) line(row.key, row.text(s.source));
    for (const SettingRow<RunSettings>& row : run_setting_rows())
        if (row.in_record(s)) line(row.key, row.text(s));
    if (converts(s.source)) {
        for (const ResultFile map : map_files) {
            line(map == ResultFile::populations_map ? "populations-map" : "loci-map",
                 result_path(s.outdir, s.out_file, map));
        }
    }
    if (!s.sampling_ended.empty()) line("sampling-ended", s.sampling_ended);
    line("command", equivalent_command(s));
    out << text;
}

bool read_run_record(std::istream& in, const std::string& name, RunSettings& s,
                     std::string& problem) {
    // Values go into a fresh RunSettings, so a refused record leaves `s` as it was, and a setting
    // with no line in the record keeps its default.
    RunSettings read;
    int line_number = 0;
    for (std::string line; std::getline(in, line);) {
        ++line_number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const std::string place = name + ", line " + std::to_string(line_number) + ": ";
        // Only the first ": " separates, so a value may contain another one. The space is required
        // even before an empty value: an empty output directory is written as "outdir: " and reads
        // back as an empty text.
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
        // A key that appears twice is read twice, and the later value stands.
        if (!found->second(value, read)) {
            problem = place + "\"" + value + "\" is not a valid value of " + known_key;
            return false;
        }
    }
    // Comments and blank lines are counted too, so this holds only when the stream gave no line at
    // all.
    if (line_number == 0) {
        problem = name + ": the file is empty";
        return false;
    }
    derive_settings(read);
    s = read;
    return true;
}

}  // namespace tarvek
