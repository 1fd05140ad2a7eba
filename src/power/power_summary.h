// What a study found, per effect: how often each factor was detected (its
// inclusion probability at the threshold, its Bayes factor at 3 and at 10),
// how often each coefficient's 90% interval held the truth, the error of the
// posterior means, and how often the most probable model was the true one.
// And, for a calibration, how uniform the ranks of the true values are.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "power/power_design.h"
#include "power/replicate.h"

namespace tarvek {

struct TermPower {
    std::string name;         // the factor's name, or "interaction"
    std::string coefficient;  // alpha_1 ... a_inter
    double truth = 0;         // its coefficient in this effect
    double detected = 0;      // share with inclusion probability >= the threshold
    double bf3 = 0;           // share with a Bayes factor of inclusion >= 3
    double bf10 = 0;          // ... >= 10
    double coverage = 0;      // share whose 90% interval held the truth
    double bias = 0;          // mean of (posterior mean - truth)
    double rmse = 0;          // root mean square of it
};

struct EffectPower {
    int32_t effect = 0;         // from 0
    std::vector<double> alpha;  // the effect: each factor's coefficient
    int64_t replicates = 0;     // finished
    std::vector<TermPower> terms;
    double true_model = 0;      // share whose most probable model was the true one
    double f_coverage = 0;      // mean share of populations whose 90% interval held F
    double f_rmse = 0;          // root mean square error of F's posterior means
    double median_min_ess = 0;  // median over replicates of the lowest bulk ESS
};

// Shares are over the finished replicates of each effect (those numbered
// below d.replicates); an effect without any is left out.
std::vector<EffectPower> summarize_power(const PowerDesign& d,
                                         const std::vector<ReplicateResult>& rows);

// The standard error of a share p of n replicates.
double share_error(double p, int64_t n);

void write_power_text(std::ostream& out, const PowerDesign& d,
                      const std::vector<EffectPower>& power);
void write_power_tsv(std::ostream& out, const std::vector<EffectPower>& power);
void write_power_json(std::ostream& out, const PowerDesign& d,
                      const std::vector<EffectPower>& power);

// Ranks of one parameter in bins of equal expected counts.
struct RankTest {
    std::string parameter;
    int64_t replicates = 0;
    std::vector<int64_t> bins;  // rank_bins counts over ranks 0 .. rank_draws
    double chi_square = 0;
    double p_value = 1;
};

// Bins of the ranks: 100 ranks (0 .. 99) in 10 bins of 10.
constexpr int32_t rank_bins = 10;

// The posterior probabilities of the models set against how often the model
// was the true one, in bins of the probability.
struct ModelCoverageBin {
    double low = 0, high = 0;  // the bin of posterior probability
    int64_t count = 0;         // (replicate, model) pairs in it
    double mean_probability = 0;
    double true_share = 0;  // share of them whose model was the true one
};

struct Calibration {
    std::vector<RankTest> tests;  // one per parameter
    double bound = 0;             // the p-value below which a test fails (0.01 over the tests)
    bool passed = true;
    std::vector<ModelCoverageBin> models;
};

Calibration summarize_calibration(const PowerDesign& d, const std::vector<ReplicateResult>& rows);
void write_calibration_text(std::ostream& out, const Calibration& c);
void write_calibration_tsv(std::ostream& out, const Calibration& c);
void write_calibration_json(std::ostream& out, const Calibration& c);

}  // namespace tarvek
