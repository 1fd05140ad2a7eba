/*
 * Proposes adding or removing one regression coefficient and accepts or rejects the change. The
 * state is altered in place first, then the change in log density is computed, and a rejection
 * puts the old values back.
 */
#include "sampler/model_jump.h"

#include <cmath>
#include <vector>

#include "sampler/regression_update.h"

namespace tarvek {

namespace {

// Log density of the coefficient prior Normal(0, 10); 62.83185307179586 is 20 pi.
double ln_prior(double a) {
    // The factor 0.05 is 1 / (2 * 10), for variance 10.
    return -0.5 * std::log(62.83185307179586) - a * a * 0.05;
}

// Log density of the birth proposal Normal(m, v).
double ln_proposal(double a, double m, double v) {
    return -0.5 * std::log(6.283185307179586 * v) - (a - m) * (a - m) / (2 * v);
}

}  // namespace

// With factors 0 and 2 included the number is 1 + 1 + 4 = 6.
int32_t model_number(const ModelState& s) {
    int32_t r = 1;
    for (int32_t k = 0; k < s.nb_factors; ++k) r = r + (int32_t{1} << k) * s.alpha_included[k];
    if (s.inter_included == 1) r = (s.alpha_included[0] == 1 && s.alpha_included[1] == 1) ? 5 : 0;
    return r;
}

void jump_model(ModelState& s, MtGenerator& g) {
    const int32_t old_index = s.model_index;
    const uint32_t d =
        rand_int(g, static_cast<uint32_t>(s.inter_requested ? s.nb_factors : s.nb_factors - 1));
    const bool inter = d == static_cast<uint32_t>(s.nb_factors);
    int32_t& flag = inter ? s.inter_included : s.alpha_included[d];
    flag = 1 - flag;
    s.model_index = model_number(s);
    // Number 0 means an interaction without both its main effects. An unchanged number arises when
    // a factor from the third on is flipped while the interaction is in.
    if (s.model_index == old_index || s.model_index == 0) {  // abandoned
        flag = 1 - flag;
        s.model_index = old_index;
        return;
    }

    double& c = inter ? s.a_inter : s.alpha[d];
    const double m = inter ? s.mean_alpha_inter : s.mean_alpha[d];
    const double v = inter ? s.var_alpha_inter : s.var_alpha[d];
    const double c_old = c;
    const bool birth = flag == 1;
    c = birth ? rand_normal(g, m, std::sqrt(v)) : 0.0;

    std::vector<double> old_mu, ln_theta;
    ln_thetas(s, ln_theta);
    // Must follow the change of c; old_mu is what a rejection restores.
    recompute_all_mu(s, old_mu);
    double t = add_mean_change(s, ln_theta, old_mu, 0.0);
    // Dimension matching: the prior of the coefficient against its proposal.
    if (birth)
        t = (ln_prior(c) - ln_proposal(c, m, v)) + t;
    else
        t = (ln_proposal(c_old, m, v) - ln_prior(c_old)) + t;

    if (std::log(uniform_open(g)) <= t) {
        s.acc_rj += 1;
    } else {
        flag = 1 - flag;
        s.model_index = old_index;
        c = c_old;
        s.mu = old_mu;
    }
}

}  // namespace tarvek
