/*
 * Checks by simulation that the updates of sigma2 and of the regression coefficients leave their
 * priors unchanged. Each step draws theta afresh from the current state and then runs both
 * updates, so the draws pushed through their own prior CDFs should be uniform.
 */
#include "sampler/regression_update.h"

#include <gtest/gtest.h>

#include "support/prior_checks.h"
#include "support/state_builder.h"

namespace tarvek {
namespace {

using namespace testing;

// Four populations, two factors and their interaction, every term included.
ModelState regression_state() {
    ModelState s =
        make_state({{}, {}, {}, {}}, {{1.0, -0.5}, {-1.2, 0.3}, {0.4, 1.4}, {-0.2, -1.2}}, true);
    s.sigma2 = 1.0;
    for (int32_t j = 0; j < s.nb_pop; ++j) recompute_mu(s, j);
    return s;
}

TEST(RegressionUpdateStats, CoefficientsAndSigma2KeepTheirPriors) {
    ModelState s = regression_state();
    std::mt19937_64 rng(101);
    MtGenerator g;
    seed(g, 102);
    std::vector<PriorCheck> checks;
    add_uniform_checks(checks, "a0", [](const ModelState& m) { return coefficient_cdf(m.a0); });
    add_uniform_checks(checks, "a_inter",
                       [](const ModelState& m) { return coefficient_cdf(m.a_inter); });
    for (int k = 0; k < 2; ++k)
        add_uniform_checks(checks, "alpha" + std::to_string(k),
                           [k](const ModelState& m) { return coefficient_cdf(m.alpha[k]); });
    add_uniform_checks(checks, "sigma2", [](const ModelState& m) { return sigma2_cdf(m.sigma2); });
    expect_prior(
        s,
        [&](ModelState& m) {
            // The redraw has to come first: the updates keep the prior only if the theta they
            // condition on was drawn from the model at the current coefficients and sigma2.
            redraw_theta(m, rng);
            update_sigma2(m, g);
            update_coefficients(m, g);
        },
        checks, 400'000);
}

}  // namespace
}  // namespace tarvek
