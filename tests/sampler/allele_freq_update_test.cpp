#include "sampler/allele_freq_update.h"

#include <gtest/gtest.h>

#include "sampler/likelihood.h"
#include "support/state_builder.h"

namespace tarvek {
namespace {

// Words: b = 0 (low bit 0), q = 1 (low bit 1), then U, then V = 2^-33. The
// allele sent towards 0 is absent from the counts, so the step is accepted.
TEST(AlleleFreqUpdate, WindowIsCutAtZeroAndAtTheSumOfThePair) {
    struct Case {
        double pb, pq;
        uint32_t u_word;
        bool b_goes_to_zero;  // else p_q goes to zero
        testing::Counts counts;
    };
    const Case cases[] = {
        {0.05, 0.95, 0u, true, {{{0, 3}}, {{0, 4}}}},            // lower bound 0, not p_b - 0.2
        {0.95, 0.05, 0xffffffffu, false, {{{3, 0}}, {{4, 0}}}},  // upper bound p_b + p_q
    };
    for (const Case& c : cases) {
        ModelState s = testing::make_state(c.counts, {});
        s.allele_freq[0].allele = {c.pb, c.pq};
        KeptTerms kept;
        s.log_lik = log_likelihood(s, kept);
        MtGenerator g;
        seed(g, 9);
        testing::force_outputs(g, {0u, 1u, c.u_word, 0u});
        update_allele_freq(s, kept, g);
        const std::vector<double>& p = s.allele_freq[0].allele;
        EXPECT_EQ(s.acc_p, 1);
        EXPECT_GT(p[0], 0);
        EXPECT_GT(p[1], 0);
        EXPECT_LT(c.b_goes_to_zero ? p[0] : p[1], 1e-9);
        EXPECT_NEAR(p[0] + p[1], 1, 1e-15);
    }
}

TEST(AlleleFreqUpdate, SingleAlleleLocusIsSkippedWithoutWords) {
    ModelState s = testing::make_state({{{7}, {2, 5}}, {{3}, {1, 1}}}, {});
    KeptTerms kept;
    s.log_lik = log_likelihood(s, kept);
    MtGenerator g;
    seed(g, 10);
    MtGenerator only_second = g;
    update_allele_freq(s, kept, g);
    EXPECT_EQ(s.allele_freq[0].allele, std::vector<double>{1.0});

    // The same words as a state holding only the two-allele locus.
    ModelState second = testing::make_state({{{2, 5}}, {{1, 1}}}, {});
    second.log_lik = log_likelihood(second, kept);
    update_allele_freq(second, kept, only_second);
    EXPECT_EQ(testing::words_used(only_second, g), 0);
    EXPECT_EQ(second.allele_freq[0].allele, s.allele_freq[1].allele);
}

}  // namespace
}  // namespace tarvek
