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

// The settings of the run that the report shows.
struct ReportSettings {
    int32_t nr_out = 0;         // sample size
    int32_t interval = 0;       // thinning interval
    int32_t burnin = 0;         // main-phase iterations before sampling
    int32_t nb_iterations = 0;  // nr_out * interval + burnin
    int32_t nb_pilot = 0;       // number of pilot runs
    int32_t pilot_length = 0;   // iterations of each pilot run
    bool RJcheck = true;        // Reversible Jump box at the start of the run
};

// An input check report being written: where, and the settings it shows.
struct CheckReport {
    std::ostream& out;
    ReportSettings settings;
};

// The rest of the report once the factors are normalised: the settings, the
// factors included (of `state`), the Reversible Jump note, the normalised
// factors and the allele counts.
void write_check_report(CheckReport& report, const ModelState& state);

}  // namespace tarvek
