/*
 * Turns the model state into one line of the main results file. The layout taken from the state
 * sets the number of fields, and column_at says what each one holds, so the order of the columns
 * is decided in result_columns and not here.
 */
#include "results/result_row.h"

#include <string>

#include "input/number_format.h"
#include "results/result_columns.h"

namespace tarvek {

ResultLayout result_layout(const ModelState& state) {
    return {state.nb_pop, {state.nb_factors, state.inter_requested}};
}

std::string result_row_text(const ModelState& state) {
    const ResultLayout layout = result_layout(state);
    const int32_t fields = column_count(layout);
    std::string row;
    for (int32_t f = 0; f < fields; ++f) {
        // Two spaces follow the iteration and one space separates the later fields; nothing
        // precedes the first.
        if (f > 0) row += f == 1 ? "  " : " ";
        const ColumnAt column = column_at(layout, f);
        switch (column.kind) {
            case Column::iteration:
                row += std::to_string(state.iteration);
                break;
            case Column::sigma2:
                append_general(row, state.sigma2, result_digits);
                break;
            case Column::log_lik:
                append_general(row, state.log_lik, result_digits);
                break;
            case Column::F:
                // The state holds theta, while the file reports F = 1 / (1 + theta): a theta of 4
                // is written as 0.2.
                append_general(row, 1.0 / (1.0 + state.theta[column.index]), result_digits);
                break;
            case Column::model:
                row += std::to_string(state.model_index);
                break;
            case Column::a0:
                append_general(row, state.a0, result_digits);
                break;
            case Column::alpha:
                append_general(row, state.alpha[column.index], result_digits);
                break;
            case Column::a_inter:
                append_general(row, state.a_inter, result_digits);
                break;
        }
    }
    row += "\r\n";
    return row;
}

void write_result_row(std::ostream& out, const ModelState& state) {
    out << result_row_text(state);
}

}  // namespace tarvek
