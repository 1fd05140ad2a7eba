#include "input/input_reading.h"

#include <fstream>
#include <vector>

#include "input/allocation_guard.h"
#include "input/check_report.h"
#include "input/could_not_open.h"
#include "input/factor_file.h"
#include "input/genotype_file.h"
#include "input/show_message.h"

namespace tarvek {

namespace {

// Steps 2 and 3: both files, the regression arrays and the normalisation.
bool read_both_files(ModelState& state, std::istream& genotype, const std::string& genotype_name,
                     std::istream* factors, const std::string& factors_name, std::ostream* report) {
    MemoryBudget budget{physical_memory_bytes()};
    if (!read_genotype_file(state, genotype, genotype_name, report, budget)) return false;
    std::vector<int32_t> key_lines;
    if (state.nb_factors >= 1) {
        if (factors == nullptr) {
            show_message("Factor(s) missing in factor file.");
            return false;
        }
        if (!read_factor_file(state, *factors, factors_name, key_lines)) return false;
    }
    return create_regression_arrays(state, budget) &&
           normalise_factors(state, factors_name, key_lines, budget);
}

}  // namespace

int32_t read_input(ModelState& state, std::istream& genotype, const std::string& genotype_name,
                   std::istream* factors, const std::string& factors_name,
                   const std::string& report_path, bool check_input) {
    // Nothing of an earlier run may show through a key this run's file lacks.
    release_all(state);
    std::ofstream report;
    if (check_input) {
        report.open(report_path, std::ios::out | std::ios::trunc | std::ios::binary);
        if (!report.is_open()) throw_could_not_open(report_path);
        write_report_heading(report);
    }
    std::ostream* report_stream = check_input ? &report : nullptr;
    if (!read_both_files(state, genotype, genotype_name, factors, factors_name, report_stream)) {
        report.close();
        release_all(state);
        return 1;
    }
    if (check_input) {
        write_check_report(report, state);
        report.close();
        open_text_file(report_path);
    }
    return 0;
}

}  // namespace tarvek
