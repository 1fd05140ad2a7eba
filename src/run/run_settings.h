// Everything a run takes from the window (or the command line), with the
// window's defaults, and the values derived from it.
#pragma once

#include <cstdint>
#include <string>

#include "input/convert_input.h"
#include "sampler/arithmetic.h"

namespace tarvek {

struct RunSettings {
    int32_t nr_out = 10000;       // sample size
    int32_t interval = 20;        // thinning interval
    int32_t burnin = 50000;       // main-phase iterations before sampling
    int32_t nb_pilot = 10;        // pilot runs; 0 skips the pilot phase
    int32_t pilot_length = 5000;  // iterations of each pilot run
    int32_t nb_factors = 2;       // environmental factors read from the factor file
    bool inter_requested = true;  // interaction box checked and enabled
    bool RJcheck = true;          // Reversible Jump box at Start

    double var_prop_alpha = 0.5;  // scale of the coefficient step
    double var_prop_theta = 0.6;  // scale of the theta step
    double var_prop_sigma = 1.5;  // scale of the sigma2 step
    double var_prop_p = 0.2;      // half-width of the allele-frequency step
    double mean_alpha = 0.0;      // mean of the RJ birth proposal
    double var_alpha = 0.1;       // variance of the RJ birth proposal

    bool pilots = false;       // write the pilot report
    bool acct_rate = false;    // write the acceptance-rate file
    bool allele_freq = false;  // write the allele-frequency file
    bool check_input = true;   // write the input check report
    uint32_t seed = 0;         // the seed the caller gave the generator, kept in the run record
    int32_t threads = 1;       // threads the moves may use; every count gives the same files
    int32_t chains = 1;        // independent chains run side by side (run/chain_seed.h)
    // Sampling ends once every watched column has this bulk ESS (and, with
    // several chains, R-hat at most 1.01); 0: the whole sample size.
    int32_t target_ess = 0;
    // Why the sampling ended before the sample size, as the run record says
    // once the run is over; empty when it ran its whole sample size.
    std::string sampling_ended;
    Precision precision = Precision::extended;  // arithmetic of the likelihood
    double checkpoint_minutes = 0;  // minutes between checkpoints; 0: none, not even on a stop

    std::string genotypes = "alleles.txt";  // genotype file, as typed
    std::string factors = "factors.txt";    // factor file, as typed
    std::string populations;  // labels of the genotype file's populations, as typed; may be empty
    ConvertSettings source;   // a VCF, GENEPOP or STRUCTURE file read instead of `genotypes`
    std::string outdir;       // prefix directory of every results file
    std::string out_file = "output";  // file name prefix of every results file
    // The folder the run was started in, where its relative names are taken,
    // as a run record read back says; empty: the current folder.
    std::string run_folder;

    // Derived when the record is filled (derive_settings).
    int32_t nb_iterations = 250000;  // nr_out * interval + burnin
    int32_t pilot_total = 50000;     // nb_pilot * pilot_length
    int32_t rate_step = 5000;        // nb_iterations / 50
};

// Computes nb_iterations, pilot_total and rate_step. Returns false (and leaves
// them unchanged) when a product leaves the 32-bit range or a count is negative.
bool derive_settings(RunSettings& s);

// The checks made before a run touches any file: an empty string when the run
// may go, else a message saying what is wrong with the counts and switches.
std::string settings_problem(const RunSettings& s);

// The same for the six real proposal settings, which the window hands over
// only once the starting values are drawn.
std::string proposal_problem(const RunSettings& s);

}  // namespace tarvek
