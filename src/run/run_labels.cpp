/*
 * Finds the population labels, factor names and factor values of a run by reading again the files
 * its settings point to. labels_beside turns a results path into the path of the run record, fills
 * the settings from that record and passes them to labels_of_run. factor_values_of_run needs the
 * population labels only for a converted run, whose environment table is read by them. The problem
 * texts of failed readings are dropped: the caller sees only empty lists or false.
 */
#include "run/run_labels.h"

#include <fstream>

#include "input/environment_table.h"
#include "input/factor_file.h"
#include "input/factor_names.h"
#include "input/population_labels.h"
#include "input/table_lines.h"
#include "results/result_files.h"
#include "run/record_paths.h"
#include "run/run_record.h"

namespace tarvek {

RunLabels labels_of_run(const RunSettings& s) {
    RunLabels labels;
    std::string unused;
    const std::string map = converts(s.source)
                                ? result_path(s.outdir, s.out_file, ResultFile::populations_map)
                                : s.populations;
    // Whatever a failed reading left in the list is dropped, so a partial list is not taken for
    // the labels.
    if (!map.empty() && !read_population_labels(map, labels.populations, unused))
        labels.populations.clear();
    // A converted run without an environment table stops at this branch with no names; s.factors
    // is not tried for it.
    if (s.nb_factors > 0 && converts(s.source)) {
        if (!s.source.environment.empty())
            labels.factors =
                environment_factor_names(s.source.environment, s.source.factor_columns);
    } else if (s.nb_factors > 0) {
        read_factor_names(s.factors, labels.factors, unused);
    }
    // The run read the first nb_factors of them.
    if (labels.factors.size() > static_cast<size_t>(s.nb_factors))
        labels.factors.resize(static_cast<size_t>(s.nb_factors));
    return labels;
}

bool labels_beside(const std::string& results_path, RunLabels& labels, RunSettings& s) {
    const std::string suffix = result_suffix(ResultFile::main_results);
    // A path that is nothing but the suffix is refused, as it leaves no stem to build the record's
    // name from.
    if (results_path.size() <= suffix.size() || !results_path.ends_with(suffix)) return false;
    const std::string record = results_path.substr(0, results_path.size() - suffix.size()) +
                               result_suffix(ResultFile::run_record);
    std::ifstream in(record, std::ios::binary);
    std::string problem;
    if (!in || !read_run_record(in, record, s, problem)) return false;
    // Must come before labels_of_run, which opens files by the names in `s`.
    resolve_record_paths(s, record);
    labels = labels_of_run(s);
    return true;
}

std::vector<std::vector<double>> factor_values_of_run(const RunSettings& s, int32_t nb_pop,
                                                      const std::vector<std::string>& populations) {
    std::vector<std::vector<double>> values;
    if (s.nb_factors <= 0 || nb_pop <= 0) return values;
    std::string problem;
    if (converts(s.source)) {
        FactorTable table;
        if (s.source.environment.empty() || populations.size() != static_cast<size_t>(nb_pop) ||
            !read_environment_file(s.source.environment, populations, s.source.factor_columns,
                                   table, problem))
            return values;
        values = std::move(table.values);
    } else {
        std::ifstream in(s.factors, std::ios::binary);
        if (!in) return values;
        // A scratch state, with each population's factor slots sized before the reader gets it.
        ModelState state;
        state.nb_pop = nb_pop;
        state.nb_factors = s.nb_factors;
        state.pop_data.resize(static_cast<size_t>(nb_pop));
        for (PopData& p : state.pop_data) p.factor.resize(static_cast<size_t>(s.nb_factors));
        std::vector<int32_t> key_lines;
        ProblemSink sink(problem, {});
        if (!read_factor_file(state, in, s.factors, key_lines, sink)) return values;
        // Turns the values from per population to per factor: pop_data[2].factor[0] becomes
        // values[0][2].
        values.assign(static_cast<size_t>(s.nb_factors), std::vector<double>(nb_pop));
        for (int32_t k = 0; k < s.nb_factors; ++k)
            for (int32_t j = 0; j < nb_pop; ++j)
                values[static_cast<size_t>(k)][static_cast<size_t>(j)] =
                    state.pop_data[static_cast<size_t>(j)].factor[static_cast<size_t>(k)];
    }
    if (values.size() > static_cast<size_t>(s.nb_factors))
        values.resize(static_cast<size_t>(s.nb_factors));
    // Too few columns give an empty result, not a short one: with nb_factors 3, five columns are
    // cut to three, but two are cleared.
    if (values.size() != static_cast<size_t>(s.nb_factors)) values.clear();
    return values;
}

}  // namespace tarvek
