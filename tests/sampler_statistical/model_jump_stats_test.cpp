/*
 * Checks over long runs that the model jump, mixed with the variance and coefficient moves, leaves
 * the prior unchanged. Each iteration redraws theta from the current regression and then runs the
 * moves, so theta plays the part of the data and no loci are needed. The checks compare how often
 * each model is visited, and how the parameters are distributed, with the known prior.
 */
#include "sampler/model_jump.h"

#include <gtest/gtest.h>

#include "sampler/regression_update.h"
#include "support/prior_checks.h"
#include "support/state_builder.h"

namespace tarvek {
namespace {

using namespace testing;

// Visited models must be uniform over the allowed ones, and a coefficient must
// follow its prior whenever its term is in the model. The birth proposals
// differ from the prior, so the dimension-matching term matters.
void expect_uniform_models(const std::vector<std::vector<double>>& factors, bool inter_requested,
                           const std::vector<int32_t>& models, uint64_t seed_value) {
    ModelState s = make_state({{}, {}, {}, {}}, factors, inter_requested);
    const int32_t F = s.nb_factors;
    for (int32_t k = 0; k < F; ++k) {
        // Each factor gets its own proposal: means 0.5, 0.1 and -0.3 with variances 2, 3 and 4 for
        // three factors. Using one factor's values for another would then disturb the result.
        s.mean_alpha[k] = 0.5 - 0.4 * k;
        s.var_alpha[k] = 2.0 + k;
    }
    s.mean_alpha_inter = -0.3;
    s.var_alpha_inter = 1.5;
    s.sigma2 = 1.0;
    s.model_index = model_number(s);
    for (int32_t j = 0; j < s.nb_pop; ++j) recompute_mu(s, j);

    const double share = 1.0 / static_cast<double>(models.size());
    std::vector<PriorCheck> checks;
    for (int32_t model : models)
        checks.push_back({"model " + std::to_string(model), share, [model](const ModelState& m) {
                              return m.model_index == model ? 1.0 : 0.0;
                          }});
    for (int32_t k = 0; k < F; ++k) {
        double included = 0;  // prior probability that factor k is in
        // Bit k of model - 1 tells whether factor k is in, except in model 5 with the interaction:
        // 5 - 1 = 4 has bits 0 and 1 clear although both factors are in. For two factors this
        // counts models 2, 4 and 5 for k = 0, or 3 * 0.2 = 0.6. Without the interaction, model 5
        // is the third factor alone.
        for (int32_t model : models)
            included += (inter_requested && model == 5) || ((model - 1) >> k & 1);
        add_uniform_checks(
            checks, "alpha" + std::to_string(k),
            [k](const ModelState& m) { return coefficient_cdf(m.alpha[k]); },
            [k](const ModelState& m) { return double(m.alpha_included[k]); }, included * share);
    }
    if (inter_requested)
        add_uniform_checks(
            checks, "a_inter", [](const ModelState& m) { return coefficient_cdf(m.a_inter); },
            [](const ModelState& m) { return double(m.inter_included); }, share);
    add_uniform_checks(checks, "a0", [](const ModelState& m) { return coefficient_cdf(m.a0); });
    add_uniform_checks(checks, "sigma2", [](const ModelState& m) { return sigma2_cdf(m.sigma2); });

    std::mt19937_64 rng(seed_value);
    MtGenerator g;
    seed(g, static_cast<uint32_t>(seed_value + 1));
    expect_prior(
        s,
        [&](ModelState& m) {
            // Theta must be redrawn before the moves in each iteration; held fixed, it would pull
            // the coefficients and sigma2 towards a posterior and away from the prior being
            // checked.
            redraw_theta(m, rng);
            update_sigma2(m, g);
            update_coefficients(m, g);
            jump_model(m, g);
        },
        checks, 600'000);
}

TEST(ModelJumpStats, TwoFactorsWithInteractionVisitTheFiveModelsEvenly) {
    expect_uniform_models({{1.0, -0.5}, {-1.2, 0.3}, {0.4, 1.4}, {-0.2, -1.2}}, true,
                          {1, 2, 3, 4, 5}, 201);
}

// Three factors without an interaction give 2^3 = 8 models, each visited 1/8 of the time, and each
// factor is in four of them.
TEST(ModelJumpStats, ThreeFactorsVisitTheEightModelsEvenly) {
    expect_uniform_models({{1.0, -0.5, 0.3}, {-1.2, 0.3, -1.1}, {0.4, 1.4, 0.2}, {-0.2, -1.2, 0.6}},
                          false, {1, 2, 3, 4, 5, 6, 7, 8}, 301);
}

}  // namespace
}  // namespace tarvek
