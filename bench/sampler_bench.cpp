// Cost of ln_gamma and of a whole iteration of the chain on two generated
// data sets: microsatellite-like (30 populations, 200 loci, 2 to 12 alleles)
// and SNP-like (20 populations, 5000 loci, 2 alleles).
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "bandwidth.h"
#include "input/model_state.h"
#include "run/starting_values.h"
#include "sampler/allele_freq_update.h"
#include "sampler/kept_terms.h"
#include "sampler/likelihood.h"
#include "sampler/ln_gamma_double.h"
#include "sampler/ln_rising_batch.h"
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
        s.pop_data[j].allele_total.resize(s.nb_locus);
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
            std::vector<int32_t>& count = s.pop_data[j].allele_count;
            const size_t first = count.size();
            count.resize(first + static_cast<size_t>(K), 0);
            const int32_t typed =
                individuals[j] - std::binomial_distribution<int32_t>(individuals[j], 0.05)(rng);
            s.pop_data[j].allele_total[i] = 2 * typed;
            for (int32_t c = 0; c < 2 * typed; ++c)
                ++count[first + static_cast<size_t>(allele(rng))];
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
    set_count_offsets(s);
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

// A chain on the data of `shape` with terms in `Real` on `threads` threads,
// `warm` iterations past its starting point.
template <typename Real>
struct Chain {
    ModelState s;
    MtGenerator g;
    KeptTermsOf<Real> kept;
    Chain(DataShape shape, int32_t threads, int warm = 20) : s(make_data(shape, 2024)) {
        seed(g, 99);
        kept.threads = threads;
        draw_starting_values(s, kept, g);
        for (int t = 0; t < warm; ++t) iterate(s, kept, g);
    }
};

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
    Chain<ext> chain(shape, 1);
    auto& [s, g, kept] = chain;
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
    Chain<Real> chain(shape, threads);
    auto& [s, g, kept] = chain;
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
// precision on the SNPs and on SNPs of three populations only (fewer
// populations than threads keep busy whole): where the time goes, and what
// threads gain on each.
const DataShape few_pops{3, 60000, 2, 2};
void BM_MoveDouble(benchmark::State& state, DataShape shape, bool theta, int32_t threads) {
    Chain<double> chain(shape, threads);
    auto& [s, g, kept] = chain;
    for (auto _ : state) {
        if (theta)
            update_theta(s, kept, g);
        else
            update_allele_freq(s, kept, g);
    }
}
BENCHMARK_CAPTURE(BM_MoveDouble, snp_theta_1, snps, true, 1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MoveDouble, snp_theta_2, snps, true, 2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MoveDouble, snp_allele_1, snps, false, 1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MoveDouble, snp_allele_2, snps, false, 2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MoveDouble, snp_3x60000_theta_1, few_pops, true, 1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MoveDouble, snp_3x60000_theta_2, few_pops, true, 2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MoveDouble, snp_3x60000_allele_1, few_pops, false, 1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MoveDouble, snp_3x60000_allele_2, few_pops, false, 2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The floor of a double-precision iteration on one thread: the time the
// vector kernel alone takes for the terms one iteration evaluates, on data in
// cache, and the time the bytes one iteration must read and write take at the
// machine's memory bandwidth (bench/bandwidth.h). Counters, per iteration:
//   terms         terms the kernel evaluates (nonzero counts only)
//   kernel_ms     the kernel alone on those terms, each batch four times in a
//                 row (the first pass brings it into cache), a quarter of it
//   memory_ms     bytes_MB over the measured bandwidth, reads and writes apart
//   iteration_ms  one whole iteration (processor time of this thread)
//   ratio         iteration_ms over the larger of kernel_ms and memory_ms
// The terms are those of the state after the warm-up: the theta move's of
// every population in the order of its counts, and the allele-frequency
// move's of a random pair of alleles at every locus; the bytes those of the
// arrays the moves stream through (the kept terms, the counts, the theta
// move's order), with the terms of accepted moves written
// back at the acceptance rates measured over the timed iterations.
struct KernelBatches {
    std::vector<double> a;
    std::vector<int32_t> x;
    std::vector<int64_t> end;        // where each batch ends in a and x
    std::vector<double> memo_theta;  // the theta move's scalar ln Gamma(n + theta)
    std::vector<int32_t> memo_n;
};

KernelBatches iteration_terms(const ModelState& s, const FastKeptTerms& t) {
    KernelBatches k;
    const auto close = [&k] {
        if (k.end.empty() ? !k.a.empty() : k.end.back() < int64_t(k.a.size()))
            k.end.push_back(static_cast<int64_t>(k.a.size()));
    };
    for (int32_t j = 0; j < s.nb_pop; ++j) {
        const int64_t first = j * t.alleles_per_pop;
        for (int64_t r = t.zero_counts[j]; r < t.alleles_per_pop; ++r) {
            k.a.push_back(s.theta[j] * t.freq[t.by_count[first + r]]);
            k.x.push_back(t.count[allele_slot(t, t.by_count[first + r], j)]);
            if ((r - t.zero_counts[j] + 1) % 512 == 0) close();
        }
        close();
        std::vector<bool> seen;
        for (int32_t i = 0; i < s.nb_locus; ++i) {
            const int32_t n = s.pop_data[j].allele_total[i];
            if (size_t(n) >= seen.size()) seen.resize(size_t(n) + 1);
            if (seen[n]) continue;
            seen[n] = true;
            k.memo_theta.push_back(s.theta[j]);
            k.memo_n.push_back(n);
        }
    }
    std::mt19937 rng(17);
    for (int32_t i = 0; i < s.nb_locus; ++i) {
        const int32_t K = s.allele_freq[i].nb_alleles;
        if (K < 2) continue;
        const int32_t b = std::uniform_int_distribution<int32_t>(0, K - 1)(rng);
        int32_t q = b;
        while (q == b) q = std::uniform_int_distribution<int32_t>(0, K - 1)(rng);
        for (int32_t j = 0; j < s.nb_pop; ++j) {
            for (int32_t allele : {b, q}) {
                const int64_t slot = locus_allele_slot(s, t, i, allele) + j * tile_alleles;
                if (t.count[slot] == 0) continue;
                k.a.push_back(s.theta[j] * s.allele_freq[i].allele[allele]);
                k.x.push_back(t.count[slot]);
            }
        }
        close();
    }
    return k;
}

// Processor nanoseconds the kernel takes for `k`, each batch in cache.
double kernel_ns(const KernelBatches& k) {
    std::vector<double> out(k.a.size());
    constexpr int repeats = 4;
    double sum = 0;
    const double start = cpu_ns();
    int64_t first = 0;
    for (int64_t end : k.end) {
        for (int r = 0; r < repeats; ++r)
            ln_rising_batch(&k.a[first], &k.x[first], &out[first], end - first);
        first = end;
    }
    for (size_t m = 0; m < k.memo_n.size(); ++m)
        for (int r = 0; r < repeats; ++r) sum += ln_rising_d(k.memo_theta[m], k.memo_n[m]);
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(out.data());
    return (cpu_ns() - start) / repeats;
}

// Bytes read and written by one iteration's moves, given the share of
// accepted theta and allele-frequency moves.
struct SweepBytes {
    double read = 0;
    double written = 0;
};

SweepBytes sweep_bytes(const FastKeptTerms& t, const ModelState& s, double theta_accepted,
                       double freq_accepted) {
    const double pairs = double(s.nb_locus) * s.nb_pop;
    const double slots = double(t.count.size());      // the tiles' allele slots
    const double ranked = double(t.by_count.size());  // alleles of every population
    const double real = sizeof(double), index = sizeof(int32_t);
    SweepBytes b;
    // Theta: the kept terms summed (old partial); the totals, the order and
    // its counts read (new partial); the frequencies once; the terms of an
    // accepted population written.
    b.read += pairs * (real + index) + slots * real + ranked * (index + index) +
              double(t.freq.size()) * real;
    b.written += theta_accepted * (pairs + ranked) * real;
    // Allele frequencies: the counts and the kept terms of every slot; the
    // terms of an accepted locus's two alleles written.
    b.read += slots * (index + real);
    b.written += freq_accepted * 2 * pairs * real;
    return b;
}

void BM_FloorDouble(benchmark::State& state, DataShape shape) {
    Chain<double> chain(shape, 1);
    auto& [s, g, kept] = chain;
    const Bandwidth bandwidth = measured_bandwidth();
    const KernelBatches terms = iteration_terms(s, kept);
    double kernel = kernel_ns(terms);
    double theta_acc = 0, freq_acc = 0;
    for (double a : s.acc_theta) theta_acc -= a;
    freq_acc -= s.acc_p;
    const double start = cpu_ns();
    for (auto _ : state) iterate(s, kept, g);
    const double spent = cpu_ns() - start;
    kernel = std::min(kernel, kernel_ns(terms));  // the better of two, as the machine is shared
    const double iterations = static_cast<double>(state.iterations());
    for (double a : s.acc_theta) theta_acc += a;
    freq_acc += s.acc_p;
    int32_t movable = 0;
    for (const FreqLocus& locus : s.allele_freq) movable += locus.nb_alleles >= 2;
    const SweepBytes bytes = sweep_bytes(kept, s, theta_acc / (iterations * s.nb_pop),
                                         freq_acc / (iterations * std::max(movable, 1)));
    const double memory = 1e9 * (bytes.read / bandwidth.read + bytes.written / bandwidth.write);
    const double per_iteration = spent / iterations;
    state.counters["terms"] = double(terms.a.size() + terms.memo_n.size());
    state.counters["kernel_ms"] = kernel * 1e-6;
    state.counters["memory_ms"] = memory * 1e-6;
    state.counters["bytes_MB"] = (bytes.read + bytes.written) * 1e-6;
    state.counters["iteration_ms"] = per_iteration * 1e-6;
    state.counters["ratio"] = per_iteration / std::max(kernel, memory);
}
BENCHMARK_CAPTURE(BM_FloorDouble, microsat_30x200, microsat)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FloorDouble, snp_20x5000, snps)->Unit(benchmark::kMillisecond);

