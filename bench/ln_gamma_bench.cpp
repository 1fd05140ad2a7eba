// Cost of ln Gamma in extended and in double precision, of the differences
// ln Gamma(a + x) - ln Gamma(a) that the likelihood terms need, and of a whole
// population partial over 5000 SNP-like loci in both precisions. Every case
// reports per_value: processor nanoseconds per value (or per locus).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "sampler/likelihood.h"
#include "sampler/ln_gamma_double.h"
#include "sampler/ln_rising_batch.h"

namespace tarvek {
namespace {

void count_values(benchmark::State& state, size_t per_iteration) {
    state.counters["per_value"] =
        benchmark::Counter(static_cast<double>(state.iterations() * per_iteration),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Arguments like those of the chain, from e^-5 to e^5 (0.0067 to 148).
std::vector<double> chain_arguments() {
    std::mt19937 rng(5);
    std::vector<double> xs(4096);
    for (double& x : xs) x = std::exp(std::uniform_real_distribution<double>(-5, 5)(rng));
    return xs;
}

void BM_LnGammaExtended(benchmark::State& state) {
    const std::vector<double> xs = chain_arguments();
    for (auto _ : state) {
        ext sum = 0;
        for (double x : xs) sum += ln_gamma(x);
        benchmark::DoNotOptimize(sum);
    }
    count_values(state, xs.size());
}
BENCHMARK(BM_LnGammaExtended);

template <double (*f)(double)>
void BM_LnGammaDouble(benchmark::State& state) {
    const std::vector<double> xs = chain_arguments();
    for (auto _ : state) {
        double sum = 0;
        for (double x : xs) sum += f(x);
        benchmark::DoNotOptimize(sum);
    }
    count_values(state, xs.size());
}
// ln_gamma_d is the library's lgamma_r; Stirling's series shifted up by ten
// measured 1.2 times its cost here.
BENCHMARK(BM_LnGammaDouble<ln_gamma_d>)->Name("BM_LnGammaDouble/ln_gamma_d");

// (a, x) pairs of allele terms: a = theta p log-uniform from 1e-3 to 1e3, x
// uniform in [lo, hi].
struct Pairs {
    std::vector<double> a;
    std::vector<int32_t> x;
};

Pairs make_pairs(int32_t lo, int32_t hi) {
    std::mt19937 rng(7);
    Pairs p;
    for (int t = 0; t < 4096; ++t) {
        p.a.push_back(std::exp(std::uniform_real_distribution<double>(-7, 7)(rng)));
        p.x.push_back(std::uniform_int_distribution<int32_t>(lo, hi)(rng));
    }
    return p;
}

// The counts of each case: state.range(0) and state.range(1).
Pairs pairs_of(const benchmark::State& state) {
    return make_pairs(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
}

void BM_RisingExtended(benchmark::State& state) {
    const Pairs p = pairs_of(state);
    for (auto _ : state) {
        ext sum = 0;
        for (size_t t = 0; t < p.a.size(); ++t) sum += ln_gamma(p.x[t] + p.a[t]) - ln_gamma(p.a[t]);
        benchmark::DoNotOptimize(sum);
    }
    count_values(state, p.a.size());
}

template <double (*f)(double)>
void BM_RisingByDifference(benchmark::State& state) {
    const Pairs p = pairs_of(state);
    for (auto _ : state) {
        double sum = 0;
        for (size_t t = 0; t < p.a.size(); ++t) sum += f(p.x[t] + p.a[t]) - f(p.a[t]);
        benchmark::DoNotOptimize(sum);
    }
    count_values(state, p.a.size());
}

void BM_RisingDouble(benchmark::State& state) {
    const Pairs p = pairs_of(state);
    for (auto _ : state) {
        double sum = 0;
        for (size_t t = 0; t < p.a.size(); ++t) sum += ln_rising_d(p.a[t], p.x[t]);
        benchmark::DoNotOptimize(sum);
    }
    count_values(state, p.a.size());
}

// The batch the moves use: eight at a time with the vector ln where the
// processor has AVX-512, four where it has AVX2 (term by term otherwise).
void BM_RisingBatch(benchmark::State& state) {
    const Pairs p = pairs_of(state);
    std::vector<double> out(p.a.size());
    for (auto _ : state) {
        ln_rising_batch(p.a.data(), p.x.data(), out.data(), static_cast<int64_t>(p.a.size()));
        benchmark::DoNotOptimize(out.data());
    }
    count_values(state, p.a.size());
    state.SetLabel(ln_rising_wide()         ? "eight wide"
                   : ln_rising_vectorised() ? "vector"
                                            : "term by term");
}

// Counts 1 to 8 (the product), 9 to 100 (Stirling's series) and 1 to 100.
void count_ranges(benchmark::internal::Benchmark* b) {
    b->Args({1, 8})->Args({9, 100})->Args({1, 100});
}
BENCHMARK(BM_RisingExtended)->Apply(count_ranges);
BENCHMARK(BM_RisingByDifference<ln_gamma_d>)
    ->Name("BM_RisingByDifference/ln_gamma_d")
    ->Apply(count_ranges);
BENCHMARK(BM_RisingDouble)->Apply(count_ranges);
BENCHMARK(BM_RisingBatch)->Apply(count_ranges);

// One population over 5000 biallelic loci: sample sizes 38 to 100, allele
// counts binomial around each locus's frequency, theta = state.range(0).
struct Population {
    double theta;
    std::vector<int32_t> total;
    std::vector<int32_t> count;  // 2 per locus
    std::vector<double> freq;    // 2 per locus
};

Population make_population(double theta) {
    std::mt19937 rng(11);
    Population pop{theta, {}, {}, {}};
    for (int i = 0; i < 5000; ++i) {
        const int32_t n = 2 * std::uniform_int_distribution<int32_t>(19, 50)(rng);
        const double q = std::uniform_real_distribution<double>(0.01, 0.99)(rng);
        const int32_t x = std::binomial_distribution<int32_t>(n, q)(rng);
        const double p = std::uniform_real_distribution<double>(0.01, 0.99)(rng);
        pop.total.push_back(n);
        pop.count.insert(pop.count.end(), {x, n - x});
        pop.freq.insert(pop.freq.end(), {p, 1 - p});
    }
    return pop;
}

// Each case memoises the population term's ln Gamma(n + theta) by n as the
// kernels do, and skips allele terms of count 0.
void BM_PartialExtended(benchmark::State& state) {
    const Population pop = make_population(static_cast<double>(state.range(0)));
    std::vector<ext> memo(101);
    for (auto _ : state) {
        const ext lg_theta = ln_gamma(pop.theta);
        for (int32_t n = 0; n <= 100; ++n) memo[n] = -1;
        ext acc = 0;
        for (size_t i = 0; i < pop.total.size(); ++i) {
            const int32_t n = pop.total[i];
            if (memo[n] == -1) memo[n] = ln_gamma(n + static_cast<ext>(pop.theta));
            acc = acc + ((lg_theta + ln_factorial(n)) - memo[n]);
            for (size_t k = 2 * i; k < 2 * i + 2; ++k) {
                const int32_t x = pop.count[k];
                if (x == 0) continue;
                const ext theta_p = static_cast<ext>(pop.theta) * pop.freq[k];
                acc = acc + ((ln_gamma(x + theta_p) - ln_factorial(x)) - ln_gamma(theta_p));
            }
        }
        benchmark::DoNotOptimize(acc);
    }
    count_values(state, pop.total.size());
}

std::vector<double> ln_factorials_d() {
    std::vector<double> f(101);
    for (int32_t n = 0; n <= 100; ++n) f[n] = ln_rising_d(1, n);
    return f;
}

void BM_PartialLnGammaDouble(benchmark::State& state) {
    const Population pop = make_population(static_cast<double>(state.range(0)));
    const std::vector<double> ln_fact = ln_factorials_d();
    std::vector<double> memo(101);
    for (auto _ : state) {
        const double lg_theta = ln_gamma_d(pop.theta);
        for (int32_t n = 0; n <= 100; ++n) memo[n] = -1;
        double acc = 0;
        for (size_t i = 0; i < pop.total.size(); ++i) {
            const int32_t n = pop.total[i];
            if (memo[n] == -1) memo[n] = ln_gamma_d(n + pop.theta);
            acc = acc + ((lg_theta + ln_fact[n]) - memo[n]);
            for (size_t k = 2 * i; k < 2 * i + 2; ++k) {
                const int32_t x = pop.count[k];
                if (x == 0) continue;
                const double theta_p = pop.theta * pop.freq[k];
                acc = acc + ((ln_gamma_d(x + theta_p) - ln_fact[x]) - ln_gamma_d(theta_p));
            }
        }
        benchmark::DoNotOptimize(acc);
    }
    count_values(state, pop.total.size());
}

void BM_PartialRisingDouble(benchmark::State& state) {
    const Population pop = make_population(static_cast<double>(state.range(0)));
    const std::vector<double> ln_fact = ln_factorials_d();
    std::vector<double> memo(101);
    for (auto _ : state) {
        for (int32_t n = 0; n <= 100; ++n) memo[n] = -1;
        double acc = 0;
        for (size_t i = 0; i < pop.total.size(); ++i) {
            const int32_t n = pop.total[i];
            if (memo[n] == -1) memo[n] = ln_rising_d(pop.theta, n);
            acc = acc + (ln_fact[n] - memo[n]);
            for (size_t k = 2 * i; k < 2 * i + 2; ++k) {
                const int32_t x = pop.count[k];
                if (x == 0) continue;
                acc = acc + (ln_rising_d(pop.theta * pop.freq[k], x) - ln_fact[x]);
            }
        }
        benchmark::DoNotOptimize(acc);
    }
    count_values(state, pop.total.size());
}

// theta 1, 20 and 500: allele arguments theta p mostly below, around and
// above the point where ln_rising_d changes method.
BENCHMARK(BM_PartialExtended)->Arg(1)->Arg(20)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PartialLnGammaDouble)->Arg(1)->Arg(20)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PartialRisingDouble)->Arg(1)->Arg(20)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tarvek
