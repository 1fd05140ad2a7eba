// A study of what a design can detect: the data sets to draw (populations,
// loci, alleles, individuals, factors), the effects to try, how many
// replicates of each, and how each replicate is analysed. Or, with
// `calibrate`, a check of the sampler itself: every parameter drawn from the
// model's prior for each replicate.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "run/run_settings.h"
#include "simulate/simulation.h"

namespace tarvek {

// The default analysis of a replicate: double precision, 3 pilot runs of
// 1,000, a burn-in of 5,000, 1,000 rows at interval 10.
RunSettings power_run_settings();

struct PowerDesign {
    // Populations, loci, alleles, gene copies, factors, a0, sigma2 and the
    // frequency shape of every replicate; `alpha` is set per effect.
    SimulationSettings data;
    std::string factor_file;  // the factor file given factor values came from, or empty
    std::string environment;  // or the environment table they came from
    std::vector<std::string> factor_names;     // one per factor; empty: "factor 1", ...
    std::vector<std::vector<double>> effects;  // the alpha vectors to try
    int32_t replicates = 100;                  // per effect
    double threshold = 0.5;                    // inclusion probability that detects a factor
    bool calibrate = false;                    // parameters drawn from the prior instead
    uint32_t seed = 1;
    // The analysis of each replicate: run lengths, precision, interaction.
    // Its file names, seed and threads are set per replicate.
    RunSettings run = power_run_settings();
};

// Empty when the design can be studied, else what is wrong.
std::string power_design_problem(const PowerDesign& d);

// The most effects and replicates per effect of one study, so that every
// replicate's seeds differ.
constexpr size_t max_effects = 2048;
constexpr int32_t max_replicates = 1000000;

// The seed of the data set of replicate `r` of effect `e` (both from 0) and
// the seed of its analysis: a mix of the study's seed and both numbers, so
// that any replicate can be drawn and analysed again alone. No two seeds of
// one study are equal.
uint32_t replicate_data_seed(uint32_t seed, int32_t e, int32_t r);
uint32_t replicate_run_seed(uint32_t seed, int32_t e, int32_t r);

// The command-line options that state the design (everything but where the
// files go, how many threads and how many replicates, which may grow): written at the head of the
// replicates table, where a study taken up again must find the same, and the base of the command
// that reruns one replicate.
std::vector<std::string> design_arguments(const PowerDesign& d);

// The name of factor k (from 0).
std::string factor_label(const PowerDesign& d, int32_t k);

// Whether the analysis has the interaction of factors 1 and 2 among its terms.
bool design_has_interaction(const PowerDesign& d);

// The prior probability that term t (factors from 0, the interaction last)
// is in the model: every allowed model equally likely.
double prior_inclusion(bool interaction, int32_t t);

// Whether the run setting of `key` (run/setting_rows.h) is part of the
// analysis a design states; the others (files, seed, threads) are each
// replicate's own.
bool is_analysis_setting(const std::string& key);

}  // namespace tarvek
