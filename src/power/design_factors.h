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

}  // namespace tarvek
