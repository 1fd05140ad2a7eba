#include "results/result_row.h"

#include <string>

#include "results/number_format.h"

namespace tarvek {

void write_result_row(std::ostream& out, const ModelState& state) {
    constexpr int digits = 8;
    std::string row = std::to_string(state.iteration);
    row += "  ";
    append_general(row, state.sigma2, digits);
    row += ' ';
    append_general(row, state.log_lik, digits);
    for (int32_t j = 0; j < state.nb_pop; ++j) {
        row += ' ';
        append_general(row, 1.0 / (1.0 + state.theta[j]), digits);
    }
    row += ' ';
    row += std::to_string(state.model_index);
    row += ' ';
    append_general(row, state.a0, digits);
    for (int32_t k = 0; k < state.nb_factors; ++k) {
        row += ' ';
        append_general(row, state.alpha[k], digits);
    }
    if (state.inter_requested) {
        row += ' ';
        append_general(row, state.a_inter, digits);
    }
    row += "\r\n";
    out << row;
    out.flush();
}

}  // namespace tarvek
