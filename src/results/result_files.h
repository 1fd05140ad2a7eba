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
    // Written whole at the start of a run on a VCF, GENEPOP or STRUCTURE file, as
    // `tarvek convert` writes them:
    populations_map,  // "_populations.tsv": each population's label, samples and calls
    loci_map,         // "_loci.tsv": where each locus comes from
};

// The files a run keeps open and writes as it goes (and its checkpoints follow).
inline constexpr std::array<ResultFile, 6> every_result_file = {
    ResultFile::check_report, ResultFile::run_record,   ResultFile::acceptance_rates,
    ResultFile::pilot_report, ResultFile::main_results, ResultFile::allele_frequencies};

// The maps of a converted source.
inline constexpr std::array<ResultFile, 2> map_files = {ResultFile::populations_map,
                                                        ResultFile::loci_map};

// Every kind of file, for arrays indexed by the kind.
inline constexpr size_t result_file_kinds = every_result_file.size() + map_files.size();

// The file's suffix: "_Verif.txt", "_run.txt", "_AccRte.txt", "_prop.txt",
// ".fst", ".frq", "_populations.tsv" or "_loci.tsv".
const char* result_suffix(ResultFile file);

// outdir + prefix + suffix; outdir is expected to end with "/".
std::string result_path(const std::string& outdir, const std::string& prefix, ResultFile file);

}  // namespace tarvek
