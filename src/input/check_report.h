// The input check report: what the program understood of the two input files
// and the settings of the run, for the user to check while the run starts.
// Every line ends with CR LF.
#pragma once

#include <cstdint>
#include <ostream>

#include "input/model_state.h"

namespace tarvek {

// The two heading lines and an empty line, written when reading starts.
void write_report_heading(std::ostream& report);

// "There are <n> loci." and an empty line, for each "[loci]" key read.
void write_loci_line(std::ostream& report, int32_t nb_locus);

// "There are <n> populations." and an empty line, for each "[populations]" key.
void write_populations_line(std::ostream& report, int32_t nb_pop);

// The rest of the report once the factors are normalised: the settings, the
// Reversible Jump note, the normalised factors and the allele counts.
void write_check_report(std::ostream& report, const ModelState& state);

}  // namespace tarvek
