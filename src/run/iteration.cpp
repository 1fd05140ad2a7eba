#include "run/iteration.h"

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
    update_sigma2(run.state, run.generator);
    update_coefficients(run.state, run.generator);
    update_theta(run.state, run.kept, run.generator, run.monitor);
    update_allele_freq(run.state, run.kept, run.generator, run.monitor);
}

}  // namespace tarvek
