// One replicate of a study: a data set drawn with its own seed, analysed by a
// run of its own, and what the run found set against the truth.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "power/power_design.h"
#include "run/run_outcome.h"
#include "sampler/mt_generator.h"

namespace tarvek {

// What the run found of one term (a factor, or the interaction last).
struct TermFinding {
    double truth = 0;          // the coefficient the data were drawn with (0: not in the model)
    double inclusion = 0;      // posterior probability that the term is in the model
    double bayes_factor = 0;   // posterior odds of inclusion over prior odds (inf: every row)
    double mean = 0;           // posterior mean of the coefficient, 0 where it is out
    double low = 0, high = 0;  // its 90% highest posterior density interval
};

struct ReplicateResult {
    int32_t effect = 0;     // which effect of the design, from 0
    int32_t replicate = 0;  // from 0
    uint32_t data_seed = 0;
    uint32_t run_seed = 0;
    int64_t rows = 0;    // rows of the analysis
    double min_ess = 0;  // lowest bulk ESS of a0, the coefficients, sigma2 and every F
    int32_t true_model = 1;
    int32_t best_model = 1;             // the most probable model of the run
    double true_model_probability = 0;  // its posterior probability of the true model
    std::vector<TermFinding> terms;     // the factors, then the interaction when analysed
    double f_rmse = 0;                  // root mean square error of the posterior means of F
    double f_coverage = 0;              // share of the populations whose 90% interval holds F
    // Every visited model's posterior probability.
    std::vector<std::pair<int32_t, double>> models;
    // With calibration: the truth's rank among the thinned draws of each
    // parameter (calibration_parameters), from 0 to rank_draws.
    std::vector<int32_t> ranks;
};

// How a replicate ended: done, or not (stopped, or its run failed).
struct ReplicateOutcome {
    RunOutcome outcome = RunOutcome::completed;
    std::string message;  // why it failed, naming the replicate
    ReplicateResult result;
};

// Draws within which a calibration ranks each true value: the rows thinned
// to this many, evenly spaced.
constexpr int32_t rank_draws = 99;

// The parameters a calibration ranks: a0, each coefficient (model-averaged),
// sigma2 and every F.
std::vector<std::string> calibration_parameters(const PowerDesign& d);

// The data settings of replicate `r` of effect `e`: the design's own with that
// effect, or with calibration every parameter drawn from the model's prior
// (the model uniform over the allowed ones, a0 and each coefficient in it
// Normal(0, 10), sigma2 inverse-gamma(1, 1)) with the replicate's generator.
SimulationSettings replicate_settings(const PowerDesign& d, int32_t e, int32_t r);

// Draws replicate `r` of effect `e`, analyses it with `threads` threads in the
// folder `work` (created; removed afterwards unless `keep`), and returns what
// the run found. `stop` ends the run early (the outcome is then `stopped`).
ReplicateOutcome run_replicate(const PowerDesign& d, int32_t e, int32_t r, int32_t threads,
                               const std::string& work, bool keep,
                               const std::function<bool()>& stop);

// The rank of `truth` among `draws`: how many lie below it, plus a uniform
// share of those equal to it (so that ties at a point mass, such as a
// coefficient at 0 outside the model, still give uniform ranks).
int32_t rank_among(double truth, const std::vector<double>& draws, MtGenerator& g);

}  // namespace tarvek
