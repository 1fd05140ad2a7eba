// Cost of ln_gamma and of a whole iteration of the chain on two generated
// data sets: microsatellite-like (30 populations, 200 loci, 2 to 12 alleles)
// and SNP-like (20 populations, 5000 loci, 2 alleles).
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "input/model_state.h"
#include "run/starting_values.h"
#include "sampler/allele_freq_update.h"
#include "sampler/likelihood.h"
#include "sampler/model_jump.h"
#include "sampler/mt_generator.h"
#include "sampler/regression_update.h"
#include "sampler/theta_update.h"

namespace tarvek {
namespace {

struct DataShape {
    int32_t nb_pop;
    int32_t nb_locus;
    int32_t min_alleles;
    int32_t max_alleles;
};

std::vector<double> draw_dirichlet(std::mt19937& rng, const std::vector<double>& a) {
    std::vector<double> p(a.size());
    double sum = 0;
    for (size_t k = 0; k < a.size(); ++k) {
        p[k] = std::gamma_distribution<double>(a[k], 1.0)(rng) + 1e-300;
        sum += p[k];
    }
    for (double& v : p) v /= sum;
    return p;
}

// Populations of 20 to 50 diploid individuals, 5% of genotypes missing,
// population frequencies scattered around each locus's frequencies.
ModelState make_data(const DataShape& shape, uint32_t seed) {
    std::mt19937 rng(seed);
    ModelState s;
    s.nb_pop = shape.nb_pop;
    s.nb_locus = shape.nb_locus;
    s.nb_factors = 2;
    s.inter_requested = true;
    s.pop_data.resize(s.nb_pop);
    std::normal_distribution<double> normal;
    std::vector<int32_t> individuals(s.nb_pop);
    for (int32_t j = 0; j < s.nb_pop; ++j) {
        s.pop_data[j].factor = {normal(rng), normal(rng)};
        s.pop_data[j].locus.resize(s.nb_locus);
        individuals[j] = std::uniform_int_distribution<int32_t>(20, 50)(rng);
    }
    std::uniform_int_distribution<int32_t> alleles(shape.min_alleles, shape.max_alleles);
    for (int32_t i = 0; i < s.nb_locus; ++i) {
        const int32_t K = alleles(rng);
        s.allele_freq.push_back(FreqLocus{K, std::vector<double>(K)});
        const std::vector<double> p = draw_dirichlet(rng, std::vector<double>(K, 1.0));
        for (int32_t j = 0; j < s.nb_pop; ++j) {
            std::vector<double> a(K);
            for (int32_t k = 0; k < K; ++k) a[k] = 10.0 * p[k];
            const std::vector<double> q = draw_dirichlet(rng, a);
            std::discrete_distribution<int32_t> allele(q.begin(), q.end());
            PopLocus& pl = s.pop_data[j].locus[i];
            pl.nb_alleles = K;
            pl.data_allele_count.assign(K, 0);
            const int32_t typed =
                individuals[j] - std::binomial_distribution<int32_t>(individuals[j], 0.05)(rng);
            pl.allele_total = 2 * typed;
            for (int32_t c = 0; c < pl.allele_total; ++c) ++pl.data_allele_count[allele(rng)];
        }
    }
    s.theta.assign(s.nb_pop, 0);
    s.mu.assign(s.nb_pop, 0);
    s.acc_theta.assign(s.nb_pop, 0);
    s.alpha.assign(3, 0);
    s.alpha_included.assign(3, 0);
    s.acc_alpha.assign(2, 0);
    s.mean_alpha.assign(3, 0);
    s.var_alpha.assign(3, 0.1);
    s.var_alpha_inter = 0.1;
    s.var_prop_alpha = 0.5;
    s.var_prop_theta = 0.6;
    s.var_prop_sigma = 1.5;
    s.var_prop_p = 0.2;
    return s;
}

// Processor time of this thread in nanoseconds: the other programs sharing
// the machine do not inflate it.
double cpu_ns() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

template <typename Real>
void iterate(ModelState& s, KeptTermsOf<Real>& kept, MtGenerator& g) {
    update_sigma2(s, g);
    update_coefficients(s, g);
    update_theta(s, kept, g);
    update_allele_freq(s, kept, g);
    jump_model(s, g);
}

// Nanoseconds per ln_gamma call over arguments like those of the chain.
double ln_gamma_cost() {
    static const double cost = [] {
        std::mt19937 rng(5);
        std::vector<ext> xs(4096);
        for (ext& x : xs) x = std::exp(std::uniform_real_distribution<double>(-5, 5)(rng));
        ext sum = 0;
        const double start = cpu_ns();
        const int rounds = 500;
        for (int r = 0; r < rounds; ++r)
            for (ext x : xs) sum += ln_gamma(x);
        benchmark::DoNotOptimize(sum);
        return (cpu_ns() - start) / static_cast<double>(rounds * xs.size());
    }();
    return cost;
}

void BM_LnGamma(benchmark::State& state) {
    std::mt19937 rng(5);
    std::vector<ext> xs(4096);
    for (ext& x : xs) x = std::exp(std::uniform_real_distribution<double>(-5, 5)(rng));
    for (auto _ : state) {
        ext sum = 0;
        for (ext x : xs) sum += ln_gamma(x);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations() * xs.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LnGamma);

void BM_Iteration(benchmark::State& state, DataShape shape) {
    ModelState s = make_data(shape, 2024);
    MtGenerator g;
    seed(g, 99);
    KeptTerms kept;
    draw_starting_values(s, kept, g);
    for (int t = 0; t < 20; ++t) iterate(s, kept, g);  // leave the starting point
    const double cost = ln_gamma_cost();
    const uint64_t calls_before = ln_gamma_calls;
    const double start = cpu_ns();
    for (auto _ : state) iterate(s, kept, g);
    const double spent = cpu_ns() - start;
    const double iterations = static_cast<double>(state.iterations());
    const double calls = double(ln_gamma_calls - calls_before) / iterations;
    state.counters["ln_gamma_calls"] = calls;
    state.counters["ln_gamma_ns"] = cost;
    // Time per iteration over the time its ln_gamma calls would take alone.
    state.counters["ratio"] = spent / iterations / (calls * cost);
}
BENCHMARK_CAPTURE(BM_Iteration, microsat_30x200, DataShape{30, 200, 2, 12})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Iteration, snp_20x5000, DataShape{20, 5000, 2, 2})
    ->Unit(benchmark::kMillisecond);

// One iteration in each arithmetic with 1 and 2 threads, on the wall clock
// (threads share the work, so the processor time of one thread says little).
template <typename Real>
void sweep(benchmark::State& state, DataShape shape, int32_t threads) {
    ModelState s = make_data(shape, 2024);
    MtGenerator g;
    seed(g, 99);
    KeptTermsOf<Real> kept;
    kept.threads = threads;
    draw_starting_values(s, kept, g);
    for (int t = 0; t < 20; ++t) iterate(s, kept, g);  // leave the starting point
    for (auto _ : state) iterate(s, kept, g);
}
void BM_SweepExact(benchmark::State& state, DataShape shape, int32_t threads) {
    sweep<ext>(state, shape, threads);
}
void BM_SweepDouble(benchmark::State& state, DataShape shape, int32_t threads) {
    sweep<double>(state, shape, threads);
}
const DataShape microsat{30, 200, 2, 12};
const DataShape snps{20, 5000, 2, 2};
BENCHMARK_CAPTURE(BM_SweepExact, microsat_30x200_exact_1, microsat, 1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SweepExact, microsat_30x200_exact_2, microsat, 2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SweepDouble, microsat_30x200_double_1, microsat, 1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SweepDouble, microsat_30x200_double_2, microsat, 2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SweepExact, snp_20x5000_exact_1, snps, 1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SweepExact, snp_20x5000_exact_2, snps, 2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SweepDouble, snp_20x5000_double_1, snps, 1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SweepDouble, snp_20x5000_double_2, snps, 2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
// The two moves that take nearly all of an iteration, each alone, in double
// precision on the SNPs: where the time goes, and what threads gain on each.
void BM_MoveDouble(benchmark::State& state, bool theta, int32_t threads) {
    ModelState s = make_data(snps, 2024);
    MtGenerator g;
    seed(g, 99);
    FastKeptTerms kept;
    kept.threads = threads;
    draw_starting_values(s, kept, g);
    for (int t = 0; t < 20; ++t) iterate(s, kept, g);  // leave the starting point
    for (auto _ : state) {
        if (theta)
            update_theta(s, kept, g);
        else
            update_allele_freq(s, kept, g);
    }
}
BENCHMARK_CAPTURE(BM_MoveDouble, snp_theta_1, true, 1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MoveDouble, snp_theta_2, true, 2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MoveDouble, snp_allele_1, false, 1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MoveDouble, snp_allele_2, false, 2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Small data must not pay for threads it cannot use.
BENCHMARK_CAPTURE(BM_SweepExact, small_10x20_exact_1, (DataShape{10, 20, 2, 8}), 1)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SweepExact, small_10x20_exact_2, (DataShape{10, 20, 2, 8}), 2)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// Rounding drift of the carried log-likelihood: `iterations` iterations with
// no full recomputation in between (a run recomputes every 10,000), then the
// carried log_lik against a full sum of the same state in the same arithmetic
// (and, for double, against the full sum in extended precision too). Runs
// once and takes minutes: leave it out with --benchmark_filter=-Drift or run
// it alone with --benchmark_filter=Drift.
template <typename Real>
void drift(benchmark::State& state, DataShape shape, int32_t iterations) {
    for (auto _ : state) {
        ModelState s = make_data(shape, 2024);
        MtGenerator g;
        seed(g, 99);
        KeptTermsOf<Real> kept;
        kept.threads = 2;
        draw_starting_values(s, kept, g);
        const auto difference = [&](const char* name) {
            const ext carried = s.log_lik;
            KeptTermsOf<Real> fresh;
            fresh.threads = kept.threads;
            const ext full = log_likelihood(s, fresh);
            const double absolute = static_cast<double>(carried - full);
            state.counters[std::string("abs_") + name] = absolute;
            state.counters[std::string("rel_") + name] =
                absolute / static_cast<double>(full < 0 ? -full : full);
            state.counters[std::string("log_lik_") + name] = static_cast<double>(full);
            if constexpr (!std::is_same_v<Real, ext>) {
                KeptTerms exact;
                exact.threads = kept.threads;
                const ext full_exact = log_likelihood(s, exact);
                state.counters[std::string("abs_vs_exact_") + name] =
                    static_cast<double>(carried - full_exact);
            }
        };
        const int32_t half = iterations / 2;
        for (int32_t t = 0; t < half; ++t) iterate(s, kept, g);
        difference("half");
        for (int32_t t = half; t < iterations; ++t) iterate(s, kept, g);
        difference("end");
    }
}
void BM_DriftExact(benchmark::State& state, DataShape shape, int32_t iterations) {
    drift<ext>(state, shape, iterations);
}
void BM_DriftDouble(benchmark::State& state, DataShape shape, int32_t iterations) {
    drift<double>(state, shape, iterations);
}
BENCHMARK_CAPTURE(BM_DriftDouble, snp_20x5000_double_20000, snps, 20000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_DriftExact, snp_20x5000_exact_2000, snps, 2000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace tarvek
