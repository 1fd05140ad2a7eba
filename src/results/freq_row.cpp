/*
 * Formats one row of space-separated fields in a string and inserts it at once; the count comes
 * from nb_alleles, while the frequencies follow the locus's allele vector.
 */
#include "results/freq_row.h"

#include <string>

#include "input/number_format.h"

namespace tarvek {

void write_freq_row(std::ostream& out, const ModelState& state) {
    std::string row = std::to_string(state.iteration);
    for (int32_t i = 0; i < state.nb_locus; ++i) {
        const FreqLocus& locus = state.allele_freq[i];
        row += ' ';
        row += std::to_string(locus.nb_alleles);
        for (double p : locus.allele) {
            row += ' ';
            append_general(row, p, 6);
        }
    }
    row += "\r\n";
    out << row;
}

}  // namespace tarvek
