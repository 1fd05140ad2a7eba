#include "sampler/allele_freq_update.h"

#include <gtest/gtest.h>

#include "support/prior_checks.h"
#include "support/state_builder.h"

namespace tarvek {
namespace {

using namespace testing;

TEST(AlleleFreqUpdateStats, FrequenciesKeepTheirDirichletPrior) {
    // Loci of 2, 3 and 5 alleles, and one of a single allele that stays put.
    // A wide window often meets the bounds, so its Hastings term matters.
    ModelState s = make_state({{{3, 3}, {2, 2, 2}, {2, 1, 1, 1, 1}, {6}},
                               {{6, 0}, {0, 6, 0}, {0, 0, 6, 0, 0}, {6}},
                               {{1, 5}, {1, 1, 4}, {1, 1, 1, 1, 2}, {6}}},
                              {});
    s.theta = {0.7, 3.0, 12.0};
    s.var_prop_p = 0.35;
    std::vector<PriorCheck> checks;
    add_freq_checks(checks, s, 3);
    std::mt19937_64 rng(501);
    MtGenerator g;
    seed(g, 502);
    KeptTerms kept;
    expect_prior(
        s,
        [&](ModelState& m) {
            redraw_counts(m, kept, rng);
            update_allele_freq(m, kept, g);
        },
        checks, 300'000);
    EXPECT_EQ(s.allele_freq[3].allele, std::vector<double>{1.0});
}

}  // namespace
}  // namespace tarvek
