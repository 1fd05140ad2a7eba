/*
 * Gives a chain its starting state by drawing the parameters from the generator, then computing
 * the log-likelihood from them. The draws share one generator, so their order decides which values
 * a seed gives. Setting the proposals is a separate step that draws nothing.
 */
#include "run/starting_values.h"

#include <cmath>
#include <vector>

#include "run/iteration.h"
#include "sampler/likelihood.h"
#include "sampler/model_jump.h"
#include "sampler/regression_update.h"

namespace tarvek {

namespace {

// Each locus's frequencies from a Dirichlet with parameter 1 plus the pooled
// counts of every population.
void draw_allele_freq(ModelState& s, MtGenerator& g) {
    std::vector<double> shape;
    for (int32_t i = 0; i < s.nb_locus; ++i) {
        FreqLocus& freq = s.allele_freq[i];
        shape.assign(freq.nb_alleles, 1.0);
        for (int32_t j = 0; j < s.nb_pop; ++j) {
            const int32_t* count = counts_at(s, j, i);
            // Counts add up over populations: 3 and 2 copies give 1 + 3 + 2 = 6, while an allele
            // never counted keeps 1, so no parameter is zero.
            for (int32_t k = 0; k < freq.nb_alleles; ++k) shape[k] += count[k];
        }
        rand_dirichlet(g, shape.data(), freq.nb_alleles, freq.allele.data());
    }
}

}  // namespace

template <typename Real>
void draw_starting_values(ModelState& s, KeptTermsOf<Real>& kept, MtGenerator& g) {
    reset_counters(s);
    s.sigma2 = 0.2;
    s.inter_included = s.inter_requested ? 1 : 0;
    for (int32_t k = 0; k < s.nb_factors; ++k) s.alpha_included[k] = 1;
    s.model_index = model_number(s);
    // Without the interaction no number is drawn, which shifts every later draw.
    s.a_inter = s.inter_requested ? rand_normal(g, 0.0, 1.0) : 0.0;
    s.a0 = rand_normal(g, 0.0, 1.0);
    for (int32_t k = 0; k < s.nb_factors; ++k) s.alpha[k] = rand_normal(g, 0.0, 1.0);
    draw_allele_freq(s, g);
    for (int32_t j = 0; j < s.nb_pop; ++j) {
        // The draw of theta below is centred on mu, so mu must first follow the new coefficients.
        recompute_mu(s, j);
        s.theta[j] = std::exp(rand_normal(g, s.mu[j], s.sigma2));
    }
    s.log_lik = log_likelihood(s, kept);
}

template void draw_starting_values(ModelState&, KeptTermsOf<ext>&, MtGenerator&);
template void draw_starting_values(ModelState&, KeptTermsOf<double>&, MtGenerator&);

void start_proposals(ModelState& s, const RunSettings& r) {
    s.var_prop_alpha = r.var_prop_alpha;
    s.var_prop_theta = r.var_prop_theta;
    s.var_prop_sigma = r.var_prop_sigma;
    s.var_prop_p = r.var_prop_p;
    s.mean_alpha_inter = r.mean_alpha;
    s.var_alpha_inter = r.var_alpha;
    // Every factor starts from the same mean and variance.
    for (int32_t k = 0; k < s.nb_factors; ++k) {
        s.mean_alpha[k] = r.mean_alpha;
        s.var_alpha[k] = r.var_alpha;
    }
}

}  // namespace tarvek
