/*
 * Defines the order of the fields in a results row through arithmetic on the layout. column_at and
 * field_of are inverses for valid columns, and column_count and populations_in rest on the same
 * offsets, so a change in the order or in the fixed columns has to be made in all of them
 * together.
 */
#include "results/result_columns.h"

namespace tarvek {

namespace {
// Fields before the first F column: iteration, sigma2, log_lik.
constexpr int32_t leading = 3;
}  // namespace

int32_t term_count(FactorColumns columns) {
    return columns.nb_factors + (columns.interaction ? 1 : 0);
}

int32_t column_count(const ResultLayout& layout) {
    // The 2 stands for the model number and a0. Three populations, two factors and the interaction
    // give 3 + 3 + 2 + 3 = 11 fields.
    return leading + layout.nb_pop + 2 + term_count(layout.factors);
}

// Takes off one group of columns at a time, leaving an index within the next. In that 11-field
// layout, field 9 leaves 6 after the leading fields, 3 after the populations and 1 after model and
// a0, which is alpha of index 1. The field is not range-checked: whatever lies past the alphas
// comes back as a_inter.
ColumnAt column_at(const ResultLayout& layout, int32_t field) {
    if (field == 0) return {Column::iteration};
    if (field == 1) return {Column::sigma2};
    if (field == 2) return {Column::log_lik};
    int32_t rest = field - leading;
    if (rest < layout.nb_pop) return {Column::F, rest};
    rest -= layout.nb_pop;
    if (rest == 0) return {Column::model};
    if (rest == 1) return {Column::a0};
    rest -= 2;
    if (rest < layout.factors.nb_factors) return {Column::alpha, rest};
    return {Column::a_inter};
}

int32_t field_of(const ResultLayout& layout, ColumnAt column) {
    switch (column.kind) {
        case Column::iteration:
            return 0;
        case Column::sigma2:
            return 1;
        case Column::log_lik:
            return 2;
        case Column::F:
            return leading + column.index;
        case Column::model:
            return leading + layout.nb_pop;
        case Column::a0:
            return leading + layout.nb_pop + 1;
        case Column::alpha:
            return leading + layout.nb_pop + 2 + column.index;
        case Column::a_inter:
            return leading + layout.nb_pop + 2 + layout.factors.nb_factors;
    }
    return 0;
}

int32_t populations_in(int32_t fields, FactorColumns columns) {
    // Solves column_count for the populations: 11 fields with two factors and the interaction give
    // 11 - 3 - 2 - 3 = 3.
    return fields - leading - 2 - term_count(columns);
}

bool is_whole(Column kind) {
    return kind == Column::iteration || kind == Column::model;
}

std::string column_name(ColumnAt column) {
    switch (column.kind) {
        case Column::iteration:
            return "iteration";
        case Column::sigma2:
            return "sigma2";
        case Column::log_lik:
            return "log_lik";
        case Column::F:
            return "F_" + std::to_string(column.index + 1);
        case Column::model:
            return "model";
        case Column::a0:
            return "a0";
        case Column::alpha:
            return "alpha_" + std::to_string(column.index + 1);
        case Column::a_inter:
            return "a_inter";
    }
    return {};
}

std::string column_description(ColumnAt column) {
    switch (column.kind) {
        case Column::F:
            return "F of population " + std::to_string(column.index + 1);
        case Column::model:
            return "model number";
        default:
            return column_name(column);
    }
}

ColumnAt coefficient_column(int32_t term, FactorColumns columns) {
    if (term == columns.nb_factors) return {Column::a_inter};
    return {Column::alpha, term};
}

}  // namespace tarvek
