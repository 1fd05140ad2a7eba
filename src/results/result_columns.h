// The columns of the main results file, described once for the writer, the
// reader, the summary and the plots. A row holds, in this order: the
// iteration, sigma2, log_lik, F of every population, the model number, a0,
// alpha of every factor and, when the run has the interaction, a_inter.
#pragma once

#include <cstdint>
#include <string>

namespace tarvek {

enum class Column { iteration, sigma2, log_lik, F, model, a0, alpha, a_inter };

// The coefficient columns that close a row. A row alone cannot tell the
// populations from the factors: whoever reads it says how many factors there are.
struct FactorColumns {
    int32_t nb_factors = 0;    // alpha columns, one per factor
    bool interaction = false;  // a last a_inter column (needs 2 factors)
};

// Every column of a file.
struct ResultLayout {
    int32_t nb_pop = 0;     // F columns
    FactorColumns factors;  // coefficient columns
};

// One column: its kind and, for F and alpha, the population or factor (from 0).
struct ColumnAt {
    Column kind = Column::iteration;
    int32_t index = 0;
};

// Significant digits of the real columns.
inline constexpr int result_digits = 8;

// Number of coefficient terms: the factors, and the interaction when present.
int32_t term_count(FactorColumns columns);

// Number of fields of a row.
int32_t column_count(const ResultLayout& layout);

// The column of field `field` (from 0), which is below column_count.
ColumnAt column_at(const ResultLayout& layout, int32_t field);

// The field (from 0) of a column.
int32_t field_of(const ResultLayout& layout, ColumnAt column);

// Populations of a row of `fields` fields with these coefficient columns
// (below 1 when the row is too short for them).
int32_t populations_in(int32_t fields, FactorColumns columns);

// Whether the column holds a whole number (the iteration and the model
// number); the others hold reals with result_digits digits.
bool is_whole(Column kind);

// The short name of a column: "iteration", "sigma2", "log_lik", "F_3",
// "model", "a0", "alpha_2", "a_inter".
std::string column_name(ColumnAt column);

// The column's name for a message: "F of population 3", "model number", ...
std::string column_description(ColumnAt column);

// The coefficient column of a term (from 0): alpha of factor term + 1, or
// a_inter for term nb_factors.
ColumnAt coefficient_column(int32_t term, FactorColumns columns);

}  // namespace tarvek
