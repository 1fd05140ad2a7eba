// The factor values of a user's own factor file, for a study that keeps the
// real layout of its populations and factors.
#pragma once

#include <string>
#include <vector>

namespace tarvek {

// Reads every factor of the factor file at `path` (the populations are as many
// as the first factor has values) into values[pop][factor], and the factors'
// names. False, with `problem` naming the file and the line, when it cannot
// be read.
bool read_design_factors(const std::string& path, std::vector<std::vector<double>>& values,
                         std::vector<std::string>& names, std::string& problem);

// The same from an environment table (a CSV or TSV file with a header row,
// the population label in the first column and a factor per further column):
// the populations in the order of its rows. `labels` gets their labels.
bool read_design_environment(const std::string& path, std::vector<std::vector<double>>& values,
                             std::vector<std::string>& names, std::vector<std::string>& labels,
                             std::string& problem);

}  // namespace tarvek
