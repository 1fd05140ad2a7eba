/*
 * Gives each kind of results file its fixed suffix and joins the parts as plain text: "out/" and
 * "run" give "out/run.fst" for the main results, whereas "out" without the slash gives
 * "outrun.fst".
 */
#include "results/result_files.h"

namespace tarvek {

const char* result_suffix(ResultFile file) {
    switch (file) {
        case ResultFile::check_report:
            return "_Verif.txt";
        case ResultFile::run_record:
            return "_run.txt";
        case ResultFile::acceptance_rates:
            return "_AccRte.txt";
        case ResultFile::pilot_report:
            return "_prop.txt";
        case ResultFile::main_results:
            return ".fst";
        case ResultFile::allele_frequencies:
            return ".frq";
        case ResultFile::populations_map:
            return "_populations.tsv";
        case ResultFile::loci_map:
            return "_loci.tsv";
    }
    return "";
}

std::string result_path(const std::string& outdir, const std::string& prefix, ResultFile file) {
    return outdir + prefix + result_suffix(file);
}

}  // namespace tarvek
