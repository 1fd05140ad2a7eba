#include "sampler/kept_terms.h"

#include <omp.h>

#include <algorithm>
#include <cassert>
#include <type_traits>
#include <utility>

namespace tarvek {

namespace {

// Sample sizes up to this get an entry in the ln Gamma(n + theta) memo.
constexpr int32_t memo_limit = 1 << 16;

template <typename Real>
void size_arrays(const ModelState& s, KeptTermsOf<Real>& t) {
    const int64_t pairs = int64_t{s.nb_locus} * s.nb_pop;
    assert(s.count_offset.size() == size_t(s.nb_locus) + 1);
    t.alleles_per_pop = s.count_offset[s.nb_locus];
    t.tile_slots = tile_alleles * s.nb_pop;
    const int64_t tiles = (t.alleles_per_pop + tile_alleles - 1) / tile_alleles;
    const int64_t slots = tiles * t.tile_slots;
    t.pop_term.resize(pairs);
    t.count.resize(slots);
    t.allele_term.resize(slots);
    t.freq.resize(static_cast<size_t>(t.alleles_per_pop));
    for (int32_t i = 0; i < s.nb_locus; ++i)
        std::copy(s.allele_freq[i].allele.begin(), s.allele_freq[i].allele.end(),
                  t.freq.begin() + s.count_offset[i]);
    const int64_t rows = theta_rows(theta_block(t, s), t.threads);
    t.theta_pop_new.assign(static_cast<size_t>(rows * s.nb_locus), Real{});
    t.theta_allele_new.assign(static_cast<size_t>(rows * t.alleles_per_pop), Real{});
}

// Alleles of a stretch of the theta move's order (see KeptTermsOf::by_count).
constexpr int64_t rank_stretch = 512;

// Sorts each population's alleles by count (see KeptTermsOf::by_count).
template <typename Real>
void order_by_count(const ModelState& s, KeptTermsOf<Real>& t) {
    const int64_t per_pop = t.alleles_per_pop;
    t.by_count.resize(static_cast<size_t>(per_pop * s.nb_pop));
    t.count_by_rank.resize(t.by_count.size());
    t.zero_counts.assign(static_cast<size_t>(s.nb_pop), 0);
    std::vector<int32_t> count(static_cast<size_t>(per_pop));
    for (int32_t j = 0; j < s.nb_pop; ++j) {
        for (int64_t a = 0; a < per_pop; ++a) count[a] = t.count[allele_slot(t, a, j)];
        const size_t first = static_cast<size_t>(j * per_pop);
        int32_t* order = &t.by_count[first];
        for (int64_t r = 0; r < per_pop; ++r) order[r] = static_cast<int32_t>(r);
        // Zero counts first; then the others by stretch of rank_stretch
        // alleles, and by count within a stretch.
        const auto key = [&count](int32_t a) {
            return std::pair<int64_t, int32_t>(count[a] <= 0 ? -1 : a / rank_stretch, count[a]);
        };
        std::stable_sort(order, order + per_pop,
                         [&key](int32_t u, int32_t v) { return key(u) < key(v); });
        for (int64_t r = 0; r < per_pop; ++r)
            t.count_by_rank[first + r] =
                static_cast<uint16_t>(std::min<int32_t>(count[order[r]], wide_count));
        t.zero_counts[static_cast<size_t>(j)] =
            std::count_if(count.begin(), count.end(), [](int32_t x) { return x <= 0; });
    }
}

// Copies the counts, makes the table of their ln n! and returns the largest
// sample size that the memo covers; in double precision, orders the slots by
// count when the counts have changed.
template <typename Real>
int32_t copy_counts(const ModelState& s, KeptTermsOf<Real>& t) {
    const bool ordered = Arithmetic<Real>::batched &&
                         t.by_count.size() == static_cast<size_t>(t.alleles_per_pop * s.nb_pop);
    bool same_counts = ordered;
    int32_t max_total = 0, most = 0;
    for (int32_t j = 0; j < s.nb_pop; ++j) {
        for (int32_t i = 0; i < s.nb_locus; ++i) {
            const int32_t total = s.pop_data[j].allele_total[i];
            const int32_t* data = counts_at(s, j, i);
            if (total <= memo_limit) max_total = std::max(max_total, total);
            if (total <= fact_limit) most = std::max(most, total);
            for (int32_t k = 0; k < s.allele_freq[i].nb_alleles; ++k) {
                const int32_t x = data[k];
                const int64_t slot = allele_slot(t, s.count_offset[i] + k, j);
                same_counts = same_counts && t.count[slot] == x;
                t.count[slot] = x;
                if (x <= fact_limit) most = std::max(most, x);
            }
        }
    }
    t.ln_fact.resize(static_cast<size_t>(most) + 1);
    for (int32_t n = 0; n <= most; ++n) t.ln_fact[n] = Arithmetic<Real>::ln_factorial_of(n);
    if constexpr (Arithmetic<Real>::batched) {
        if (!same_counts) order_by_count(s, t);
    }
    return max_total;
}

}  // namespace

uint64_t kept_terms_bytes(const ModelState& s, int32_t threads, size_t real_size) {
    uint64_t alleles = 0;
    for (int32_t i = 0; i < s.nb_locus; ++i)
        alleles += static_cast<uint64_t>(std::max(s.allele_freq[i].nb_alleles, 0));
    const uint64_t tile = static_cast<uint64_t>(tile_alleles);
    const uint64_t allele_slots = (alleles + tile - 1) / tile * tile;  // whole tiles
    const uint64_t loci = static_cast<uint64_t>(s.nb_locus);
    const uint64_t pops = static_cast<uint64_t>(s.nb_pop);
    const uint64_t per_term = sizeof(int32_t) + real_size;  // count, term
    const uint64_t block =
        threads > 1
            ? static_cast<uint64_t>(theta_rows(
                  threaded_theta_block(s.nb_pop, static_cast<int64_t>((loci + alleles) * real_size),
                                       threads),
                  threads))
            : 1;
    const uint64_t memo = uint64_t{memo_limit + 1} * (real_size + sizeof(uint32_t));
    // Double precision's slots by count, with their counts in that order, and
    // zero counts per population.
    const uint64_t order =
        real_size == sizeof(double)
            ? alleles * pops * (sizeof(int32_t) + sizeof(uint16_t)) + pops * sizeof(int64_t)
            : 0;
    // With threads, the allele-frequency move's two sets of trials and new terms.
    const uint64_t freq_block = std::max<uint64_t>(
        std::min<uint64_t>(loci, static_cast<uint64_t>(KeptTermsOf<double>{}.loci_per_block)),
        static_cast<uint64_t>(std::max(threads, 1)));
    const uint64_t freq_move =
        threads > 1
            ? 2 * freq_block *
                  (sizeof(FreqWords) + std::max(sizeof(FreqTrial<ext>), sizeof(FreqOutcome)) +
                   2 * pops * real_size)
            : 0;
    return freq_move + order + alleles * sizeof(double) + loci * pops * real_size +
           allele_slots * pops * per_term + block * (loci + alleles) * real_size +
           static_cast<uint64_t>(std::max(threads, 1)) * memo +
           (uint64_t{fact_limit} + 1) * real_size;
}

template <typename Real>
Real rebuild_kept_terms(const ModelState& s, KeptTermsOf<Real>& t) {
    size_arrays(s, t);
    // Sample sizes up to the largest the memo covers get an entry.
    const size_t memo_size = static_cast<size_t>(copy_counts(s, t)) + 1;
    t.memos.assign(static_cast<size_t>(std::max(t.threads, 1)), TotalMemo<Real>{});
    for (TotalMemo<Real>& memo : t.memos) {
        memo.value.assign(memo_size, 0);
        memo.stamp_of.assign(memo_size, 0);
    }

    std::vector<Real> lg_theta(s.nb_locus > 0 ? s.nb_pop : 0);
    for (size_t j = 0; j < lg_theta.size(); ++j)
        lg_theta[j] = Arithmetic<Real>::theta_part(s.theta[j]);
    int32_t most_alleles = 0;
    for (const FreqLocus& locus : s.allele_freq)
        most_alleles = std::max(most_alleles, locus.nb_alleles);
    // The terms of (i, j), through `terms` (most_alleles), added to acc.
    const auto pair_terms = [&](int32_t i, int32_t j, Real acc, Real* terms) {
        const int64_t pair = pair_index(s, i, j);
        const double theta = s.theta[j];
        const Real lg_total = Arithmetic<Real>::total_part(s.pop_data[j].allele_total[i], theta);
        acc =
            add_pair_terms(s, t, i, j, theta, lg_theta[j], lg_total, acc, t.pop_term[pair], terms);
        for (int32_t k = 0; k < s.allele_freq[i].nb_alleles; ++k)
            t.allele_term[allele_slot(t, s.count_offset[i] + k, j)] = terms[k];
        return acc;
    };

    Real acc = 0;
    if (!worth_threads(t, s.nb_locus, s.nb_pop)) {
        std::vector<Real> terms(static_cast<size_t>(most_alleles));
        for (int32_t i = 0; i < s.nb_locus; ++i) {
            for (int32_t j = 0; j < s.nb_pop; ++j) {
                acc = pair_terms(i, j, acc, terms.data());
            }
        }
        return acc;
    }
    // The terms of the loci in parallel, then their sum in the same order as
    // above, so that the total does not depend on the number of threads.
#pragma omp parallel num_threads(t.threads)
    {
        std::vector<Real> terms(static_cast<size_t>(most_alleles));
#pragma omp for schedule(static)
        for (int32_t i = 0; i < s.nb_locus; ++i) {
            for (int32_t j = 0; j < s.nb_pop; ++j) pair_terms(i, j, 0, terms.data());
        }
    }
    for (int32_t i = 0; i < s.nb_locus; ++i) {
        for (int32_t j = 0; j < s.nb_pop; ++j) {
            acc = acc + t.pop_term[pair_index(s, i, j)];
            for (int64_t a = s.count_offset[i]; a < s.count_offset[i + 1]; ++a)
                acc = acc + t.allele_term[allele_slot(t, a, j)];
        }
    }
    return acc;
}

template ext rebuild_kept_terms(const ModelState&, KeptTermsOf<ext>&);
template double rebuild_kept_terms(const ModelState&, KeptTermsOf<double>&);

}  // namespace tarvek
