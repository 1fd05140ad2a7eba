// The moves give the same words, decisions and values for any number of
// threads, in both arithmetics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "run/starting_values.h"
#include "sampler/allele_freq_update.h"
#include "sampler/model_jump.h"
#include "sampler/regression_update.h"
#include "sampler/theta_update.h"
#include "support/state_builder.h"

namespace tarvek {
namespace {

using testing::make_state;

template <typename T>
bool same_bits(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

// Data with zeros, a one-allele locus, an empty sample, unequal K and a count
// above 65,535 (which the theta move's order of the counts cannot hold in its
// 16 bits): seven loci four times over, 76 alleles a population, so that loci
// straddle the 64-allele tiles of the kept terms.
ModelState odd_data() {
    const testing::Counts seven = {
        {{4, 0, 9, 1}, {7}, {0, 0}, {3, 3, 3, 3, 3}, {2, 8}, {1, 0, 0}, {5, 5}},
        {{0, 2, 2, 2}, {4}, {0, 0}, {9, 0, 1, 0, 6}, {6, 4}, {0, 3, 1}, {0, 10}},
        {{1, 1, 1, 1}, {6}, {0, 0}, {2, 2, 2, 2, 2}, {10, 0}, {4, 4, 4}, {3, 7}}};
    testing::Counts counts(seven.size());
    for (size_t j = 0; j < seven.size(); ++j)
        for (int copy = 0; copy < 4; ++copy)
            counts[j].insert(counts[j].end(), seven[j].begin(), seven[j].end());
    counts[2][4] = {70000, 3};
    return make_state(counts, {{0.7, -0.2}, {-1.1, 0.4}, {0.4, -0.2}}, true);
}

template <typename Real>
struct Chain {
    ModelState state = odd_data();
    KeptTermsOf<Real> kept;
    MtGenerator g;
};

// Runs `iterations` whole iterations with `threads` threads, threads being
// used however small the work, with a full log-likelihood every
// `full_sum_every` iterations (0: never).
template <typename Real>
Chain<Real> run_chain_with(int32_t threads, int32_t iterations, int32_t full_sum_every = 97) {
    Chain<Real> c;
    c.kept.threads = threads;
    c.kept.least_work = 0;
    c.kept.loci_per_block = 3;  // blocks that end inside the data, and a shorter first one
    seed(c.g, 4242);
    draw_starting_values(c.state, c.kept, c.g);
    for (int32_t t = 0; t < iterations; ++t) {
        update_sigma2(c.state, c.g);
        update_coefficients(c.state, c.g);
        update_theta(c.state, c.kept, c.g);
        update_allele_freq(c.state, c.kept, c.g);
        jump_model(c.state, c.g);
        if (full_sum_every > 0 && t % full_sum_every == 0)
            c.state.log_lik = log_likelihood(c.state, c.kept);
    }
    return c;
}

template <typename Real>
void expect_same_for_any_thread_count() {
    const Chain<Real> one = run_chain_with<Real>(1, 300);
    EXPECT_GT(one.state.acc_p, 50);
    // Three populations: two threads cut each into two parts, three take
    // them whole, four cut each into four.
    for (int32_t threads : {2, 3, 4}) {
        const Chain<Real> many = run_chain_with<Real>(threads, 300);
        EXPECT_EQ(testing::words_used(one.g, many.g), 0) << threads;
        EXPECT_TRUE(testing::same_chain(one.state, many.state)) << threads;
        EXPECT_TRUE(same_bits(one.kept.pop_term, many.kept.pop_term)) << threads;
        EXPECT_TRUE(same_bits(one.kept.allele_term, many.kept.allele_term)) << threads;
    }
}

TEST(Threads, ExactMovesAreTheSameForAnyThreadCount) {
    expect_same_for_any_thread_count<ext>();
}

TEST(Threads, FastMovesAreTheSameForAnyThreadCount) {
    expect_same_for_any_thread_count<double>();
}

// The fast arithmetic keeps log_lik within rounding of a full sum, and every
// term the moves kept, evaluated in their batches, is bit for bit the term
// of the current state evaluated alone.
TEST(Threads, FastLogLikAndTermsStayWithTheFullSum) {
    Chain<double> c = run_chain_with<double>(2, 3000, 0);
    const double carried = static_cast<double>(c.state.log_lik);
    const std::vector<double> pop_kept = c.kept.pop_term, allele_kept = c.kept.allele_term;
    const double full = log_likelihood(c.state, c.kept);
    EXPECT_NEAR(carried, full, 1e-9 * std::abs(full));
    EXPECT_TRUE(same_bits(pop_kept, c.kept.pop_term));
    EXPECT_TRUE(same_bits(allele_kept, c.kept.allele_term));
}

// Terms kept for other counts of the same shape are made again for the new
// ones: the theta move, which takes the terms in the order of their counts,
// then keeps the same terms as a full rebuild.
TEST(Threads, FastTermsFollowNewCountsOfTheSameShape) {
    Chain<double> c = run_chain_with<double>(1, 10, 0);
    ModelState other = c.state;
    for (int32_t j = 0; j < other.nb_pop; ++j)
        for (int32_t i = 0; i < other.nb_locus; ++i)
            std::reverse(counts_at(other, j, i),
                         counts_at(other, j, i) + other.allele_freq[i].nb_alleles);
    other.log_lik = log_likelihood(other, c.kept);
    const double accepted_before = other.acc_theta[0];
    for (int32_t t = 0; t < 50; ++t) update_theta(other, c.kept, c.g);
    EXPECT_GT(other.acc_theta[0], accepted_before);
    const std::vector<double> allele_kept = c.kept.allele_term;
    log_likelihood(other, c.kept);
    EXPECT_TRUE(same_bits(allele_kept, c.kept.allele_term));
}

}  // namespace
}  // namespace tarvek
