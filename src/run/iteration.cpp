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

namespace {
bool fast(const RunContext& run) {
    return run.settings.precision == Precision::fast;
}
}  // namespace

void sweep_moves(RunContext& run) {
    update_sigma2(run.state, run.generator);
    update_coefficients(run.state, run.generator);
    if (fast(run)) {
        update_theta(run.state, run.fast_kept, run.generator, run.monitor);
        update_allele_freq(run.state, run.fast_kept, run.generator, run.monitor);
    } else {
        update_theta(run.state, run.kept, run.generator, run.monitor);
        update_allele_freq(run.state, run.kept, run.generator, run.monitor);
    }
}

void start_chain(RunContext& run) {
    run.kept.threads = run.fast_kept.threads = run.settings.threads;
    if (fast(run))
        draw_starting_values(run.state, run.fast_kept, run.generator, run.monitor);
    else
        draw_starting_values(run.state, run.kept, run.generator, run.monitor);
}

ext full_log_likelihood(RunContext& run) {
    if (fast(run)) return log_likelihood(run.state, run.fast_kept, run.monitor);
    return log_likelihood(run.state, run.kept, run.monitor);
}

}  // namespace tarvek
