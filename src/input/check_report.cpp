/*
 * Writes the input check as plain text, with write_line adding the line ending to each line. The
 * heading and the two count lines are separate calls, so they can be written before the model
 * state is complete. write_check_report needs the finished state and writes settings, factors and
 * allele counts in that order, changing nothing in the state.
 */
#include "input/check_report.h"

#include <string>

#include "input/number_format.h"

namespace tarvek {

namespace {

constexpr const char* crlf = "\r\n";
constexpr int factor_digits = 6;

void write_line(std::ostream& report, const std::string& text) {
    // An empty text gives the blank line that parts the sections.
    report << text << crlf;
}

void write_setting(std::ostream& report, const char* label, int32_t value) {
    write_line(report, label + std::to_string(value));
}

void write_settings(std::ostream& report, const ReportSettings& settings, const ModelState& state) {
    write_setting(report, "Burn in: ", settings.burnin);
    write_setting(report, "Thining interval: ", settings.interval);
    write_setting(report, "Sample size: ", settings.nr_out);
    // Printed as handed over, not worked out here from the three settings above.
    write_setting(report, "Resulting total number of iterations: ", settings.nb_iterations);
    write_setting(report, "Nb of pilot runs: ", settings.nb_pilot);
    write_setting(report, "Length of each pilot run: ", settings.pilot_length);
    write_line(report, "");
    std::string factors = "Factors included: " + std::to_string(state.nb_factors);
    // The interaction is not part of nb_factors: two factors with it give "Factors included: 2 and
    // interaction".
    if (state.inter_requested) factors += " and interaction";
    write_line(report, factors);
    write_line(report, "");
    if (!settings.RJcheck) {
        write_line(report, "Reversible Jump disabled (using only saturated model)");
        write_line(report, "");
    }
}

void write_factors(std::ostream& report, const ModelState& state) {
    // Without factors the section is left out altogether, heading included.
    if (state.nb_factors <= 0) return;
    write_line(report, "Factors normalized: ");
    // Goes by factor and then by population, while the state keeps the factors inside each
    // population. Every population must therefore hold at least nb_factors values. Indexes start
    // at 0 and the printed numbers at 1.
    for (int32_t k = 0; k < state.nb_factors; ++k) {
        std::string title = "G";
        title += std::to_string(k + 1);
        title += ": ";
        write_line(report, title);
        for (int32_t j = 0; j < state.nb_pop; ++j) {
            std::string line = "Pop. " + std::to_string(j + 1) + ": ";
            append_general(line, state.pop_data[j].factor[k], factor_digits);
            write_line(report, line);
        }
        write_line(report, "");
    }
}

// A count right-aligned in a field of 3, wider when it needs more room.
void append_count(std::string& line, int32_t count) {
    // 7 is padded with two spaces, 12 with one, and 1234 is written whole, which shifts the rest
    // of its line. The space added at the end also follows the last count.
    const std::string digits = std::to_string(count);
    if (digits.size() < 3) line.append(3 - digits.size(), ' ');
    line += digits;
    line += ' ';
}

void write_allele_counts(std::ostream& report, const ModelState& state) {
    write_line(report, "Allele counts:");
    for (int32_t j = 0; j < state.nb_pop; ++j) {
        for (int32_t l = 0; l < state.nb_locus; ++l) {
            std::string line =
                "Pop. " + std::to_string(j + 1) + " locus " + std::to_string(l + 1) + " : ";
            // The counts of one population at one locus lie side by side from this pointer on.
            // Loci may differ in their number of alleles, so the loop bound is taken from locus l.
            const int32_t* count = counts_at(state, j, l);
            for (int32_t k = 0; k < state.allele_freq[l].nb_alleles; ++k)
                append_count(line, count[k]);
            write_line(report, line);
        }
        write_line(report, "");
    }
}

}  // namespace

void write_report_heading(std::ostream& report) {
    write_line(report, "Summary of parameters and input files.");
    write_line(report, "Please check that all is correct while calculation is starting...");
    write_line(report, "");
}

void write_loci_line(std::ostream& report, int32_t nb_locus) {
    write_line(report, "There are " + std::to_string(nb_locus) + " loci.");
    write_line(report, "");
}

void write_populations_line(std::ostream& report, int32_t nb_pop) {
    write_line(report, "There are " + std::to_string(nb_pop) + " populations.");
    write_line(report, "");
}

// The factor values are printed as they stand in the state, so they must be normalised before this
// call for the printed heading to be true.
void write_check_report(CheckReport& report, const ModelState& state) {
    write_settings(report.out, report.settings, state);
    write_factors(report.out, state);
    write_allele_counts(report.out, state);
}

}  // namespace tarvek
