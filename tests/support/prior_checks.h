// Joint-distribution ("getting it right") checks. A chain that alternates an
// exact draw of the data given the parameters with the sampler's moves given
// the data has the prior as the stationary law of its parameters; averages of
// functions of the parameters are compared with their prior expectations,
// with standard errors from batch means (which absorb the autocorrelation).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "input/model_state.h"
#include "sampler/kept_terms.h"
#include "sampler/likelihood.h"
#include "support/distributions.h"

namespace tarvek::testing {

// Largest |z| accepted for one average.
constexpr double z_limit = 4.5;

struct PriorCheck {
    std::string name;
    double expected;                                 // prior expectation
    std::function<double(const ModelState&)> value;  // function of the state
};

// Adds the checks that u = cdf(state), uniform under the prior, has mean 1/2
// and variance 1/12; when `weight` is given, both averages are taken of u
// times the weight (an inclusion indicator of known prior probability).
inline void add_uniform_checks(std::vector<PriorCheck>& checks, const std::string& name,
                               std::function<double(const ModelState&)> cdf,
                               std::function<double(const ModelState&)> weight = nullptr,
                               double weight_mean = 1.0) {
    checks.push_back({name + " mean", 0.5 * weight_mean,
                      [=](const ModelState& s) { return cdf(s) * (weight ? weight(s) : 1.0); }});
    checks.push_back({name + " spread", weight_mean / 12, [=](const ModelState& s) {
                          const double d = cdf(s) - 0.5;
                          return d * d * (weight ? weight(s) : 1.0);
                      }});
}

// Runs burn_in cycles, then `cycles` cycles while averaging every check in
// 50 batches, and expects every average within z_limit standard errors.
inline void expect_prior(ModelState& s, const std::function<void(ModelState&)>& cycle,
                         const std::vector<PriorCheck>& checks, int64_t cycles,
                         int64_t burn_in = 2000) {
    constexpr int batches = 50;
    const int64_t batch_length = cycles / batches;
    std::vector<std::vector<double>> sums(checks.size(), std::vector<double>(batches, 0.0));
    for (int64_t t = 0; t < burn_in; ++t) cycle(s);
    for (int64_t t = 0; t < batch_length * batches; ++t) {
        cycle(s);
        for (size_t c = 0; c < checks.size(); ++c) sums[c][t / batch_length] += checks[c].value(s);
    }
    double worst = 0;
    for (size_t c = 0; c < checks.size(); ++c) {
        double mean = 0, square = 0;
        const double length = static_cast<double>(batch_length);
        for (double sum : sums[c]) mean += sum / length / static_cast<double>(batches);
        for (double sum : sums[c]) square += std::pow(sum / length - mean, 2);
        const double se = std::sqrt(square / (batches - 1) / batches);
        const double z = (mean - checks[c].expected) / se;
        worst = std::max(worst, std::fabs(z));
        EXPECT_LT(std::fabs(z), z_limit) << checks[c].name << ": average " << mean << ", prior "
                                         << checks[c].expected << ", s.e. " << se;
    }
    std::cout << "largest |z| over " << checks.size() << " averages: " << worst << "\n";
}

// CDF of the Normal(0, 10) coefficient prior.
inline double coefficient_cdf(double c) {
    return normal_cdf(c / std::sqrt(10.0));
}

// CDF of the inverse-gamma(1, 1) prior of sigma2.
inline double sigma2_cdf(double v) {
    return std::exp(-1 / v);
}

// CDF of Beta(a, b) for integers a, b: P(Binomial(a + b - 1, x) >= a).
inline double beta_cdf(int a, int b, double x) {
    const int n = a + b - 1;
    double sum = 0;
    for (int k = a; k <= n; ++k)
        sum += std::exp(std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0) +
                        k * std::log(x) + (n - k) * std::log1p(-x));
    return sum;
}

// ln theta[j] is Normal(mu[j], sigma2) for every population.
inline void add_theta_checks(std::vector<PriorCheck>& checks, int32_t nb_pop) {
    for (int32_t j = 0; j < nb_pop; ++j)
        add_uniform_checks(checks, "ln theta " + std::to_string(j), [j](const ModelState& m) {
            return normal_cdf((std::log(m.theta[j]) - m.mu[j]) / std::sqrt(m.sigma2));
        });
}

// Each frequency of the first `loci` loci is Beta(2, 2 (K - 1)), the marginal
// of the symmetric Dirichlet(2, ..., 2) prior.
inline void add_freq_checks(std::vector<PriorCheck>& checks, const ModelState& s, int32_t loci) {
    for (int32_t i = 0; i < loci; ++i) {
        const int32_t K = s.allele_freq[i].nb_alleles;
        for (int32_t k = 0; k < K; ++k)
            add_uniform_checks(checks, "p[" + std::to_string(i) + "][" + std::to_string(k) + "]",
                               [=](const ModelState& m) {
                                   return beta_cdf(2, 2 * (K - 1), m.allele_freq[i].allele[k]);
                               });
    }
}

// Redraws every count from the Dirichlet-multinomial law of the current theta
// and frequencies (a Polya urn), keeping each sample size, and recomputes
// log_lik and the kept terms in full.
template <typename Real>
void redraw_counts(ModelState& s, KeptTermsOf<Real>& kept, std::mt19937_64& rng) {
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    for (int32_t j = 0; j < s.nb_pop; ++j) {
        for (int32_t i = 0; i < s.nb_locus; ++i) {
            int32_t* count = counts_at(s, j, i);
            const int32_t K = s.allele_freq[i].nb_alleles;
            const std::vector<double>& p = s.allele_freq[i].allele;
            std::fill(count, count + K, 0);
            for (int32_t m = 0; m < s.pop_data[j].allele_total[i]; ++m) {
                double pick = uniform(rng) * (s.theta[j] + m);
                int32_t k = 0;
                while (k + 1 < K && (pick -= s.theta[j] * p[k] + count[k]) > 0) ++k;
                ++count[k];
            }
        }
    }
    s.log_lik = log_likelihood(s, kept);
}

// Draws ln theta[j] from Normal(mu[j], sigma2): the data of the regression.
// Kept likelihood terms no longer describe the state afterwards.
inline void redraw_theta(ModelState& s, std::mt19937_64& rng) {
    std::normal_distribution<double> normal;
    for (int32_t j = 0; j < s.nb_pop; ++j)
        s.theta[j] = std::exp(s.mu[j] + std::sqrt(s.sigma2) * normal(rng));
}

}  // namespace tarvek::testing
