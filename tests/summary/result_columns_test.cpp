// The main results columns, written by the writer and read back by the reader
// from their one description.
#include "results/result_columns.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "input/number_format.h"
#include "results/result_row.h"
#include "summary/results_reader.h"

namespace tarvek {
namespace {

// What the file keeps of a real: 8 significant digits.
double as_written(long double v) {
    // Running the expected value through the writer's own formatting and then through stod lets
    // the tests compare with EXPECT_EQ instead of a tolerance. For example 0.123456789 becomes
    // 0.12345679 on both sides.
    return std::stod(format_general(v, result_digits));
}

ModelState state_with(int32_t nb_pop, int32_t nb_factors, bool interaction, int32_t t) {
    ModelState s;
    s.nb_pop = nb_pop;
    s.nb_factors = nb_factors;
    s.inter_requested = interaction;
    s.iteration = 100 + 20 * t;
    // The reals here and below have more digits than the file keeps, so a round trip really
    // rounds: log_lik at t = 0 is read back as -3561.1235. The terms in t make the rows differ, so
    // a value stored under the wrong row is noticed.
    s.sigma2 = 0.123456789 * (t + 1);
    s.log_lik = -3561.123456789L - t;
    // F is 1 / (1 + theta), so a positive theta keeps F within (0, 1], the range the reader
    // accepts. At j = 0 and t = 0, theta 0.5 gives F 0.66666667.
    for (int32_t j = 0; j < nb_pop; ++j) s.theta.push_back(0.5 + 3.7 * j + 0.01 * t);
    // Every term in the model (the interaction model is 5, else all factors).
    s.model_index = interaction ? 5 : (1 << nb_factors);
    s.a0 = -2.5 + 0.001 * t;
    for (int32_t k = 0; k < nb_factors; ++k) s.alpha.push_back(0.25 * (k + 1) - 0.0001 * t);
    s.alpha.push_back(0);  // the jump's scratch slot
    s.a_inter = interaction ? -0.75 : 0;
    return s;
}

TEST(ResultColumns, FieldsAndColumnsAreInverse) {
    for (const ResultLayout layout : {ResultLayout{1, {0, false}}, ResultLayout{4, {1, false}},
                                      ResultLayout{3, {2, true}}, ResultLayout{2, {5, false}}}) {
        // Five columns are there whatever the layout: iteration, sigma2, log_lik, model and a0.
        // Three populations and two factors with their interaction make 5 + 3 + 3 = 11, and
        // populations_in must solve the same sum backwards for 3.
        const int32_t fields = column_count(layout);
        EXPECT_EQ(fields, 5 + layout.nb_pop + term_count(layout.factors));
        EXPECT_EQ(populations_in(fields, layout.factors), layout.nb_pop);
        for (int32_t f = 0; f < fields; ++f) EXPECT_EQ(field_of(layout, column_at(layout, f)), f);
    }
    const ResultLayout two{2, {2, true}};
    std::vector<std::string> names;
    for (int32_t f = 0; f < column_count(two); ++f) names.push_back(column_name(column_at(two, f)));
    EXPECT_EQ(names, (std::vector<std::string>{"iteration", "sigma2", "log_lik", "F_1", "F_2",
                                               "model", "a0", "alpha_1", "alpha_2", "a_inter"}));
}

TEST(ResultColumns, WrittenRowsReadBackColumnByColumn) {
    struct Case {
        int32_t nb_pop, nb_factors;
        bool interaction;
    };
    // The cases cover no factor at all, where a row ends at a0, and two factors both with and
    // without the interaction column.
    for (const Case c : {Case{1, 0, false}, Case{3, 1, false}, Case{3, 2, true}, Case{2, 2, false},
                         Case{5, 3, false}}) {
        std::ostringstream file;
        std::vector<ModelState> states;
        for (int32_t t = 0; t < 3; ++t) {
            states.push_back(state_with(c.nb_pop, c.nb_factors, c.interaction, t));
            write_result_row(file, states.back());
        }
        ResultsTable table;
        // The reader is told the exact factor columns, so only the number of populations is left
        // to be worked out from the width of the rows.
        const ResultsRead read = parse_results(file.str(), "round.fst",
                                               columns_exactly(c.nb_factors, c.interaction), table);
        ASSERT_EQ(read.problem, ResultsProblem::none) << read.message;
        EXPECT_EQ(table.nb_pop, c.nb_pop);
        EXPECT_EQ(table.factors.nb_factors, c.nb_factors);
        EXPECT_EQ(table.factors.interaction, c.interaction);
        ASSERT_EQ(table.model.size(), states.size());
        for (size_t row = 0; row < states.size(); ++row) {
            const ModelState& s = states[row];
            EXPECT_EQ(table.iteration[row], s.iteration);
            EXPECT_EQ(table.sigma2[row], as_written(s.sigma2));
            EXPECT_EQ(table.log_lik[row], as_written(s.log_lik));
            for (int32_t j = 0; j < c.nb_pop; ++j)
                EXPECT_EQ(table.F[j][row], as_written(1.0 / (1.0 + s.theta[j])));
            EXPECT_EQ(table.model[row], s.model_index);
            EXPECT_EQ(table.a0[row], as_written(s.a0));
            for (int32_t k = 0; k < c.nb_factors; ++k)
                EXPECT_EQ(table.coefficient[k][row], as_written(s.alpha[k]));
            // The interaction's coefficient is stored after those of the factors, at index
            // nb_factors. Without an interaction that index does not exist and must not be read.
            if (c.interaction) {
                EXPECT_EQ(table.coefficient[c.nb_factors][row], as_written(s.a_inter));
            }
        }
    }
}

}  // namespace
}  // namespace tarvek
