/*
 * Random-walk Metropolis-Hastings moves on the regression's coefficients and on its variance
 * sigma2, with ln theta held fixed. A move writes its proposal straight into the state, adds up a
 * log ratio, and puts the old values back if a log uniform exceeds it. The coefficient steps take
 * the old means from s.mu, so s.mu must match the coefficients on entry; both outcomes leave it
 * so.
 */
#include "sampler/regression_update.h"

#include <cmath>

namespace tarvek {

namespace {

// One Metropolis-Hastings step of coefficient c under its Normal(0, 10) prior.
void step_coefficient(ModelState& s, MtGenerator& g, const std::vector<double>& ln_theta, double& c,
                      double& accepted, std::vector<double>& old_mu) {
    const double c_old = c;
    c = c_old + rand_normal(g, 0.0, s.var_prop_alpha);
    // c refers to a coefficient inside s, so the means computed here already use the proposal.
    recompute_all_mu(s, old_mu);
    // The prior's part is (c_old^2 - c^2) / (2 * 10): going from 1 to 2 gives -0.15.
    const double r = add_mean_change(s, ln_theta, old_mu, (c_old * c_old - c * c) * 0.05);
    if (std::log(uniform_open(g)) <= r) {
        accepted += 1;
    } else {
        c = c_old;
        s.mu = old_mu;
    }
}

}  // namespace

// Coefficients enter with a minus sign: a0 = 1, alpha = {2}, x = {3} give mu = -7. Every alpha
// counts, even one whose alpha_included is 0.
void recompute_mu(ModelState& s, int32_t j) {
    const std::vector<double>& x = s.pop_data[j].factor;
    double mu = -s.a0;
    if (s.inter_requested) mu = ((-s.a_inter) * x[0]) * x[1] + mu;
    for (int32_t k = 0; k < s.nb_factors; ++k) mu = (-s.alpha[k]) * x[k] + mu;
    s.mu[j] = mu;
}

void recompute_all_mu(ModelState& s, std::vector<double>& old_mu) {
    old_mu.resize(s.nb_pop);
    for (int32_t j = 0; j < s.nb_pop; ++j) {
        old_mu[j] = s.mu[j];
        recompute_mu(s, j);
    }
}

void ln_thetas(const ModelState& s, std::vector<double>& ln_theta) {
    ln_theta.resize(s.nb_pop);
    for (int32_t j = 0; j < s.nb_pop; ++j) ln_theta[j] = std::log(s.theta[j]);
}

double add_mean_change(const ModelState& s, const std::vector<double>& ln_theta,
                       const std::vector<double>& old_mu, double r) {
    for (int32_t j = 0; j < s.nb_pop; ++j) {
        const double mu_old = old_mu[j];
        const double mu_new = s.mu[j];
        // Equals ((ln theta - mu_old)^2 - (ln theta - mu_new)^2) / (2 sigma2); with ln theta 1,
        // means 0 then 1 and sigma2 1, it adds 0.5.
        r = r + (2 * ln_theta[j] - mu_old - mu_new) * (mu_new - mu_old) / (2 * s.sigma2);
    }
    return r;
}

void update_coefficients(ModelState& s, MtGenerator& g, const std::vector<double>& ln_theta) {
    std::vector<double> old_mu(s.nb_pop);
    // Excluded coefficients draw no words, so the inclusion flags shift the random stream.
    for (int32_t k = 0; k < s.nb_factors; ++k)
        if (s.alpha_included[k] != 0)
            step_coefficient(s, g, ln_theta, s.alpha[k], s.acc_alpha[k], old_mu);
    if (s.inter_included != 0) step_coefficient(s, g, ln_theta, s.a_inter, s.acc_inter, old_mu);
    step_coefficient(s, g, ln_theta, s.a0, s.acc_a0, old_mu);
}

void update_sigma2(ModelState& s, MtGenerator& g, const std::vector<double>& ln_theta) {
    const double old = s.sigma2;
    // The multiplicative step keeps sigma2 positive.
    const double proposed = std::exp(rand_normal(g, 0.0, s.var_prop_sigma)) * old;
    s.sigma2 = proposed;
    const double ln_ratio = std::log(old) - std::log(proposed);
    const double inv_change = 1 / old - 1 / proposed;
#ifndef TARVEK_BROKEN_SIGMA2_MOVE
    // An inverse-gamma(1, 1) prior gives 2 ln_ratio; the proposal's Jacobian takes one back.
    double t = ln_ratio + 1 / old - 1 / proposed;
#else
    // Only in the calibration test's copy of the library: the log-normal
    // proposal's Jacobian left out, a wrong ratio the test must catch.
    double t = (ln_ratio + ln_ratio) + 1 / old - 1 / proposed;
#endif
    // From the normal densities' 1/sqrt(sigma2), once per population.
    t = t + ln_ratio * (s.nb_pop * 0.5);
    for (int32_t j = 0; j < s.nb_pop; ++j) {
        const double d = ln_theta[j] - s.mu[j];
        t = t + d * (inv_change * 0.5) * d;
    }
    if (std::log(uniform_open(g)) <= t) {
        s.acc_sigma += 1;
    } else {
        s.sigma2 = old;
    }
}

void update_coefficients(ModelState& s, MtGenerator& g) {
    std::vector<double> ln_theta;
    ln_thetas(s, ln_theta);
    update_coefficients(s, g, ln_theta);
}

void update_sigma2(ModelState& s, MtGenerator& g) {
    std::vector<double> ln_theta;
    ln_thetas(s, ln_theta);
    update_sigma2(s, g, ln_theta);
}

}  // namespace tarvek