// The serial part of a double-precision iteration with threads: what the
// first thread does alone while the others wait, measured on one thread.
//   small_ms   the moves of sigma2, the coefficients and the model, whole
//   draws_ms   the random words of the theta move (a normal, its exp and a
//              uniform per population) and of the allele-frequency move (two
//              alleles and two uniforms per locus), drawn in order as the
//              moves draw them, and the changes of log_lik added in order
//   regions_ms the parallel regions an iteration opens with 2 threads, each
//              taken as an empty one's time on the wall clock, the tenth
//              percentile of many: on a shared machine most regions wait for
//              a processor the others hold (up to milliseconds), which a
//              node of one's own does not
//   serial     the sum of the three over iteration_ms, one whole iteration
//              on one thread (processor time)
// and the speed-up on N threads Amdahl's law gives for that serial share:
// amdahl_N = 1 / (serial + (1 - serial) / N).
double wall_ns() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

void BM_SerialDouble(benchmark::State& state, DataShape shape) {
    Chain<double> chain(shape, 1, 3);
    auto& [s, g, kept] = chain;
    double small = 0, spent = 0;
    for (auto _ : state) {
        double start = cpu_ns();
        update_sigma2(s, g);
        update_coefficients(s, g);
        jump_model(s, g);
        small += cpu_ns() - start;
        start = cpu_ns();
        iterate(s, kept, g);
        spent += cpu_ns() - start;
    }
    const double iterations = static_cast<double>(state.iterations());
    small /= iterations;
    spent /= iterations;
    // The draws and the additions to log_lik, as the moves make them.
    std::vector<double> changes(size_t(std::max(s.nb_pop, s.nb_locus)), 1e-3);
    double draws = 0;
    {
        MtGenerator h = g;
        double sum = 0;
        const double start = cpu_ns();
        constexpr int rounds = 5;
        for (int r = 0; r < rounds; ++r) {
            for (int32_t j = 0; j < s.nb_pop; ++j) {
                sum += std::exp(rand_normal(h, 0.0, s.var_prop_theta)) * s.theta[j];
                sum += uniform_open(h);
            }
            for (int32_t j = 0; j < s.nb_pop; ++j) sum += changes[j];
            for (int32_t i = 0; i < s.nb_locus; ++i) {
                const uint32_t last = uint32_t(s.allele_freq[i].nb_alleles - 1);
                if (last == 0) continue;
                const uint32_t b = rand_int(h, last);
                uint32_t q;
                do {
                    q = rand_int(h, last);
                } while (q == b);
                sum += uniform_open(h) + uniform_open(h) + q;
            }
            for (int32_t i = 0; i < s.nb_locus; ++i) sum += changes[i];
        }
        draws = (cpu_ns() - start) / rounds;
        benchmark::DoNotOptimize(sum);
    }
    // The regions of one iteration with 2 threads: the theta move's blocks
    // and the allele-frequency move's.
    FastKeptTerms two;
    two.threads = 2;
    two.alleles_per_pop = kept.alleles_per_pop;
    const int32_t theta_blk = theta_block(two, s);
    const int32_t freq_blk = std::min(s.nb_locus, two.loci_per_block);
    const int32_t lead = std::max(1, freq_blk / 8);
    const double regions_per_iteration =
        (theta_blk > 1 ? (s.nb_pop + theta_blk - 1) / theta_blk : 0) +
        (worth_threads(two, s.nb_locus, s.nb_pop)
             ? 1 + (std::max(0, s.nb_locus - lead) + freq_blk - 1) / freq_blk
             : 0);
    double region = 0;
    {
        std::vector<double> times(2001);
        int sink = 0;
        for (double& time : times) {
            const double start = wall_ns();
#pragma omp parallel num_threads(2)
            {
#pragma omp atomic
                sink += 1;
            }
            time = wall_ns() - start;
        }
        std::nth_element(times.begin(), times.begin() + 200, times.end());
        region = times[200];
        benchmark::DoNotOptimize(sink);
    }
    const double regions = region * regions_per_iteration;
    const double serial = (small + draws + regions) / spent;
    state.counters["iteration_ms"] = spent * 1e-6;
    state.counters["small_ms"] = small * 1e-6;
    state.counters["draws_ms"] = draws * 1e-6;
    state.counters["regions_ms"] = regions * 1e-6;
    state.counters["serial"] = serial;
    for (int n : {2, 8, 16, 32, 64})
        state.counters["amdahl_" + std::to_string(n)] = 1 / (serial + (1 - serial) / n);
}
BENCHMARK_CAPTURE(BM_SerialDouble, snp_20x5000, snps)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SerialDouble, snp_50x100000, (DataShape{50, 100000, 2, 2}))
    ->Iterations(3)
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
