// The one record of a run: the data read from the two input files and the
// current point of the Markov chain with its bookkeeping.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

namespace tarvek {

// Extended precision for ln Gamma, ln n!, the likelihood terms and log_lik.
using ext = long double;
static_assert(std::numeric_limits<ext>::digits >= 64,
              "long double must have at least a 64-bit significand");

// One population: its normalised factor values and its counts at every
// locus, each kind in one array over the loci (a record per locus would take
// several times the bytes of its counts, which at genome scale is most of the
// memory).
struct PopData {
    std::vector<double> factor;         // nb_factors values; empty when there are no factors
    std::vector<int32_t> allele_total;  // n of each locus: gene copies counted, as read
    // The counts of every locus in turn: those of locus i from
    // ModelState::count_offset[i], one per allele (allele_freq[i].nb_alleles).
    std::vector<int32_t> allele_count;
};

// Current allele frequencies of one locus.
struct FreqLocus {
    int32_t nb_alleles = 0;      // K of the locus
    std::vector<double> allele;  // K frequencies, a probability vector once drawn
};

// The data read from the input files and the current point of the chain.
// The run's settings live elsewhere (run/run_settings.h); of them the state
// holds only what defines its model: the factors and the interaction.
struct ModelState {
    // Counts.
    int32_t nb_locus = 0;    // number of loci ("[loci]")
    int32_t nb_pop = 0;      // number of populations ("[populations]")
    int32_t nb_factors = 0;  // number of environmental factors in the model

    bool inter_requested = false;  // interaction of factors 1 and 2 in the model space

    // Observed data.
    std::vector<PopData> pop_data;       // nb_pop records, in population-number order
    std::vector<FreqLocus> allele_freq;  // nb_locus records
    std::vector<int64_t> count_offset;   // nb_locus + 1: where each locus's counts start

    // Per-population chain parameters.
    std::vector<double> theta;      // Dirichlet-multinomial precision of each population
    std::vector<double> mu;         // regression mean of ln theta
    std::vector<double> acc_theta;  // accepted theta moves

    // Regression and model.
    double a0 = 0;                        // intercept
    std::vector<double> alpha;            // nb_factors + 1; last slot is scratch of the model jump
    double a_inter = 0;                   // coefficient of the interaction
    std::vector<int32_t> alpha_included;  // nb_factors + 1; last slot is scratch
    int32_t inter_included = 0;           // interaction in the current model
    int32_t model_index = 0;              // number of the current model
    double sigma2 = 0;                    // variance of the regression error
    ext log_lik = 0;                      // current log-likelihood of all counts

    // Proposals.
    double var_prop_alpha = 0;       // scale of the coefficient step
    double var_prop_theta = 0;       // scale of the log-normal theta step
    double var_prop_sigma = 0;       // scale of the log-normal sigma2 step
    double var_prop_p = 0;           // half-width of the allele-frequency step
    std::vector<double> mean_alpha;  // nb_factors + 1: RJ birth proposal means
    std::vector<double> var_alpha;   // nb_factors + 1: RJ birth proposal variances
    double mean_alpha_inter = 0;     // RJ birth proposal mean of a_inter
    double var_alpha_inter = 0;      // RJ birth proposal variance of a_inter

    // Acceptance counters.
    double acc_a0 = 0;
    double acc_inter = 0;
    std::vector<double> acc_alpha;  // nb_factors; empty when there are no factors
    double acc_p = 0;
    double acc_rj = 0;
    double acc_sigma = 0;

    int32_t iteration = 0;  // current iteration within the running phase
};

// The counts of population j at locus i, one per allele of the locus.
inline const int32_t* counts_at(const ModelState& s, int32_t j, int32_t i) {
    return s.pop_data[j].allele_count.data() + s.count_offset[i];
}
inline int32_t* counts_at(ModelState& s, int32_t j, int32_t i) {
    return s.pop_data[j].allele_count.data() + s.count_offset[i];
}

// Sets count_offset from the alleles of each locus (allele_freq).
void set_count_offsets(ModelState& s);

// Releases every array and sets nb_locus and nb_pop to 0; called when a run
// ends and before a run reads its files.
void release_all(ModelState& state);

}  // namespace tarvek
