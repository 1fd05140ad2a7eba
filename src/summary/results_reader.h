// Reading the main results file back: one row per kept iteration with the
// iteration, sigma2, log_lik, F of every population, the model number, a0,
// every alpha and a_inter when the run had the interaction. The file may still
// be growing: only whole lines count, a last line without its line end is left
// for the next reading. Blank lines (white space only) are skipped. Reals are
// read in the writer's notation, infinities and NaN ("+INF", "-NAN", ...)
// included; F must still lie in (0, 1].
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "results/result_columns.h"

namespace tarvek {

// The rows of one results file, column by column.
struct ResultsTable {
    std::string path;                              // the file read, for messages
    int32_t nb_pop = 0;                            // F columns
    FactorColumns factors;                         // coefficient columns
    std::vector<int32_t> iteration;                // main-phase iteration of each row
    std::vector<double> sigma2;                    // regression error variance
    std::vector<double> log_lik;                   // log-likelihood
    std::vector<std::vector<double>> F;            // F[j][row] of population j + 1
    std::vector<int32_t> model;                    // model number
    std::vector<double> a0;                        // intercept
    std::vector<std::vector<double>> coefficient;  // [t][row]: alpha_t+1, a_inter last
};

enum class ResultsProblem {
    none,
    missing,    // no such file, a directory, or it cannot be opened
    empty,      // no whole row yet
    bad_rows,   // a row that does not fit the columns
    ambiguous,  // the rows fit two of the layouts tried: the run's factors must be given
};

struct ResultsRead {
    ResultsProblem problem = ResultsProblem::none;
    std::string message;  // names the file (and the line); empty when none
};

// Reads the whole rows of `path` with the one of `choices` that every row
// fits (model number in range, F in (0, 1], a coefficient outside the row's
// model at 0, the same number of fields in every row). When none fits, the
// message is that of the layout that read furthest; when two fit, the file is
// `ambiguous` and none is taken.
ResultsRead read_results(const std::string& path, const std::vector<FactorColumns>& choices,
                         ResultsTable& table);

// As read_results, from text already in memory; `name` is used in messages.
ResultsRead parse_results(std::string_view text, const std::string& name,
                          const std::vector<FactorColumns>& choices, ResultsTable& table);

// The layouts a factor file with `keys` factor keys allows when the run may
// have read only its first factors: keys, keys - 1, ..., 0 factors. Two
// factors come with and without the interaction column, or only as
// `interaction` says when it is known.
std::vector<FactorColumns> columns_up_to(int32_t keys, std::optional<bool> interaction);

// The layouts of a run with exactly `nb_factors` factors (both interaction
// cases for two factors unless `interaction` is known).
std::vector<FactorColumns> columns_exactly(int32_t nb_factors, std::optional<bool> interaction);

// Removes the first `rows` rows (all of them when there are fewer).
void drop_first_rows(ResultsTable& table, size_t rows);

// "16 populations, 2 factors and their interaction", for reports.
std::string describe_layout(const ResultsTable& table);

}  // namespace tarvek
