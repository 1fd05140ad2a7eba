// The names a run's results are shown with: the labels of its populations and
// the names of its factors, found from its settings (or from the run record
// written beside its results), so that summaries and figures speak of
// "lake" and "temperature" rather than population 3 and factor 1.
#pragma once

#include <string>
#include <vector>

#include "run/run_settings.h"

namespace tarvek {

struct RunLabels {
    std::vector<std::string> populations;  // in population order; empty when unknown
    std::vector<std::string> factors;      // of the factors the run read; empty when unknown
};

// From the settings of a run, its names already whole or taken in the current
// folder: a run on a VCF, GENEPOP or STRUCTURE file labels its populations in the map it
// wrote (<outdir><prefix>_populations.tsv) and names its factors after the
// environment table's columns; a run on a genotype file takes the labels of
// its --populations file and the keys of its factor file. What cannot be read
// is left empty.
RunLabels labels_of_run(const RunSettings& s);

// The same from the run record beside the main results file `results_path`
// (<stem>_run.txt for <stem>.fst), its names taken in the folder its run was
// started in; empty labels when there is no record. `s` gets the record's
// settings when there is one (false otherwise).
bool labels_beside(const std::string& results_path, RunLabels& labels, RunSettings& s);

// The values of the first nb_factors factors of a run of nb_pop populations,
// [k][j] for factor k and population j, as its factor file or environment
// table gives them (before they are normalised): the environment table is
// read in the order of `populations` (the labels of the run's populations
// map). Empty when they cannot be read.
std::vector<std::vector<double>> factor_values_of_run(const RunSettings& s, int32_t nb_pop,
                                                      const std::vector<std::string>& populations);

}  // namespace tarvek
