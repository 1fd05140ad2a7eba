/*
 * Checks that the theta update leaves ln theta at its normal prior when the allele counts are
 * redrawn from the current theta before each update.
 */
#include "sampler/theta_update.h"

#include <gtest/gtest.h>

#include "support/prior_checks.h"
#include "support/state_builder.h"

namespace tarvek {
namespace {

using namespace testing;

TEST(ThetaUpdateStats, LnThetaKeepsItsNormalPrior) {
    // Three populations at three loci, eight gene copies each; fixed
    // frequencies, regression means and sigma2.
    ModelState s = make_state({{{8, 0}, {4, 4, 0}, {2, 2, 2, 2}},
                               {{0, 8}, {0, 4, 4}, {2, 2, 2, 2}},
                               {{4, 4}, {8, 0, 0}, {8, 0, 0, 0}}},
                              {});
    // Each vector sums to 1 and has one entry for each allele of its locus: 2, 3 and 4.
    s.allele_freq[0].allele = {0.3, 0.7};
    s.allele_freq[1].allele = {0.5, 0.2, 0.3};
    s.allele_freq[2].allele = {0.1, 0.4, 0.25, 0.25};
    s.mu = {-1.0, 0.5, 2.0};
    s.sigma2 = 0.8;
    s.theta = {0.4, 1.6, 7.0};
    std::vector<PriorCheck> checks;
    add_theta_checks(checks, 3);
    std::mt19937_64 rng(401);
    MtGenerator g;
    seed(g, 402);
    // Lives outside the step because redraw_counts hands it to update_theta, and one step to the
    // next.
    KeptTerms kept;
    expect_prior(
        s,
        [&](ModelState& m) {
            redraw_counts(m, kept, rng);
            update_theta(m, kept, g);
        },
        checks, 200'000);
}

}  // namespace
}  // namespace tarvek
