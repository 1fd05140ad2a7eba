// The posterior summary of one or more main results files of the same data
// and settings (independent chains): model probabilities with their Bayes
// factors against the model without factors, each term's inclusion
// probability, and mean, sd, 95% HPD interval, effective sample size and (with
// several chains) R-hat of a0, every coefficient, sigma2 and every F.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "summary/results_reader.h"
#include "summary/sample_stats.h"

namespace tarvek {

// One visited model.
struct ModelShare {
    int32_t model = 0;                // model number
    std::string label;                // its terms, "no factors" for model 1
    int64_t count = 0;                // rows in this model, all chains
    double probability = 0;           // posterior probability: count / rows
    double bayes_factor = 0;          // against model 1: ratio of the probabilities
    bool bayes_factor_bound = false;  // model 1 never visited: bayes_factor is
                                      // count, roughly a lower bound
};

// One term (factor or interaction).
struct TermShare {
    std::string label;        // factor name or "interaction"
    std::string coefficient;  // its coefficient column, "alpha_1" ... "a_inter"
    double inclusion = 0;     // posterior probability that it is in the model
    double ess = 0;           // effective sample size of its inclusion indicator
    double rhat = 0;          // R-hat of the indicator (NaN with one chain)
};

// One real quantity. Coefficients are summarised over the rows whose model
// holds their term; every statistic is NaN when it cannot be computed.
struct QuantitySummary {
    std::string name;  // "a0", "alpha_1", "a_inter", "sigma2", "F_1", ...
    std::string
        label;  // the term's name for a coefficient, the population's label for F, else empty
    int64_t draws = 0;  // rows it is summarised over, all chains
    double mean = 0;
    double sd = 0;
    Interval hpd{0, 0};  // 95% highest posterior density interval
    double ess = 0;      // bulk effective sample size
    double rhat = 0;     // rank-normalised split R-hat (NaN with one chain)
    std::string note;    // why a statistic is left out (a thin coefficient), else empty
};

struct PosteriorSummary {
    std::vector<std::string> files;  // one per chain
    int32_t nb_pop = 0;
    FactorColumns factors;
    std::vector<std::string> factor_names;    // from the factor file, possibly empty
    int64_t rows = 0;                         // rows used, all chains
    std::vector<ModelShare> models;           // visited models, most probable first
    std::vector<TermShare> terms;             // in term order
    std::vector<QuantitySummary> quantities;  // a0, coefficients, sigma2, F_1 ...
    std::vector<std::string> warnings;        // R-hat above 1.01, ESS below 400
};

// Bounds behind the warnings.
constexpr double rhat_limit = 1.01;
constexpr double ess_limit = 400;

// Fewest rows a coefficient's HPD interval (and the figure's density) is
// drawn from: with fewer, the interval would be little more than the range of
// a handful of draws.
constexpr int64_t min_interval_rows = 50;

// Empty when every table has the layout of the first and at least one row;
// else what differs, naming the files.
std::string chains_problem(const std::vector<ResultsTable>& chains);

// Summarises the chains, which chains_problem accepts. The factors are named
// by `factor_names`, the populations by `population_labels` (both may be
// empty; labels of another number of populations than the files' are left out).
PosteriorSummary summarize_posterior(const std::vector<ResultsTable>& chains,
                                     const std::vector<std::string>& factor_names,
                                     const std::vector<std::string>& population_labels = {});

// The coefficient of `term` in the rows whose model holds the term.
std::vector<double> coefficient_draws(const ResultsTable& table, int32_t term);

}  // namespace tarvek
