/*
 * Checks draw_starting_values by replay: the test copies the generator before the call, and
 * expect_replayed then draws the same quantities by hand from that copy. Comparisons are exact, so
 * a draw that is added, dropped or moved shifts the stream and fails at the next value. Counters
 * and inclusion flags are set to wrong values beforehand, so a reset that is left out shows too.
 */
#include "run/starting_values.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sampler/likelihood.h"
#include "sampler/regression_update.h"
#include "support/state_builder.h"

namespace tarvek {
namespace {

// The starting values drawn again by hand, in the order the stream is used.
void expect_replayed(const ModelState& s, MtGenerator g) {
    // The conditional draws from g only when the term was requested; otherwise no words are used
    // and a0 takes the first normal.
    EXPECT_EQ(s.a_inter, s.inter_requested ? rand_normal(g, 0.0, 1.0) : 0.0);
    EXPECT_EQ(s.a0, rand_normal(g, 0.0, 1.0));
    for (int32_t k = 0; k < s.nb_factors; ++k) EXPECT_EQ(s.alpha[k], rand_normal(g, 0.0, 1.0));
    for (int32_t i = 0; i < s.nb_locus; ++i) {
        // Shape is 1 plus the counts pooled over populations: in the cases below, locus 0 has {4,
        // 0, 1} and {0, 0, 5}, giving {5, 1, 7}.
        std::vector<double> shape(s.allele_freq[i].nb_alleles, 1.0), p(shape.size());
        for (int32_t j = 0; j < s.nb_pop; ++j)
            for (size_t k = 0; k < shape.size(); ++k) shape[k] += counts_at(s, j, i)[k];
        rand_dirichlet(g, shape.data(), static_cast<int32_t>(shape.size()), p.data());
        EXPECT_EQ(s.allele_freq[i].allele, p) << "locus " << i;
    }
    ModelState copy = s;
    for (int32_t j = 0; j < s.nb_pop; ++j) {
        recompute_mu(copy, j);
        EXPECT_EQ(s.mu[j], copy.mu[j]);
        EXPECT_EQ(s.theta[j], std::exp(rand_normal(g, s.mu[j], 0.2)));
    }
}

TEST(StartingValues, DrawsEveryParameterInStreamOrderFromTheSaturatedModel) {
    struct Case {
        std::vector<std::vector<double>> factors;
        bool inter_requested;
        int32_t model;
    };
    // Without the extra term the saturated index is 2 to the number of factors (1, 4, 8);
    // requesting it with two factors gives 5.
    const Case cases[] = {
        {{}, false, 1},
        {{{0.3, 0.1}, {-0.5, 1.0}}, false, 4},
        {{{0.3, 0.1}, {-0.5, 1.0}}, true, 5},
        {{{0.3, 0.1, 2.0}, {-0.5, 1.0, -2.0}}, false, 8},
    };
    for (const Case& c : cases) {
        ModelState s = testing::make_state({{{4, 0, 1}, {2, 2}}, {{0, 0, 5}, {3, 1}}}, c.factors,
                                           c.inter_requested);
        s.acc_a0 = s.acc_inter = s.acc_p = s.acc_rj = s.acc_sigma = 7;
        s.acc_theta.assign(2, 7);
        s.acc_alpha.assign(s.nb_factors, 7);
        s.inter_included = 0;
        s.alpha_included.assign(s.nb_factors + 1, 0);
        MtGenerator g;
        seed(g, 50);
        const MtGenerator start = g;
        KeptTerms kept;
        draw_starting_values(s, kept, g);

        EXPECT_EQ(s.model_index, c.model);
        EXPECT_EQ(s.inter_included, c.inter_requested ? 1 : 0);
        EXPECT_EQ(s.sigma2, 0.2);
        for (double a : {s.acc_a0, s.acc_inter, s.acc_p, s.acc_rj, s.acc_sigma}) EXPECT_EQ(a, 0);
        EXPECT_EQ(s.acc_theta, std::vector<double>(2, 0.0));
        EXPECT_EQ(s.acc_alpha, std::vector<double>(s.nb_factors, 0.0));
        expect_replayed(s, start);
        ModelState again = s;
        EXPECT_TRUE(testing::same_ext(s.log_lik, log_likelihood(again, kept)));
    }
}

}  // namespace
}  // namespace tarvek
