// The sampler's kept likelihood terms: every ln Gamma term of the current
// state, kept so that a move re-sums the old partial instead of evaluating
// ln Gamma again, and updated only when a move is accepted.
//
// The terms are owned beside the model state, built by log_likelihood from
// the data and the current parameters, and then kept current by the moves
// that receive them. Whoever changes the counts, theta or the allele
// frequencies by other means builds them anew with log_likelihood.
//
// `Real` is the arithmetic of the terms: ext (exact) or double (fast).
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "input/model_state.h"
#include "sampler/arithmetic.h"
#include "sampler/freq_trial.h"
#include "sampler/likelihood.h"

namespace tarvek {

// ln Gamma(n + theta) of the population partial being computed, by n, so that
// loci with the same sample size share one evaluation; an entry is current
// when its stamp equals `stamp`.
template <typename Real>
struct TotalMemo {
    std::vector<Real> value;
    std::vector<uint32_t> stamp_of;
    uint32_t stamp = 0;
};

// The per-allele arrays (count, allele_term) are cut into
// tiles of tile_alleles alleles, numbered over all loci (count_offset[i] +
// k); a tile holds its alleles for every population, population by
// population. So a population's terms are runs of tile_alleles terms in a
// row, which the theta move reads in turn, and the allele-frequency move
// finds an allele's terms for every population within one tile of a few KB,
// rather than one per population spread over the whole array. The per-pair
// arrays are laid out population by population.
constexpr int64_t tile_alleles = 64;

template <typename Real>
struct KeptTermsOf {
    int32_t threads = 1;        // threads the moves may use (1: no threads)
    int64_t least_work = 4096;  // the fewest (locus, population) pairs worth threads
    // Loci the allele-frequency move draws, evaluates on the threads and then
    // decides together: few enough parallel regions that waking the threads
    // costs little, and new terms of a few MB at most.
    int32_t loci_per_block = 2048;
    int64_t alleles_per_pop = 0;    // sum of K_i over the loci
    int64_t tile_slots = 0;         // slots of one tile: nb_pop * tile_alleles
    std::vector<Real> pop_term;     // pop_term(i, j) at [j * nb_locus + i]
    std::vector<int32_t> count;     // x_ijk at allele_slot(count_offset[i] + k, j)
    std::vector<Real> allele_term;  // allele_term(i, j, k), same layout
    std::vector<double> freq;       // p_ik at [count_offset[i] + k], as in the state
    // ln n! by n, from 0 to the largest count or total of the data (at most
    // fact_limit): one table for every pair and allele, rather than the ln n!
    // of each beside its count (ln_fact_of).
    std::vector<Real> ln_fact;
    // Double precision only: each population's alleles (0 to alleles_per_pop - 1)
    // with zero counts first, then stretch by stretch of 512 alleles, by
    // count within a stretch; and how many zero counts it has. The theta move
    // evaluates the terms in this order and writes its new terms by rank, in
    // a row: the zero counts' terms are 0, neighbours of like counts take the
    // same way through ln_rising_batch, and the frequencies read stay within
    // a few KB.
    // Made again only when the counts change.
    std::vector<int32_t> by_count;     // at [j * alleles_per_pop + r]
    std::vector<int64_t> zero_counts;  // nb_pop
    // The counts in that order, so that the theta move reads them in a row;
    // in 16 bits, as nearly every count fits: a count of wide_count or more is
    // kept as wide_count, and read from `count`.
    std::vector<uint16_t> count_by_rank;  // same layout as by_count
    std::vector<TotalMemo<Real>> memos;   // one per thread
    // The theta move's new terms of the populations it decides together (the
    // allele terms by allele in extended precision, by rank in double),
    // made with the other arrays so that no move allocates large arrays
    // during a run.
    std::vector<Real> theta_pop_new;     // theta_rows * nb_locus
    std::vector<Real> theta_allele_new;  // theta_rows * alleles_per_pop
    // The allele-frequency move's words, trials (the exact arithmetic's) or
    // outcomes (the fast one's) and new terms of the two blocks it has in
    // hand with threads (see allele_freq_update.cpp), made at its first sweep
    // and kept for the same reason.
    std::vector<FreqWords> freq_words;         // 2 * max(loci_per_block, threads)
    std::vector<FreqTrial<Real>> freq_trials;  // the same, or empty
    std::vector<FreqOutcome> freq_outcomes;    // the same, or empty
    std::vector<Real> freq_terms_new;          // the same * 2 * nb_pop
};

using KeptTerms = KeptTermsOf<ext>;
using FastKeptTerms = KeptTermsOf<double>;

// Builds every kept term from the data and the current parameters of `s`
// (keeping t.threads) and returns the full log-likelihood, summed locus by
// locus and, within a locus, population by population.
template <typename Real>
Real rebuild_kept_terms(const ModelState& s, KeptTermsOf<Real>& t);

// Whether `t` has the shape of the terms of `s` (built for its data).
template <typename Real>
bool fits(const KeptTermsOf<Real>& t, const ModelState& s) {
    return s.count_offset.size() == size_t(s.nb_locus) + 1 &&
           t.alleles_per_pop == s.count_offset.back() &&
           t.pop_term.size() == size_t(int64_t{s.nb_locus} * s.nb_pop);
}

// The mark in KeptTermsOf::count_by_rank of a count too wide for its 16 bits.
constexpr uint16_t wide_count = 0xFFFF;

// Counts and totals up to this have their ln n! in KeptTermsOf::ln_fact.
constexpr int32_t fact_limit = 1 << 16;

// ln n! in the arithmetic of `t`: from its table, or evaluated for a count
// beyond it (the same value either way).
template <typename Real>
Real ln_fact_of(const KeptTermsOf<Real>& t, int32_t n) {
    return n >= 0 && size_t(n) < t.ln_fact.size() ? t.ln_fact[size_t(n)]
                                                  : Arithmetic<Real>::ln_factorial_of(n);
}

// Index of (locus i, population j) in the per-pair arrays.
inline int64_t pair_index(const ModelState& s, int32_t i, int32_t j) {
    return int64_t{j} * s.nb_locus + i;
}

// Index of allele a (ModelState::count_offset[i] + k) of population j in the per-allele
// arrays. The same allele of population j + 1 is tile_alleles further on.
template <typename Real>
int64_t allele_slot(const KeptTermsOf<Real>& t, int64_t a, int32_t j) {
    return (a / tile_alleles) * t.tile_slots + j * tile_alleles + a % tile_alleles;
}

// Index of allele k of locus i of population 0; that of population j is
// j * tile_alleles further on.
template <typename Real>
int64_t locus_allele_slot(const ModelState& s, const KeptTermsOf<Real>& t, int32_t i, int32_t k) {
    return allele_slot(t, s.count_offset[i] + k, 0);
}

// Calls run(a, slot, n) for each run of population j's per-allele slots of
// the alleles first to end - 1, in allele order: alleles a to a + n - 1 are
// at slots slot to slot + n - 1, and a run ends at the end of a tile.
template <typename Real, typename Run>
void for_each_run(const KeptTermsOf<Real>& t, int32_t j, int64_t first, int64_t end, Run&& run) {
    for (int64_t a = first; a < end;) {
        const int64_t n = std::min(end - a, tile_alleles - a % tile_alleles);
        run(a, allele_slot(t, a, j), n);
        a += n;
    }
}

// The same for every allele of population j.
template <typename Real, typename Run>
void for_each_run(const KeptTermsOf<Real>& t, int32_t j, Run&& run) {
    for_each_run(t, j, 0, t.alleles_per_pop, std::forward<Run>(run));
}

// allele_term for a count x with ln x! given. A count of 0 gives
// (ln Gamma(theta p) - 0) - ln Gamma(theta p), exactly 0, so both ln Gamma are
// skipped.
template <typename Real>
Real allele_term_of(int32_t x, Real ln_fact_x, double theta, double p) {
    if (x == 0) return 0;
    return Arithmetic<Real>::allele_term(x, ln_fact_x, theta, p);
}

// The total part of the population term (see sampler/arithmetic.h) through
// `memo` when n has an entry there.
template <typename Real>
Real ln_gamma_total(TotalMemo<Real>& memo, int32_t n, double theta) {
    if (n < 0 || size_t(n) >= memo.value.size()) return Arithmetic<Real>::total_part(n, theta);
    if (memo.stamp_of[n] != memo.stamp) {
        memo.value[n] = Arithmetic<Real>::total_part(n, theta);
        memo.stamp_of[n] = memo.stamp;
    }
    return memo.value[n];
}

// Starts a new population partial: every memo entry is out of date.
template <typename Real>
void start_partial(TotalMemo<Real>& memo) {
    if (++memo.stamp == 0) {  // wrapped: forget every stamp
        std::fill(memo.stamp_of.begin(), memo.stamp_of.end(), 0);
        memo.stamp = 1;
    }
}

// Adds to acc, in order, pop_term(i, j) and allele_term(i, j, k) for every
// allele of (locus i, population j) with population j's theta set to `theta`,
// and stores each term in pop_out and allele_out[k]. lg_theta and
// lg_total_theta are the theta part and the total part (sampler/arithmetic.h).
template <typename Real>
Real add_pair_terms(const ModelState& s, const KeptTermsOf<Real>& t, int32_t i, int32_t j,
                    double theta, Real lg_theta, Real lg_total_theta, Real acc, Real& pop_out,
                    Real* allele_out) {
    const Real pop = (lg_theta + ln_fact_of(t, s.pop_data[j].allele_total[i])) - lg_total_theta;
    pop_out = pop;
    acc = acc + pop;
    const int64_t first = s.count_offset[i];
    const double* p = s.allele_freq[i].allele.data();
    const int32_t K = s.allele_freq[i].nb_alleles;
    for (int32_t k = 0; k < K; ++k) {
        const int64_t slot = allele_slot(t, first + k, j);
        const int32_t x = t.count[slot];
        const Real term = allele_term_of(x, ln_fact_of(t, x), theta, p[k]);
        allele_out[k] = term;
        acc = acc + term;
    }
    return acc;
}

// The fast arithmetic's sum of terms, in four running sums (term number mod
// 4) added at the end: a fixed order, and four additions in flight instead of
// one.
struct TermSums {
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
};

// Adds n terms to `sums`; n is a multiple of 4 unless these are the last.
inline void add_terms(TermSums& sums, const double* terms, int64_t n) {
    int64_t k = 0;
    for (; k + 4 <= n; k += 4) {
        sums.s0 += terms[k];
        sums.s1 += terms[k + 1];
        sums.s2 += terms[k + 2];
        sums.s3 += terms[k + 3];
    }
    for (; k < n; ++k) sums.s0 += terms[k];
}

inline double total_of(const TermSums& sums) {
    return (sums.s0 + sums.s1) + (sums.s2 + sums.s3);
}

inline double sum_terms(const double* terms, int64_t n) {
    TermSums sums;
    add_terms(sums, terms, n);
    return total_of(sums);
}

// sum_terms of population j's allele terms, in allele order.
inline double sum_allele_terms(const KeptTermsOf<double>& t, int32_t j) {
    static_assert(tile_alleles % 4 == 0, "runs must keep the four sums in step");
    TermSums sums;
    for_each_run(
        t, j, [&](int64_t, int64_t slot, int64_t n) { add_terms(sums, &t.allele_term[slot], n); });
    return total_of(sums);
}

// Whether a move over `items` items of `work` (locus, population) pairs each
// is worth spreading over the threads of `t`.
template <typename Real>
bool worth_threads(const KeptTermsOf<Real>& t, int64_t items, int64_t work) {
    return t.threads > 1 && items > 1 && items * work >= t.least_work;
}

// How many populations the theta move proposes and decides together when it
// uses `threads` threads, for nb_pop populations whose new terms take
// pop_bytes each: as many as fit in 16 MB, and at least four per thread. Each
// block wakes the threads once, which costs the more the shorter an
// iteration is.
inline int64_t threaded_theta_block(int64_t nb_pop, int64_t pop_bytes, int32_t threads) {
    const int64_t fit = (int64_t{16} << 20) / std::max<int64_t>(pop_bytes, 1);
    return std::min<int64_t>(nb_pop, std::max<int64_t>(int64_t{4} * threads, fit));
}

// The theta move's block for the terms `t` of `s` (1 without threads).
template <typename Real>
int32_t theta_block(const KeptTermsOf<Real>& t, const ModelState& s) {
    if (!worth_threads(t, s.nb_pop, s.nb_locus)) return 1;
    const int64_t pop_bytes = (s.nb_locus + t.alleles_per_pop) * int64_t{sizeof(Real)};
    return static_cast<int32_t>(threaded_theta_block(s.nb_pop, pop_bytes, t.threads));
}

// Rows of new terms the theta move keeps for a block of `block` populations:
// one per population, and one per thread at least, as the fast arithmetic's
// threads each reuse their own.
inline int64_t theta_rows(int64_t block, int32_t threads) {
    return block > 1 ? std::max<int64_t>(block, threads) : 1;
}

// Bytes rebuild_kept_terms allocates for the data of `s` with `threads`
// threads and terms of `real_size` bytes (the memo taken at its largest).
uint64_t kept_terms_bytes(const ModelState& s, int32_t threads, size_t real_size);

}  // namespace tarvek
