/*
 * Writes the acceptance-rate table, a header line and rows of counters divided by the number of
 * tries. Header and row go through populations, factors and the optional interaction in the same
 * order, so a column added to one must be added to the other.
 */
#include "results/rate_file.h"

#include <string>

#include "input/number_format.h"

namespace tarvek {

void write_rate_header(std::ostream& out, const ModelState& state) {
    std::string line = "    P    RJ  Sigma";
    for (int32_t j = 1; j <= state.nb_pop; ++j) line += " Theta_" + std::to_string(j);
    line += "   a0 ";
    for (int32_t k = 1; k <= state.nb_factors; ++k) line += "  a_" + std::to_string(k);
    if (state.inter_requested) line += "  a_inter";
    line += "\r\n";
    out << line;
}

// At i = 49, n is 50, so a counter of 10 gives a rate of 0.2. With 100 loci the allele-frequency
// counter is divided by 5000 instead.
void write_rate_row(std::ostream& out, const ModelState& state, int32_t i) {
    // Iterations 0 to i have run: each move has been tried i + 1 times.
    const double n = static_cast<double>(i) + 1;
    auto rate = [&](std::string& line, double counter, const char* after) {
        append_general(line, counter / n, 3, true);
        line += after;
    };
    std::string line = "   ";
    // The product is formed in double so that it cannot overflow.
    append_general(line, state.acc_p / (static_cast<double>(state.nb_locus) * n), 3, true);
    line += ' ';
    rate(line, state.acc_rj, "  ");
    rate(line, state.acc_sigma, "  ");
    for (int32_t j = 0; j < state.nb_pop; ++j) rate(line, state.acc_theta[j], "   ");
    rate(line, state.acc_a0, "  ");
    for (int32_t k = 0; k < state.nb_factors; ++k) rate(line, state.acc_alpha[k], "  ");
    if (state.inter_requested) rate(line, state.acc_inter, "  ");
    line += "\r\n";
    out << line;
}

}  // namespace tarvek
