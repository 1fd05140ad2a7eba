/*
 * Runs the sampler's moves and the likelihood sum in the arithmetic chosen for the run. std::visit
 * picks the code for the type that run.kept holds, so callers need not know it.
 */
#include "run/iteration.h"

#include "run/starting_values.h"
#include "sampler/allele_freq_update.h"
#include "sampler/regression_update.h"
#include "sampler/theta_update.h"

namespace tarvek {

void reset_counters(ModelState& s) {
    s.acc_a0 = 0;
    s.acc_inter = 0;
    for (double& c : s.acc_alpha) c = 0;
    s.acc_p = 0;
    s.acc_rj = 0;
    s.acc_sigma = 0;
    for (double& c : s.acc_theta) c = 0;
}

void sweep_moves(RunContext& run) {
    std::vector<double> ln_theta;
    // Taken once, before update_theta runs, and shared by the two regression moves only.
    ln_thetas(run.state, ln_theta);
    update_sigma2(run.state, run.generator, ln_theta);
    update_coefficients(run.state, run.generator, ln_theta);
    std::visit(
        [&](auto& kept) {
            update_theta(run.state, kept, run.generator);
            update_allele_freq(run.state, kept, run.generator);
        },
        run.kept);
}

void start_chain(RunContext& run) {
    std::visit([&](auto& kept) { draw_starting_values(run.state, kept, run.generator); }, run.kept);
}

// The caller decides what becomes of the sum: the main phase stores it in log_lik, while a resumed
// run puts its saved log_lik back.
ext full_log_likelihood(RunContext& run) {
    return std::visit([&](auto& kept) { return static_cast<ext>(log_likelihood(run.state, kept)); },
                      run.kept);
}

}  // namespace tarvek
