/*
 * Clears the model state, then fills it in a fixed order: genotype file, factor file, regression
 * arrays, normalised factors. The first step that fails ends the sequence and the state is
 * released again, so a caller is never left with half-filled arrays. The report is optional and
 * travels down as a stream pointer that may be null.
 */
#include "input/input_reading.h"

#include <vector>

#include "input/allocation_guard.h"
#include "input/available_memory.h"
#include "input/check_report.h"
#include "input/factor_file.h"
#include "input/genotype_file.h"

namespace tarvek {

namespace {

// Steps 2 and 3: both files, the regression arrays and the normalisation.
bool read_both_files(ModelState& state, std::istream& genotype, const std::string& genotype_name,
                     std::istream* factors, const std::string& factors_name, std::ostream* report,
                     MessageSink& messages) {
    MemoryBudget budget{available_memory_bytes(), messages};
    if (!read_genotype_file(state, genotype, genotype_name, report, budget)) return false;
    // Filled by read_factor_file and handed on to normalise_factors; it stays empty when the model
    // has no factors.
    std::vector<int32_t> key_lines;
    // Tested before the factor stream, so a data set without populations gets this message even
    // when no factor file was given.
    if (state.nb_factors >= 1 && state.nb_pop == 0) {
        messages.show_message(genotype_name +
                              ": the data set has no population, so no factor can be read for it "
                              "(use no factors)");
        return false;
    }
    if (state.nb_factors >= 1) {
        if (factors == nullptr) {
            messages.show_message("Factor(s) missing in factor file.\n" + factors_name +
                                  ": no factor file was given");
            return false;
        }
        if (!read_factor_file(state, *factors, factors_name, key_lines, messages)) return false;
    }
    // The arrays come first, and the normalisation is not tried when they could not be created.
    return create_regression_arrays(state, budget) &&
           normalise_factors(state, factors_name, key_lines, budget);
}

}  // namespace

int32_t read_input(ModelState& state, std::istream& genotype, const std::string& genotype_name,
                   std::istream* factors, const std::string& factors_name, CheckReport* report,
                   MessageSink& messages) {
    // Nothing of an earlier run may show through a key this run's file lacks.
    release_all(state);
    std::ostream* out = report ? &report->out : nullptr;
    if (out) write_report_heading(*out);
    if (!read_both_files(state, genotype, genotype_name, factors, factors_name, out, messages)) {
        release_all(state);
        return 1;
    }
    if (report) write_check_report(*report, state);
    return 0;
}

}  // namespace tarvek
