#include "sampler/theta_update.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "sampler/kept_terms.h"

namespace tarvek {

namespace {

// ln Gamma(n + theta) for the population partial being computed: loci with
// the same sample size share one evaluation.
ext ln_gamma_total(KeptTerms& t, int32_t n, double theta) {
    if (n < 0 || size_t(n) >= t.memo_value.size()) return ln_gamma(n + static_cast<ext>(theta));
    if (t.memo_stamp[n] != t.stamp) {
        t.memo_value[n] = ln_gamma(n + static_cast<ext>(theta));
        t.memo_stamp[n] = t.stamp;
    }
    return t.memo_value[n];
}

void start_partial(KeptTerms& t) {
    if (++t.stamp == 0) {  // wrapped: forget every stamp
        std::fill(t.memo_stamp.begin(), t.memo_stamp.end(), 0);
        t.stamp = 1;
    }
}

// The population partial of j under its current kept terms.
ext kept_partial(const ModelState& s, const KeptTerms& t, int32_t j, EventPump& pump) {
    const ext* allele = &t.allele_term[allele_slot(t, 0, j)];
    ext acc = 0;
    for (int32_t i = 0; i < s.nb_locus; ++i) {
        pump.process_events();
        acc = acc + t.pop_term[pair_index(s, i, j)];
        for (int64_t k = t.allele_offset[i]; k < t.allele_offset[i + 1]; ++k) acc = acc + allele[k];
    }
    return acc;
}

// The population partial of j with theta, its terms left in the proposal scratch.
ext new_partial(const ModelState& s, KeptTerms& t, int32_t j, double theta, EventPump& pump) {
    start_partial(t);
    const ext lg_theta = ln_gamma(theta);
    ext acc = 0;
    for (int32_t i = 0; i < s.nb_locus; ++i) {
        pump.process_events();
        const ext lg_total = ln_gamma_total(t, t.total[pair_index(s, i, j)], theta);
        acc = add_pair_terms(s, t, i, j, theta, lg_theta, lg_total, acc, t.new_pop_term[i],
                             &t.new_allele_term[t.allele_offset[i]]);
    }
    return acc;
}

void keep_new_terms(const ModelState& s, KeptTerms& t, int32_t j) {
    std::copy_n(t.new_pop_term.begin(), s.nb_locus, t.pop_term.begin() + pair_index(s, 0, j));
    std::copy_n(t.new_allele_term.begin(), t.alleles_per_pop,
                t.allele_term.begin() + allele_slot(t, 0, j));
}

}  // namespace

void update_theta(ModelState& s, KeptTerms& kept, MtGenerator& g, EventPump& pump) {
    assert(fits(kept, s));
    for (int32_t j = 0; j < s.nb_pop; ++j) {
        const double theta = s.theta[j];
        const ext old_partial = kept_partial(s, kept, j, pump);
        const double step = rand_normal(g, 0.0, s.var_prop_theta);
        const double proposed = std::exp(step) * theta;
        s.theta[j] = proposed;
        const ext saved = s.log_lik;
        const ext new_partial_sum = new_partial(s, kept, j, proposed, pump);
        s.log_lik = (saved - old_partial) + new_partial_sum;

        const double ln_old = std::log(theta);
        const double ln_new = std::log(proposed);
        const double r = static_cast<double>((ln_old - ln_new) * ((ln_new + ln_old) - 2 * s.mu[j]) /
                                                 (2 * s.sigma2) +
                                             (s.log_lik - saved));
        if (std::log(uniform_open(g)) <= r) {
            s.acc_theta[j] += 1;
            keep_new_terms(s, kept, j);
        } else {
            s.log_lik = saved;
            s.theta[j] = theta;
        }
    }
}

}  // namespace tarvek
