// The whole iteration, model jump included, keeps the joint prior.
#include <gtest/gtest.h>

#include "sampler/allele_freq_update.h"
#include "sampler/model_jump.h"
#include "sampler/regression_update.h"
#include "sampler/theta_update.h"
#include "support/prior_checks.h"
#include "support/state_builder.h"

namespace tarvek {
namespace {

using namespace testing;

// Runs the whole iteration in the arithmetic of Real and checks the prior.
template <typename Real>
void check_whole_iteration(uint64_t rng_seed, uint32_t generator_seed) {
    ModelState s = make_state(
        {{{3, 3}, {2, 2, 2}}, {{6, 0}, {0, 6, 0}}, {{1, 5}, {1, 1, 4}}, {{2, 4}, {3, 3, 0}}},
        {{1.0, -0.5}, {-1.2, 0.3}, {0.4, 1.4}, {-0.2, -1.2}}, true);
    // These means and variances are not those of the prior: the checks below use one
    // coefficient_cdf for each coefficient, whatever its entry here. They shape the birth
    // proposals, so a wrong proposal density in the jump's ratio would show up as a shift.
    s.mean_alpha = {0.5, -0.2, -0.3};
    s.var_alpha = {2.0, 1.0, 1.5};
    s.mean_alpha_inter = -0.3;
    s.var_alpha_inter = 1.5;
    s.sigma2 = 1.0;
    // The number and mu are derived from the flags and coefficients, and must agree with them
    // before the first move reads them.
    s.model_index = model_number(s);
    for (int32_t j = 0; j < s.nb_pop; ++j) recompute_mu(s, j);

    std::vector<PriorCheck> checks;
    // Two factors and a requested interaction allow five models, equally likely under the prior,
    // hence 0.2 each.
    for (int32_t model = 1; model <= 5; ++model)
        checks.push_back({"model " + std::to_string(model), 0.2, [model](const ModelState& m) {
                              return m.model_index == model ? 1.0 : 0.0;
                          }});
    // Factor 1 is in models 2, 4 and 5 and factor 2 in models 3, 4 and 5, so each is present with
    // probability 3/5. The coefficient is tested for uniformity only while its flag is 1, as it is
    // 0 otherwise.
    for (int32_t k = 0; k < 2; ++k)
        add_uniform_checks(
            checks, "alpha" + std::to_string(k),
            [k](const ModelState& m) { return coefficient_cdf(m.alpha[k]); },
            [k](const ModelState& m) { return double(m.alpha_included[k]); }, 0.6);
    // The interaction is in model 5 alone, hence 0.2.
    add_uniform_checks(
        checks, "a_inter", [](const ModelState& m) { return coefficient_cdf(m.a_inter); },
        [](const ModelState& m) { return double(m.inter_included); }, 0.2);
    add_uniform_checks(checks, "a0", [](const ModelState& m) { return coefficient_cdf(m.a0); });
    add_uniform_checks(checks, "sigma2", [](const ModelState& m) { return sigma2_cdf(m.sigma2); });
    add_theta_checks(checks, s.nb_pop);
    add_freq_checks(checks, s, 2);

    std::mt19937_64 rng(rng_seed);
    MtGenerator g;
    seed(g, generator_seed);
    KeptTermsOf<Real> kept;
    expect_prior(
        s,
        [&](ModelState& m) {
            // New counts are drawn at the current parameters in each iteration. With fixed counts
            // the chain would settle on a posterior; with redrawn ones the parameters must keep
            // their prior, whose values are known.
            redraw_counts(m, kept, rng);
            update_sigma2(m, g);
            update_coefficients(m, g);
            update_theta(m, kept, g);
            update_allele_freq(m, kept, g);
            jump_model(m, g);
        },
        checks, 300'000);
}

TEST(ChainStats, WholeIterationWithModelJumpKeepsTheJointPrior) {
    check_whole_iteration<ext>(601, 602);
}

// The fast arithmetic samples the same model.
TEST(ChainStats, WholeIterationInDoublePrecisionKeepsTheJointPrior) {
    check_whole_iteration<double>(603, 604);
}

}  // namespace
}  // namespace tarvek
