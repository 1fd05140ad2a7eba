// The fast arithmetic samples the same posterior as the exact one: on the
// same data, independent chains in each give the same posterior means within
// their Monte Carlo error.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "run/starting_values.h"
#include "sampler/allele_freq_update.h"
#include "sampler/model_jump.h"
#include "sampler/regression_update.h"
#include "sampler/theta_update.h"
#include "support/state_builder.h"

namespace tarvek {
namespace {

// A posterior mean and its batch-means standard error.
struct Estimate {
    double mean = 0;
    double se = 0;
};

// The quantities compared: a0, sigma2, each alpha (0 while out of the model),
// the share of rows with factor 1 in the model, each F, one frequency.
std::vector<double> quantities(const ModelState& s) {
    std::vector<double> q = {s.a0,       std::log(s.sigma2),          s.alpha[0],
                             s.alpha[1], double(s.alpha_included[0]), s.allele_freq[0].allele[0]};
    for (double theta : s.theta) q.push_back(1 / (1 + theta));
    return q;
}

template <typename Real>
std::vector<Estimate> posterior_means(uint32_t seed_value, int32_t iterations) {
    ModelState s = testing::make_state(
        {{{9, 3}, {2, 6, 4}, {7, 5}, {10, 2}},
         {{4, 8}, {5, 5, 2}, {2, 10}, {6, 6}},
         {{11, 1}, {1, 9, 2}, {8, 4}, {12, 0}},
         {{6, 6}, {3, 3, 6}, {5, 7}, {9, 3}},
         {{2, 10}, {6, 2, 4}, {3, 9}, {4, 8}}},
        {{1.2, -0.3}, {-0.4, 0.9}, {0.8, 0.2}, {-1.5, -0.6}, {0.1, 1.1}}, false);
    MtGenerator g;
    seed(g, seed_value);
    KeptTermsOf<Real> kept;
    draw_starting_values(s, kept, g);
    constexpr int32_t batches = 50;
    const int32_t burn = iterations / 10;
    const int32_t batch_length = (iterations - burn) / batches;
    std::vector<std::vector<double>> sums;
    for (int32_t t = 0; t < burn + batches * batch_length; ++t) {
        update_sigma2(s, g);
        update_coefficients(s, g);
        update_theta(s, kept, g);
        update_allele_freq(s, kept, g);
        jump_model(s, g);
        if (t < burn) continue;
        const std::vector<double> q = quantities(s);
        const size_t b = static_cast<size_t>((t - burn) / batch_length);
        if (sums.empty()) sums.assign(q.size(), std::vector<double>(batches, 0.0));
        for (size_t c = 0; c < q.size(); ++c) sums[c][b] += q[c];
    }
    std::vector<Estimate> estimates;
    for (const std::vector<double>& batch : sums) {
        double mean = 0, square = 0;
        for (double sum : batch) mean += sum / batch_length / batches;
        for (double sum : batch) square += std::pow(sum / batch_length - mean, 2);
        estimates.push_back({mean, std::sqrt(square / (batches - 1) / batches)});
    }
    return estimates;
}

TEST(PrecisionStats, BothArithmeticsGiveTheSamePosteriorMeans) {
    const std::vector<Estimate> exact = posterior_means<ext>(71, 150'000);
    const std::vector<Estimate> fast = posterior_means<double>(72, 150'000);
    ASSERT_EQ(exact.size(), fast.size());
    double worst = 0;
    for (size_t c = 0; c < exact.size(); ++c) {
        const double z = (exact[c].mean - fast[c].mean) /
                         std::sqrt(exact[c].se * exact[c].se + fast[c].se * fast[c].se);
        worst = std::max(worst, std::abs(z));
        EXPECT_LT(std::abs(z), 4.5)
            << "quantity " << c << ": " << exact[c].mean << " +- " << exact[c].se << " against "
            << fast[c].mean << " +- " << fast[c].se;
    }
    std::cout << "largest |z| " << worst << '\n';
}

}  // namespace
}  // namespace tarvek
