/*
 * Loads factor values for a study from a factor file or an environment table, and delivers both as
 * values[population][factor]. The factor file is gone through several times: for the names, for
 * the number of populations, and for the values, because the state that receives the values must
 * have its size beforehand. The table states its populations by its row labels, which are read
 * first and then passed to the reader of the values. Both ways refuse fewer than 2 populations or
 * no factor.
 */
#include "power/design_factors.h"

#include <fstream>
#include <sstream>

#include "input/environment_table.h"
#include "input/factor_file.h"
#include "input/factor_names.h"
#include "input/model_state.h"
#include "input/text_scan.h"
#include "run/run_monitor.h"

namespace tarvek {

namespace {

// The number of values on the line of the first factor key.
int32_t values_of_first_factor(std::istream& in, const std::string& name, MessageSink& sink) {
    TextCursor cursor{in, name, sink};
    std::string key, rest;
    int32_t line = 0;
    while (read_key_text(cursor, key, line)) {
        // The rest of the line is consumed before the key is judged, so that skipping another key
        // leaves the cursor at the next one.
        if (!read_rest_of_line(cursor, rest)) return 0;
        if (!is_factor_key(key)) continue;
        // Counts numbers until the scan fails, at the end of the line or at something else: "1.2 3
        // 4.5" gives 3.
        int32_t count = 0;
        size_t pos = 0;
        double v = 0;
        while (scan_real(rest, pos, v) == Scan::ok) ++count;
        return count;
    }
    return 0;
}

}  // namespace

bool read_design_factors(const std::string& path, std::vector<std::vector<double>>& values,
                         std::vector<std::string>& names, std::string& problem) {
    if (!read_factor_names(path, names, problem)) return false;
    if (names.empty()) {
        problem = path + ": no factor key (\"[name]= value value ...\") in the file";
        return false;
    }
    SilentMonitor sink;
    std::ifstream counting(path, std::ios::binary);
    const int32_t populations = values_of_first_factor(counting, path, sink);
    if (populations < 2) {
        problem = path + ": the first factor has " + std::to_string(populations) +
                  " values; a study needs at least 2 populations";
        return false;
    }
    ModelState state;
    state.nb_pop = populations;
    state.nb_factors = static_cast<int32_t>(names.size());
    state.pop_data.resize(static_cast<size_t>(populations));
    // Every population gets a slot per named factor before the file is parsed.
    for (PopData& p : state.pop_data) p.factor.assign(names.size(), 0.0);
    // A fresh stream, as the counting has already used up part of the other one.
    std::ifstream in(path, std::ios::binary);
    std::vector<int32_t> key_lines;
    if (!read_factor_file(state, in, path, key_lines, sink)) {
        // The first message is reported, with a general one in case the reader left none.
        problem = sink.messages.empty() ? path + ": cannot be read" : sink.messages.front();
        return false;
    }
    // Reached only after a successful reading, so a failure leaves `values` as it was.
    values.assign(static_cast<size_t>(populations), {});
    for (int32_t j = 0; j < populations; ++j)
        values[static_cast<size_t>(j)] = state.pop_data[static_cast<size_t>(j)].factor;
    return true;
}

bool read_design_environment(const std::string& path, std::vector<std::vector<double>>& values,
                             std::vector<std::string>& names, std::vector<std::string>& labels,
                             std::string& problem) {
    if (!environment_row_labels(path, labels, problem)) return false;
    if (labels.size() < 2) {
        problem =
            path + ": " + std::to_string(labels.size()) + " populations; a study needs at least 2";
        return false;
    }
    FactorTable table;
    // Passing the labels in row order makes population j the one named labels[j].
    if (!read_environment_file(path, labels, {}, table, problem)) return false;
    if (table.names.empty()) {
        problem = path + ": no factor column after the populations' labels";
        return false;
    }
    names = table.names;
    // The table is stored by factor and the result by population, so table.values[1][4] goes to
    // values[4][1].
    values.assign(labels.size(), std::vector<double>(table.names.size(), 0.0));
    for (size_t k = 0; k < table.names.size(); ++k)
        for (size_t j = 0; j < labels.size(); ++j) values[j][k] = table.values[k][j];
    return true;
}

}  // namespace tarvek
