// The kernels keep the likelihood terms of the current state and skip work
// that cannot change a bit. Here they run side by side with a plain, literal
// evaluation of every formula, from the same seed, and must agree bit for bit.
#include "sampler/kept_terms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "run/starting_values.h"
#include "sampler/allele_freq_update.h"
#include "sampler/likelihood.h"
#include "sampler/model_jump.h"
#include "sampler/regression_update.h"
#include "sampler/theta_update.h"
#include "support/state_builder.h"

namespace tarvek {
namespace {

using testing::make_state;
using testing::same_chain;

// ---- The literal evaluation, from the terms pop_term and allele_term ----

ext literal_log_likelihood(const ModelState& s) {
    // Terms are added singly in this order because rounding depends on it: another grouping could
    // change the last bits and fail the exact comparison.
    ext acc = 0;
    for (int32_t i = 0; i < s.nb_locus; ++i)
        for (int32_t j = 0; j < s.nb_pop; ++j) {
            acc = acc + pop_term(s, i, j);
            for (int32_t k = 0; k < s.allele_freq[i].nb_alleles; ++k)
                acc = acc + allele_term(s, i, j, k);
        }
    return acc;
}

// The part of the log-likelihood that theta[j] can change: population j's terms at every locus. It
// lets the theta move replace one population's share instead of summing everything again.
ext literal_population_partial(const ModelState& s, int32_t j) {
    ext acc = 0;
    for (int32_t i = 0; i < s.nb_locus; ++i) {
        acc = acc + pop_term(s, i, j);
        for (int32_t k = 0; k < s.allele_freq[i].nb_alleles; ++k)
            acc = acc + allele_term(s, i, j, k);
    }
    return acc;
}

// One Metropolis step per population, a normal step on ln theta, which keeps theta positive. The
// old partial has to be summed before s.theta[j] is overwritten, since the terms read theta from
// the state.
void literal_update_theta(ModelState& s, MtGenerator& g) {
    for (int32_t j = 0; j < s.nb_pop; ++j) {
        const double theta = s.theta[j];
        const ext old_partial = literal_population_partial(s, j);
        const double step = rand_normal(g, 0.0, s.var_prop_theta);
        s.theta[j] = std::exp(step) * theta;
        const ext saved = s.log_lik;
        s.log_lik = (saved - old_partial) + literal_population_partial(s, j);
        // The first part is the normal prior on ln theta, written as a product: with x the old and
        // y the new ln theta, (x - y)(x + y - 2 mu) equals (x - mu)^2 - (y - mu)^2. For mu = 0,
        // sigma2 = 0.5, x = 1 and y = 0 it gives 1, in favour of the step.
        const double r = static_cast<double>(
            (std::log(theta) - std::log(s.theta[j])) *
                ((std::log(s.theta[j]) + std::log(theta)) - 2 * s.mu[j]) / (2 * s.sigma2) +
            (s.log_lik - saved));
        // The uniform is drawn whatever r is, so a step certain to be accepted still uses the
        // stream.
        if (std::log(uniform_open(g)) <= r) {
            s.acc_theta[j] += 1;
        } else {
            // The saved values are put back, not recomputed: subtracting and adding the partials
            // again could leave different last bits.
            s.log_lik = saved;
            s.theta[j] = theta;
        }
    }
}

// Moving frequency between b and q changes only these two allele terms in each population;
// pop_term depends on theta and the sample size, so it is left out.
ext literal_pair_partial(const ModelState& s, int32_t i, int32_t b, int32_t q) {
    ext acc = 0;
    for (int32_t j = 0; j < s.nb_pop; ++j) {
        acc = acc + allele_term(s, i, j, b);
        acc = acc + allele_term(s, i, j, q);
    }
    return acc;
}

void literal_update_allele_freq(ModelState& s, MtGenerator& g) {
    const double d = s.var_prop_p;
    for (int32_t i = 0; i < s.nb_locus; ++i) {
        std::vector<double>& p = s.allele_freq[i].allele;
        const uint32_t K = s.allele_freq[i].nb_alleles;
        if (K < 2) continue;
        const uint32_t b = rand_int(g, K - 1);
        // rand_int includes its upper bound, so indices run from 0 to K - 1. Each repeated q costs
        // further words, and the optimised move must use the same number.
        uint32_t q = rand_int(g, K - 1);
        while (q == b) q = rand_int(g, K - 1);
        const double pb = p[b], pq = p[q];
        const ext old_partial = literal_pair_partial(s, i, b, q);
        // The window for p[b] is pb plus or minus d, cut so that neither frequency goes below 0.
        // With pb = 0.05, pq = 0.95 and d = 0.2 it runs from 0 to 0.25, so rf = 0.25.
        const double upper = pb + d < pb + pq ? pb + d : pb + pq;
        const double lower = pb - d > 0 ? pb - d : 0;
        const double rf = upper - lower;
        p[b] = uniform_open(g) * rf + lower;
        p[q] = (pb - p[b]) + pq;
        // Width of the window for the way back, needed because cutting makes the proposal
        // asymmetric. Continuing the example, a move to p[b] = 0.1 gives 0.3 - 0 = 0.3, and r
        // corrects by ln 0.25 - ln 0.3.
        const double rr =
            (p[b] + d < p[b] + p[q] ? p[b] + d : p[b] + p[q]) - (p[b] - d > 0 ? p[b] - d : 0);
        const ext saved = s.log_lik;
        s.log_lik = (saved - old_partial) + literal_pair_partial(s, i, b, q);
        const double r = static_cast<double>(
            (std::log(rf) + (s.log_lik - saved) - std::log(rr)) +
            1 * (std::log(p[b]) + std::log(p[q]) - std::log(pb) - std::log(pq)));
        if (std::log(uniform_open(g)) <= r) {
            s.acc_p += 1;
        } else {
            s.log_lik = saved;
            p[b] = pb;
            p[q] = pq;
        }
    }
}

// ---- Fixture: zeros, a single-allele locus, an empty sample, counts above 100 and 65,536 ----

ModelState data_with_zeros() {
    // A fixed seed with raw words and % gives the same counts under any standard library, which
    // the distribution classes do not promise.
    std::mt19937 rng(8);
    // 69 alleles a population: loci straddle the 64-allele tiles of the kept terms.
    const std::vector<int32_t> alleles = {2, 5, 1, 3, 6, 2, 4, 2, 5, 1, 3,
                                          6, 2, 4, 2, 5, 1, 3, 6, 2, 4};
    testing::Counts counts(5);
    for (auto& pop : counts)
        for (int32_t K : alleles) {
            std::vector<int32_t> x(K);
            for (int32_t& c : x) c = rng() % 3 == 0 ? 0 : static_cast<int32_t>(rng() % 6);
            pop.push_back(x);
        }
    // Each replacement must have as many entries as its locus has alleles: 3 at locus 3, 2 at loci
    // 0 and 5, 6 at locus 4.
    counts[1][3] = {0, 0, 0};   // nothing counted at this locus
    counts[2][0] = {150, 30};   // ln n! above the cache
    counts[3][5] = {70000, 5};  // and above the kept terms' table of ln n!
    counts[4][4] = {0, 0, 0, 0, 0, 7};
    std::vector<std::vector<double>> factors = {
        {0.5, -1.2}, {-0.3, 0.8}, {1.1, 0.1}, {-1.0, -0.4}, {-0.3, 0.7}};
    ModelState s = make_state(counts, factors, true);
    s.mean_alpha = {0.2, -0.1, 0.0};
    s.var_alpha = {0.5, 0.3, 0.0};
    s.mean_alpha_inter = 0.1;
    s.var_alpha_inter = 0.4;
    return s;
}

// Only the theta and allele frequency moves take the kept terms. The other three are the same
// functions in literal_iteration, so they cannot cause a difference by themselves.
void optimised_iteration(ModelState& s, KeptTerms& kept, MtGenerator& g) {
    update_sigma2(s, g);
    update_coefficients(s, g);
    update_theta(s, kept, g);
    update_allele_freq(s, kept, g);
    jump_model(s, g);
}

// The order must match optimised_iteration, or the two chains would spend the same words on
// different moves.
void literal_iteration(ModelState& s, MtGenerator& g) {
    update_sigma2(s, g);
    update_coefficients(s, g);
    literal_update_theta(s, g);
    literal_update_allele_freq(s, g);
    jump_model(s, g);
}

TEST(KeptTerms, KernelsAreBitIdenticalToTheLiteralFormulas) {
    ModelState fast = data_with_zeros();
    ModelState plain = fast;
    MtGenerator g_fast, g_plain;
    seed(g_fast, 2718);
    seed(g_plain, 2718);
    KeptTerms kept;
    KeptTerms unused;  // the literal moves keep no terms
    draw_starting_values(fast, kept, g_fast);
    draw_starting_values(plain, unused, g_plain);
    // Replaces the sum from draw_starting_values by the literal one, so the first assertion also
    // tests the full optimised sum.
    plain.log_lik = literal_log_likelihood(plain);
    ASSERT_TRUE(same_chain(fast, plain));

    // Settings as tuned between pilot runs, changed while the terms are kept.
    const double scales[][2] = {{0.6, 0.2}, {2.5, 0.05}, {0.1, 0.9}, {1.2, 0.4}};
    double accepted_theta = 0;
    for (int32_t t = 0; t < 4000; ++t) {
        if (t % 1000 == 0) {
            for (ModelState* s : {&fast, &plain}) {
                s->var_prop_theta = scales[t / 1000][0];
                s->var_prop_p = scales[t / 1000][1];
            }
        }
        optimised_iteration(fast, kept, g_fast);
        literal_iteration(plain, g_plain);
        // A running log_lik gathers rounding from each accepted step, so a fresh sum can differ
        // from it in the last bits. Both chains must therefore refresh at the same iterations.
        if (t % 700 == 0) {
            fast.log_lik = log_likelihood(fast, kept);
            plain.log_lik = literal_log_likelihood(plain);
        }
        ASSERT_TRUE(same_chain(fast, plain)) << "iteration " << t;
    }
    for (double a : fast.acc_theta) accepted_theta += a;
    // Both outcomes of both likelihood moves were exercised.
    EXPECT_GT(accepted_theta, 1000);
    // Five populations over 4000 iterations make 20000 theta proposals, so at least 1000 were
    // accepted and 1000 rejected.
    EXPECT_LT(accepted_theta, 5 * 4000 - 1000);
    EXPECT_GT(fast.acc_p, 1000);
    // Three of the 21 loci have a single allele and are skipped, which leaves 18 proposals an
    // iteration.
    EXPECT_LT(fast.acc_p, 18 * 4000 - 1000);
    // Equal states do not show a surplus draw at the very end; equal stream positions do.
    EXPECT_EQ(testing::words_used(g_fast, g_plain), 0);
}

// A step whose counter did not move was rejected, and must leave the state and a sampled kept term
// as they were. Accepted steps are passed over, but they still change the kept terms that are
// checked after the loop.
TEST(KeptTerms, RejectedStepsLeaveTheStateBitForBit) {
    struct Case {
        const char* name;
        std::function<void(ModelState&, MtGenerator&)> move;
        std::function<double(const ModelState&)> accepted;
    };
    KeptTerms kept;
    const std::vector<Case> cases = {
        {"theta", [&](ModelState& s, MtGenerator& g) { update_theta(s, kept, g); },
         [](const ModelState& s) { return s.acc_theta[0]; }},
        {"allele_freq", [&](ModelState& s, MtGenerator& g) { update_allele_freq(s, kept, g); },
         [](const ModelState& s) { return s.acc_p; }},
        {"coefficients", [](ModelState& s, MtGenerator& g) { update_coefficients(s, g); },
         [](const ModelState& s) {
             // This move has a counter for each coefficient; the sum stands still only if every
             // one was rejected.
             return s.acc_a0 + s.acc_inter + s.acc_alpha[0] + s.acc_alpha[1];
         }},
        {"sigma2", [](ModelState& s, MtGenerator& g) { update_sigma2(s, g); },
         [](const ModelState& s) { return s.acc_sigma; }},
        {"jump", jump_model, [](const ModelState& s) { return s.acc_rj; }},
    };
    for (const Case& c : cases) {
        // One population and one locus, so that one counter covers the move.
        ModelState s = make_state({{{4, 0, 9, 1}}}, {{0.7, -0.2}}, true);
        // Wide steps, so that each move is rejected often enough to be tested.
        s.var_prop_theta = s.var_prop_alpha = s.var_prop_sigma = 3.0;
        s.var_prop_p = 0.6;
        s.var_alpha = {2.0, 2.0, 0.0};
        MtGenerator g;
        seed(g, 31);
        draw_starting_values(s, kept, g);
        int rejected = 0;
        for (int t = 0; t < 400; ++t) {
            const ModelState before = s;
            const ext kept_before = kept.allele_term[2];
            c.move(s, g);
            if (c.accepted(s) != c.accepted(before)) continue;
            ++rejected;
            ASSERT_TRUE(same_chain(s, before)) << c.name << " step " << t;
            ASSERT_TRUE(testing::same_ext(kept.allele_term[2], kept_before)) << c.name;
        }
        EXPECT_GT(rejected, 20) << c.name;
        EXPECT_LT(rejected, 390) << c.name;
        // The kept terms still describe the state.
        EXPECT_TRUE(testing::same_ext(kept.pop_term[0], pop_term(s, 0, 0))) << c.name;
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_TRUE(testing::same_ext(kept.allele_term[k], allele_term(s, 0, 0, k))) << c.name;
    }
}

}  // namespace
}  // namespace tarvek
