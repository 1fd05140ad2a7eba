/*
 * Checks the linear predictor mu and the random-walk moves of the regression's coefficients and
 * variance. The tests count the generator's words to show which coefficients were proposed, and
 * recompute mu from the final coefficients to show that the moves kept it in step. A zero proposal
 * scale gives the variance move a known outcome.
 */
#include "sampler/regression_update.h"

#include <gtest/gtest.h>

#include "support/state_builder.h"

namespace tarvek {
namespace {

// mu is minus the whole sum: -(0.5 + 1.0 * 0.3 - 2.0 * 0.1) = -0.6. The interaction then takes off
// a further 4.0 * 0.03 = 0.12.
TEST(RecomputeMu, SumsEveryTermWithTheSignOfTheLogOdds) {
    ModelState s = testing::make_state({{}}, {{0.3, 0.1}});
    s.a0 = 0.5;
    s.alpha = {1.0, -2.0, 0.0};
    recompute_mu(s, 0);
    EXPECT_NEAR(s.mu[0], -0.6, 1e-15);

    // The interaction enters through a_inter * x1 * x2 when requested.
    s.inter_requested = true;
    s.a_inter = 4.0;
    recompute_mu(s, 0);
    EXPECT_NEAR(s.mu[0], -0.6 - 4.0 * 0.3 * 0.1, 1e-15);
}

TEST(UpdateCoefficients, MovesOnlyTheIncludedCoefficients) {
    struct Case {
        std::vector<std::vector<double>> factors;
        bool inter_requested;
        std::vector<int32_t> included;  // per factor
        int32_t inter_included;
        int64_t moved;
    };
    // The count moved is 1 for a0, plus one for each included factor, plus one for an included
    // interaction. A requested interaction that is out of the model is not proposed.
    const Case cases[] = {
        {{}, false, {}, 0, 1},                             // no factors: a0 alone
        {{{0.2, 1.0}, {-0.2, -1.0}}, true, {1, 1}, 0, 3},  // interaction requested, out
        {{{0.2, 1.0}, {-0.2, -1.0}}, true, {0, 1}, 0, 2},  // factor 1 out
        {{{0.2, 1.0}, {-0.2, -1.0}}, true, {1, 1}, 1, 4},  // everything in
    };
    for (const Case& c : cases) {
        const bool has_factors = !c.factors.empty();
        ModelState s =
            testing::make_state(has_factors ? testing::Counts{{}, {}} : testing::Counts{{}, {}},
                                c.factors, c.inter_requested);
        for (size_t k = 0; k < c.included.size(); ++k) s.alpha_included[k] = c.included[k];
        s.inter_included = c.inter_included;
        s.theta = {0.5, 3.0};
        MtGenerator g;
        seed(g, 21);
        for (int t = 0; t < 50; ++t) {
            const MtGenerator start = g;
            update_coefficients(s, g);
            // Each move costs three words, two for the normal proposal and one for the acceptance,
            // so a skipped coefficient must draw nothing at all.
            ASSERT_EQ(testing::words_used(start, g), 3 * c.moved);
        }
        // A coefficient is exactly 0 while its term is out, and must be nonzero after the 50
        // rounds when it is in.
        for (size_t k = 0; k < c.included.size(); ++k) EXPECT_EQ(s.alpha[k] == 0, !c.included[k]);
        if (!c.inter_included) {
            EXPECT_EQ(s.a_inter, 0);
        }
        EXPECT_GT(s.acc_a0, 0);
        for (int32_t j = 0; j < 2; ++j) {
            const double mu = s.mu[j];
            recompute_mu(s, j);
            EXPECT_EQ(s.mu[j], mu);  // mu follows the accepted coefficients
            if (!has_factors) {
                EXPECT_EQ(s.mu[j], -s.a0);
            }
        }
    }
}

TEST(UpdateSigma2, ZeroScaleProposesTheSameValueAndAccepts) {
    ModelState s = testing::make_state({{}, {}, {}}, {});
    s.theta = {0.2, 1.0, 40.0};
    s.mu = {0.0, -1.0, 2.0};
    s.sigma2 = 0.7;
    s.var_prop_sigma = 0;
    MtGenerator g;
    seed(g, 22);
    const MtGenerator start = g;
    update_sigma2(s, g);
    EXPECT_EQ(s.sigma2, 0.7);
    EXPECT_EQ(s.acc_sigma, 1);
    // The proposal equals the current value, yet its two normal words and the acceptance word are
    // still drawn.
    EXPECT_EQ(testing::words_used(start, g), 3);
}

}  // namespace
}  // namespace tarvek
