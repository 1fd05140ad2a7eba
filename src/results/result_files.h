// The files a run writes and how they are named: the output directory, the
// prefix and the file's suffix, joined with nothing in between.
#pragma once

#include <array>
#include <string>

namespace tarvek {

enum class ResultFile {
    check_report,        // "_Verif.txt": what was read of the input files
    run_record,          // "_run.txt": version, settings, seed and command line of the run
    acceptance_rates,    // "_AccRte.txt": acceptance rates every fiftieth of the main phase
    pilot_report,        // "_prop.txt": the proposals tuned by the pilot runs
    main_results,        // ".fst": one row per kept iteration
    allele_frequencies,  // ".frq": the allele frequencies of every kept iteration
};

inline constexpr std::array<ResultFile, 6> every_result_file = {
    ResultFile::check_report, ResultFile::run_record,   ResultFile::acceptance_rates,
    ResultFile::pilot_report, ResultFile::main_results, ResultFile::allele_frequencies};

// The file's suffix: "_Verif.txt", "_run.txt", "_AccRte.txt", "_prop.txt",
// ".fst" or ".frq".
const char* result_suffix(ResultFile file);

// outdir + prefix + suffix; outdir is expected to end with "/".
std::string result_path(const std::string& outdir, const std::string& prefix, ResultFile file);

}  // namespace tarvek
