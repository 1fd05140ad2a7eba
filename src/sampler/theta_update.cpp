#include "sampler/theta_update.h"

#include <omp.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numeric>
#include <type_traits>

#include "sampler/ln_rising_batch.h"
#include "sampler/thread_shares.h"

namespace tarvek {

namespace {

// The proposal of one population and the two partial sums it is judged by.
template <typename Real>
struct ThetaTrial {
    double proposed = 0;    // exp(step) theta
    double u = 0;           // the uniform of the acceptance test
    double ln_u = 0;        // ln u
    double prior = 0;       // the log ratio of the prior (prior_ratios)
    Real old_partial = 0;   // the population partial under its kept terms
    Real new_partial = 0;   // the population partial with the proposed theta
    bool accepted = false;  // set by the fast arithmetic's decision on a thread
};

// The population partial of j under its current kept terms; the fast
// arithmetic's is the sum of its population terms plus the sum of its allele
// terms.
template <typename Real>
Real kept_partial(const ModelState& s, const KeptTermsOf<Real>& t, int32_t j) {
    if constexpr (Arithmetic<Real>::batched) {
        return sum_terms(&t.pop_term[pair_index(s, 0, j)], s.nb_locus) + sum_allele_terms(t, j);
    }
    Real acc = 0;
    for (int32_t i = 0; i < s.nb_locus; ++i) {
        acc = acc + t.pop_term[pair_index(s, i, j)];
        for (int64_t a = s.count_offset[i]; a < s.count_offset[i + 1]; ++a)
            acc = acc + t.allele_term[allele_slot(t, a, j)];
    }
    return acc;
}

// Enters in `memo` the total part of every total of `totals` (count n) it
// has room for and lacks, each once, evaluated in batches of ln_rising_batch
// (the fast arithmetic's total_part) rather than one by one: with genotypes
// missing, the loci's totals differ, and on few loci most are new to the
// population's memo.
void remember_totals(TotalMemo<double>& memo, const int32_t* totals, int64_t n, double theta) {
    constexpr int64_t batch = 256;
    double a[batch], value[batch];
    int32_t x[batch];
    int64_t pending = 0;
    const auto enter = [&] {
        ln_rising_batch(a, x, value, pending);
        for (int64_t k = 0; k < pending; ++k) memo.value[size_t(x[k])] = value[k];
        pending = 0;
    };
    for (int64_t i = 0; i < n; ++i) {
        const int32_t total = totals[i];
        if (total < 0 || size_t(total) >= memo.value.size() || memo.stamp_of[total] == memo.stamp)
            continue;
        memo.stamp_of[total] = memo.stamp;
        a[pending] = theta;
        x[pending++] = total;
        if (pending == batch) enter();
    }
    if (pending > 0) enter();
}

// Where part `part` of `parts` of n items starts (and part - 1 ends).
int64_t part_start(int64_t n, int32_t part, int32_t parts) {
    return n * part / parts;
}

// The fast arithmetic's new terms of population j with `theta`, for the
// ranks [rank_first, rank_end) of its order by count and the loci
// [locus_first, locus_end): the allele terms of nonzero counts in batches of
// ln_rising_terms, each at its rank in allele_out (a zero count's term is 0,
// and its rank is left as it is), then the population terms. Each term
// depends on its own count and frequency only, so the terms are the same
// however the ranks and loci are cut.
void fast_terms(const ModelState& s, const KeptTermsOf<double>& t, TotalMemo<double>& memo,
                int32_t j, double theta, int64_t rank_first, int64_t rank_end, int32_t locus_first,
                int32_t locus_end, double* pop_out, double* allele_out) {
    const int64_t first_rank = j * t.alleles_per_pop;
    const int32_t* order = &t.by_count[first_rank];
    const uint16_t* count = &t.count_by_rank[first_rank];
    constexpr int64_t batch = 512;
    const auto fact_size = static_cast<int64_t>(t.ln_fact.size());
    for (int64_t first = std::max(t.zero_counts[j], rank_first); first < rank_end; first += batch) {
        const int64_t n = std::min(batch, rank_end - first);
        uint16_t most = 0;
        for (int64_t r = 0; r < n; ++r) most = std::max(most, count[first + r]);
        if (most != wide_count && most < fact_size) {
            ln_rising_terms(theta, t.freq.data(), order + first, count + first, t.ln_fact.data(),
                            allele_out + first, n);
            continue;
        }
        for (int64_t r = first; r < first + n; ++r) {  // a count beyond the table of ln n!
            const int32_t allele = order[r];
            const int32_t x =
                count[r] == wide_count ? t.count[allele_slot(t, allele, j)] : count[r];
            allele_out[r] =
                Arithmetic<double>::allele_term(x, ln_fact_of(t, x), theta, t.freq[allele]);
        }
    }
    const int32_t* total = s.pop_data[j].allele_total.data();
    remember_totals(memo, total + locus_first, locus_end - locus_first, theta);
    for (int32_t i = locus_first; i < locus_end; ++i) {
        const int32_t n = total[i];
        pop_out[i] = (0 + ln_fact_of(t, n)) - ln_gamma_total(memo, n, theta);
    }
}

// Part `part` of `parts` of the new terms of population j with `theta`: its
// share of the loci (and, in the fast arithmetic, of the order by count).
// The terms go to pop_out (nb_locus) and allele_out (alleles_per_pop): by
// allele in the exact arithmetic, by rank in the fast one.
template <typename Real>
void new_terms(const ModelState& s, const KeptTermsOf<Real>& t, TotalMemo<Real>& memo, int32_t j,
               double theta, int32_t part, int32_t parts, Real* pop_out, Real* allele_out) {
    start_partial(memo);
    const auto locus_first = static_cast<int32_t>(part_start(s.nb_locus, part, parts));
    const auto locus_end = static_cast<int32_t>(part_start(s.nb_locus, part + 1, parts));
    if constexpr (Arithmetic<Real>::batched) {
        fast_terms(s, t, memo, j, theta, part_start(t.alleles_per_pop, part, parts),
                   part_start(t.alleles_per_pop, part + 1, parts), locus_first, locus_end, pop_out,
                   allele_out);
    } else {
        const Real lg_theta = Arithmetic<Real>::theta_part(theta);
        for (int32_t i = locus_first; i < locus_end; ++i) {
            const Real lg_total = ln_gamma_total(memo, s.pop_data[j].allele_total[i], theta);
            add_pair_terms(s, t, i, j, theta, lg_theta, lg_total, Real{0}, pop_out[i],
                           &allele_out[s.count_offset[i]]);
        }
    }
}

// The population partial of j's new terms pop_out and allele_out: the fast
// arithmetic's as the sum of its population terms plus the sum of its allele
// terms of nonzero counts in the order of their ranks, the exact one's locus
// by locus as kept_partial sums the kept terms.
template <typename Real>
Real new_terms_sum(const ModelState& s, const KeptTermsOf<Real>& t, int32_t j, const Real* pop_out,
                   const Real* allele_out) {
    if constexpr (Arithmetic<Real>::batched) {
        const int64_t zeros = t.zero_counts[j];
        return sum_terms(pop_out, s.nb_locus) +
               sum_terms(allele_out + zeros, t.alleles_per_pop - zeros);
    }
    Real acc = 0;
    for (int32_t i = 0; i < s.nb_locus; ++i) {
        acc = acc + pop_out[i];
        for (int64_t a = s.count_offset[i]; a < s.count_offset[i + 1]; ++a)
            acc = acc + allele_out[a];
    }
    return acc;
}

// The population partial of j with `theta`; its terms go to pop_out
// (nb_locus) and allele_out (alleles_per_pop).
template <typename Real>
Real new_partial(const ModelState& s, const KeptTermsOf<Real>& t, TotalMemo<Real>& memo, int32_t j,
                 double theta, Real* pop_out, Real* allele_out) {
    new_terms(s, t, memo, j, theta, 0, 1, pop_out, allele_out);
    return new_terms_sum(s, t, j, pop_out, allele_out);
}

// Draws the trials of populations first to first + count - 1, in order:
// each its step, then its uniform.
template <typename Real>
void draw_trials(const ModelState& s, MtGenerator& g, int32_t first, int32_t count,
                 ThetaTrial<Real>* trials) {
    for (int32_t b = 0; b < count; ++b) {
        const double step = rand_normal(g, 0.0, s.var_prop_theta);
        trials[b].proposed = std::exp(step) * s.theta[first + b];
        trials[b].u = uniform_open(g);
    }
}

// ln u and the log ratio of the prior of the trials of populations first to
// first + count - 1, whose theta no move changes before their decisions: ln
// theta is normal with mean mu_j and variance sigma2. The fast arithmetic
// takes the three ln of each trial eight at a time (ln_eight), the exact one
// one by one.
template <typename Real>
void prior_ratios(const ModelState& s, int32_t first, int32_t count, ThetaTrial<Real>* trials) {
    std::vector<double> ln(3 * static_cast<size_t>(count) + 8, 1.0);
    for (int32_t b = 0; b < count; ++b) {
        ln[3 * b] = s.theta[first + b];
        ln[3 * b + 1] = trials[b].proposed;
        ln[3 * b + 2] = trials[b].u;
    }
    for (size_t k = 0; k < 3 * static_cast<size_t>(count); k += 8) {
        if constexpr (Arithmetic<Real>::batched) {
            double in[8];
            std::copy_n(&ln[k], 8, in);
            ln_eight(in, &ln[k]);
        } else {
            for (size_t m = k; m < k + 8; ++m) ln[m] = std::log(ln[m]);
        }
    }
    for (int32_t b = 0; b < count; ++b) {
        const double ln_old = ln[3 * b], ln_new = ln[3 * b + 1];
        trials[b].prior =
            (ln_old - ln_new) * ((ln_new + ln_old) - 2 * s.mu[first + b]) / (2 * s.sigma2);
        trials[b].ln_u = ln[3 * b + 2];
    }
}

// Copies part `part` of `parts` of population j's new terms, pop_new and
// allele_new (by rank in the fast arithmetic, whose zero counts' terms stay
// 0), over its kept terms.
template <typename Real>
void keep_terms(const ModelState& s, KeptTermsOf<Real>& t, int32_t j, int32_t part, int32_t parts,
                const Real* pop_new, const Real* allele_new) {
    const int64_t locus_first = part_start(s.nb_locus, part, parts);
    std::copy(pop_new + locus_first, pop_new + part_start(s.nb_locus, part + 1, parts),
              t.pop_term.begin() + pair_index(s, 0, j) + locus_first);
    const int64_t rank_first = part_start(t.alleles_per_pop, part, parts);
    const int64_t rank_end = part_start(t.alleles_per_pop, part + 1, parts);
    if constexpr (Arithmetic<Real>::batched) {
        const int32_t* order = &t.by_count[j * t.alleles_per_pop];
        for (int64_t r = std::max(t.zero_counts[j], rank_first); r < rank_end; ++r)
            t.allele_term[allele_slot(t, order[r], j)] = allele_new[r];
        return;
    }
    for_each_run(t, j, rank_first, rank_end, [&](int64_t a, int64_t slot, int64_t n) {
        std::copy_n(allele_new + a, n, t.allele_term.begin() + slot);
    });
}

// Sets population j's theta to the accepted trial's and counts the
// acceptance; its terms are left to the caller.
template <typename Real>
void accept(ModelState& s, int32_t j, const ThetaTrial<Real>& trial) {
    s.theta[j] = trial.proposed;
    s.acc_theta[j] += 1;
}

// Keeps the trial of population j, with its new terms in pop_new and
// allele_new; log_lik is left to the caller.
template <typename Real>
void keep(ModelState& s, KeptTermsOf<Real>& t, int32_t j, const ThetaTrial<Real>& trial,
          const Real* pop_new, const Real* allele_new) {
    accept(s, j, trial);
    keep_terms(s, t, j, 0, 1, pop_new, allele_new);
}

// The fast arithmetic's decision on the trial of population j, all but the
// change of log_lik and the keeping of its new terms, which an accepted trial
// (the value returned) leaves to the caller. It depends only on j's own
// values (the change of the likelihood is the difference of the two
// partials), so the threads decide their populations and log_lik takes the
// changes afterwards, in order.
bool settle(ModelState& s, int32_t j, ThetaTrial<double>& trial) {
    const double change = trial.new_partial - trial.old_partial;
    trial.accepted = trial.ln_u <= trial.prior + change;
    if (trial.accepted) accept(s, j, trial);
    return trial.accepted;
}

// log_lik after a settled trial.
void add_change(ModelState& s, const ThetaTrial<double>& trial) {
    if (trial.accepted) s.log_lik = s.log_lik + (trial.new_partial - trial.old_partial);
}

// Accepts or rejects the trial of population j, with its new terms in
// pop_new and allele_new.
template <typename Real>
void decide(ModelState& s, KeptTermsOf<Real>& t, int32_t j, ThetaTrial<Real>& trial,
            const Real* pop_new, const Real* allele_new) {
    if constexpr (Arithmetic<Real>::settles_on_thread) {
        if (settle(s, j, trial)) keep_terms(s, t, j, 0, 1, pop_new, allele_new);
        add_change(s, trial);
    } else {
        const ext saved = s.log_lik;
        s.log_lik = (saved - trial.old_partial) + trial.new_partial;
        const double r = static_cast<double>(trial.prior + (s.log_lik - saved));
        if (trial.ln_u <= r)
            keep(s, t, j, trial, pop_new, allele_new);
        else
            s.log_lik = saved;
    }
}

// The parts each population of a block of `count` is cut into on the threads
// of `t`. Whole populations (one part) while they keep the threads busy nine
// tenths of the time or more; else enough parts for them to share evenly
// among the threads, as far as parts of least_work / 4 terms.
template <typename Real>
int32_t theta_parts(const KeptTermsOf<Real>& t, const ModelState& s, int32_t count) {
    const int64_t threads = t.threads;
    const int64_t rounds = (count + threads - 1) / threads;
    if (10 * int64_t{count} >= 9 * threads * rounds) return 1;
    const int64_t even = threads / std::gcd(int64_t{count}, threads);
    const int64_t terms = s.nb_locus + t.alleles_per_pop;
    const int64_t most = std::max<int64_t>(1, terms * 4 / std::max<int64_t>(t.least_work, 1));
    return static_cast<int32_t>(std::min(even, most));
}

// Populations proposed, evaluated on the threads and decided: in the fast
// arithmetic each on its thread, log_lik taking the changes afterwards in
// population order; in the exact one, whose decisions read log_lik, in
// population order afterwards. Populations too few to keep the threads busy
// are cut into parts: the threads first make the new terms part by part,
// then sum and decide them population by population, in the same order as
// whole, so that the values are the same for any number of threads.
template <typename Real>
void update_block(ModelState& s, KeptTermsOf<Real>& t, MtGenerator& g, int32_t first, int32_t count,
                  std::vector<ThetaTrial<Real>>& trials) {
    Real* pop_new = t.theta_pop_new.data();
    Real* allele_new = t.theta_allele_new.data();
    draw_trials(s, g, first, count, trials.data());
    prior_ratios(s, first, count, trials.data());
    const int64_t pops = s.nb_locus, alleles = t.alleles_per_pop;
    const int32_t parts = theta_parts(t, s, count);
    ThreadShares shares = make_shares(count, t.threads, 1);
    ThreadShares part_shares = make_shares(parts > 1 ? count * (parts + 1) : 0, t.threads, 1);
    ThreadShares keep_shares = make_shares(parts > 1 ? count * parts : 0, t.threads, 1);
#pragma omp parallel num_threads(t.threads)
    {
        const int thread = omp_get_thread_num();
        TotalMemo<Real>& memo = t.memos[static_cast<size_t>(thread)];
        if (parts == 1) {
            take_shares(shares, thread, [&](int32_t b) {
                // The fast arithmetic settles a population on its thread at
                // once, so each thread reuses its own new terms, which stay in
                // its cache.
                const int64_t slot = Arithmetic<Real>::settles_on_thread ? thread : b;
                Real* pop_out = &pop_new[slot * pops];
                Real* allele_out = &allele_new[slot * alleles];
                trials[b].old_partial = kept_partial(s, t, first + b);
                trials[b].new_partial =
                    new_partial(s, t, memo, first + b, trials[b].proposed, pop_out, allele_out);
                if constexpr (Arithmetic<Real>::settles_on_thread) {
                    if (settle(s, first + b, trials[b]))
                        keep_terms(s, t, first + b, 0, 1, pop_out, allele_out);
                }
            });
        } else {
            // The new terms part by part, and beside them the sums of the kept
            // ones; then the sums of the new terms and the decisions; then, in
            // the fast arithmetic, the accepted terms kept part by part.
            take_shares(part_shares, thread, [&](int32_t item) {
                const int32_t b = item / (parts + 1), part = item % (parts + 1);
                if (part == parts)
                    trials[b].old_partial = kept_partial(s, t, first + b);
                else
                    new_terms(s, t, memo, first + b, trials[b].proposed, part, parts,
                              &pop_new[b * pops], &allele_new[b * alleles]);
            });
#pragma omp barrier
            take_shares(shares, thread, [&](int32_t b) {
                trials[b].new_partial =
                    new_terms_sum(s, t, first + b, &pop_new[b * pops], &allele_new[b * alleles]);
                if constexpr (Arithmetic<Real>::settles_on_thread) settle(s, first + b, trials[b]);
            });
            if constexpr (Arithmetic<Real>::settles_on_thread) {
#pragma omp barrier
                take_shares(keep_shares, thread, [&](int32_t item) {
                    const int32_t b = item / parts;
                    if (trials[b].accepted)
                        keep_terms(s, t, first + b, item % parts, parts, &pop_new[b * pops],
                                   &allele_new[b * alleles]);
                });
            }
        }
    }
    for (int32_t b = 0; b < count; ++b) {
        if constexpr (Arithmetic<Real>::settles_on_thread)
            add_change(s, trials[b]);
        else
            decide(s, t, first + b, trials[b], &pop_new[b * pops], &allele_new[b * alleles]);
    }
}

}  // namespace

template <typename Real>
void update_theta(ModelState& s, KeptTermsOf<Real>& kept, MtGenerator& g) {
    assert(fits(kept, s));
    const int32_t block = theta_block(kept, s);
    const int64_t rows = theta_rows(block, kept.threads);
    // Made with the terms; only a change of the thread count since makes them again.
    if (kept.theta_pop_new.size() < static_cast<size_t>(rows * s.nb_locus) ||
        kept.theta_allele_new.size() < static_cast<size_t>(rows * kept.alleles_per_pop)) {
        kept.theta_pop_new.assign(static_cast<size_t>(rows * s.nb_locus), Real{});
        kept.theta_allele_new.assign(static_cast<size_t>(rows * kept.alleles_per_pop), Real{});
    }
    Real* pop_new = kept.theta_pop_new.data();
    Real* allele_new = kept.theta_allele_new.data();
    if (block > 1) {
        std::vector<ThetaTrial<Real>> trials(static_cast<size_t>(block));
        for (int32_t first = 0; first < s.nb_pop; first += block)
            update_block(s, kept, g, first, std::min(block, s.nb_pop - first), trials);
        return;
    }
    // Every population's words first: no draw depends on a decision.
    std::vector<ThetaTrial<Real>> trials(static_cast<size_t>(s.nb_pop));
    draw_trials(s, g, 0, s.nb_pop, trials.data());
    prior_ratios(s, 0, s.nb_pop, trials.data());
    for (int32_t j = 0; j < s.nb_pop; ++j) {
        ThetaTrial<Real>& trial = trials[j];
        trial.old_partial = kept_partial(s, kept, j);
        trial.new_partial =
            new_partial(s, kept, kept.memos[0], j, trial.proposed, pop_new, allele_new);
        decide(s, kept, j, trial, pop_new, allele_new);
    }
}

template void update_theta(ModelState&, KeptTermsOf<ext>&, MtGenerator&);
template void update_theta(ModelState&, KeptTermsOf<double>&, MtGenerator&);

}  // namespace tarvek
