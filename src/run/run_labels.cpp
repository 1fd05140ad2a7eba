#include "run/run_labels.h"

#include <fstream>

#include "input/environment_table.h"
#include "input/factor_names.h"
#include "input/population_labels.h"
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
    if (!map.empty() && !read_population_labels(map, labels.populations, unused))
        labels.populations.clear();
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
    if (results_path.size() <= suffix.size() || !results_path.ends_with(suffix)) return false;
    const std::string record = results_path.substr(0, results_path.size() - suffix.size()) +
                               result_suffix(ResultFile::run_record);
    std::ifstream in(record, std::ios::binary);
    std::string problem;
    if (!in || !read_run_record(in, record, s, problem)) return false;
    resolve_record_paths(s, record);
    labels = labels_of_run(s);
    return true;
}

}  // namespace tarvek
