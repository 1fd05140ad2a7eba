// The labels of the populations of a data set, numbered as the genotype file
// numbers them: from the populations map that `tarvek convert` (or a run on a
// VCF, GENEPOP or STRUCTURE file) writes, or from a plain list of one label per line.
#pragma once

#include <string>
#include <vector>

namespace tarvek {

// Reads the labels of the file at `path`: a populations map (a header row
// "population<TAB>label...", then "j<TAB>label..." for j = 1, 2, ...), or
// one label per line in population order (blank lines at the end ignored).
// Lines as next_table_line reads them. False with `problem` naming the file
// and the line.
bool read_population_labels(const std::string& path, std::vector<std::string>& labels,
                            std::string& problem);

}  // namespace tarvek
