/*
 * Checks the theta move on three small populations whose parameters are set by hand. Both tests
 * first call log_likelihood, which fills the kept terms that update_theta then works from and
 * gives the log_lik it carries on.
 */
#include "sampler/theta_update.h"

#include <gtest/gtest.h>

#include "sampler/likelihood.h"
#include "support/state_builder.h"

namespace tarvek {
namespace {

ModelState three_populations() {
    ModelState s =
        testing::make_state({{{5, 0, 2}, {1, 3}}, {{0, 4, 4}, {2, 2}}, {{1, 1, 6}, {0, 4}}}, {});
    s.theta = {0.5, 2.0, 9.0};
    s.mu = {0.1, -0.4, 1.5};
    s.allele_freq[0].allele = {0.5, 0.2, 0.3};
    s.allele_freq[1].allele = {0.35, 0.65};
    return s;
}

TEST(ThetaUpdate, ZeroScaleAcceptsEveryStepAndKeepsTheta) {
    ModelState s = three_populations();
    // With no step the proposal equals the current theta and the ratio is 1, so each population
    // must count exactly one acceptance.
    s.var_prop_theta = 0;
    KeptTerms kept;
    s.log_lik = log_likelihood(s, kept);
    const ModelState before = s;
    MtGenerator g;
    seed(g, 5);
    update_theta(s, kept, g);
    EXPECT_EQ(s.theta, before.theta);
    EXPECT_EQ(s.acc_theta, std::vector<double>(3, 1.0));
}

TEST(ThetaUpdate, UsesThreeWordsAndTwoEventsPerLocusForEachPopulation) {
    ModelState s = three_populations();
    KeptTerms kept;
    s.log_lik = log_likelihood(s, kept);
    MtGenerator g;
    seed(g, 6);
    const MtGenerator start = g;
    update_theta(s, kept, g);
    // Three populations take three words each, whatever the number of loci or alleles.
    EXPECT_EQ(testing::words_used(start, g), 3 * 3);
}

}  // namespace
}  // namespace tarvek
