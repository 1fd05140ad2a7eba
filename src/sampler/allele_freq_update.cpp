#include "sampler/allele_freq_update.h"

#include <omp.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <type_traits>

#include "sampler/ln_rising_batch.h"
#include "sampler/thread_shares.h"

namespace tarvek {

namespace {

// Width of the window of half-width delta around p_b, cut at 0 and at p_b + p_q.
double window_width(double pb, double pq, double delta, double& lower) {
    lower = std::max(pb - delta, 0.0);
    return std::min(pb + delta, pb + pq) - lower;
}

// Draws the words of locus i: the two alleles and the two uniforms.
void draw(const ModelState& s, MtGenerator& g, int32_t i, FreqWords& words) {
    const uint32_t last = static_cast<uint32_t>(s.allele_freq[i].nb_alleles - 1);
    words.b = static_cast<int32_t>(rand_int(g, last));
    do {
        words.q = static_cast<int32_t>(rand_int(g, last));
    } while (words.q == words.b);
    words.u_step = uniform_open(g);
    words.u = uniform_open(g);
}

// A trial with `words`, to be evaluated.
template <typename Real>
FreqTrial<Real> trial_of(const FreqWords& words) {
    FreqTrial<Real> trial;
    trial.b = words.b;
    trial.q = words.q;
    trial.u_step = words.u_step;
    trial.u = words.u;
    return trial;
}

// The fast arithmetic's partials of locus i's trial: the new terms of b and q
// of a run of populations at a time by ln_rising_batch, which gives a zero
// count's term as 0, each term by itself. Each partial is summed by
// sum_terms, in population order, b before q.
void fast_partials(const ModelState& s, const KeptTermsOf<double>& t, int32_t i,
                   FreqTrial<double>& trial, double* terms_new) {
    constexpr int32_t run = 64;  // populations per batch
    double a[2 * run], ln_fact[2 * run], old_terms[2 * run], value[2 * run];
    int32_t x[2 * run], where[2 * run];
    const auto groups_of = [](int32_t terms) { return (terms + 7) / 8; };
    const int64_t slot_b = locus_allele_slot(s, t, i, trial.b);
    const int64_t slot_q = locus_allele_slot(s, t, i, trial.q);
    TermSums old_sums, new_sums;
    for (int32_t first = 0; first < s.nb_pop; first += run) {
        const int32_t count = std::min(run, s.nb_pop - first);
        double* out = &terms_new[2 * first];
        for (int32_t r = 0; r < count; ++r) {
            const int32_t j = first + r;
            const int64_t b = slot_b + j * tile_alleles, q = slot_q + j * tile_alleles;
            old_terms[2 * r] = t.allele_term[b];
            old_terms[2 * r + 1] = t.allele_term[q];
            x[2 * r] = t.count[b];
            x[2 * r + 1] = t.count[q];
            a[2 * r] = s.theta[j] * trial.new_pb;
            a[2 * r + 1] = s.theta[j] * trial.new_pq;
        }
        int32_t nonzero = 0;
        for (int32_t k = 0; k < 2 * count; ++k) {
            ln_fact[k] = ln_fact_of(t, x[k]);
            nonzero += x[k] != 0;
        }
        if (groups_of(nonzero) < groups_of(2 * count)) {
            // Zero counts (many alleles, or populations without calls) fill
            // whole groups: only the nonzero ones are evaluated.
            int32_t filled = 0;
            for (int32_t k = 0; k < 2 * count; ++k) {
                a[filled] = a[k];
                x[filled] = x[k];
                where[filled] = k;
                out[k] = 0;
                filled += x[k] != 0;
            }
            ln_rising_batch(a, x, value, filled);
            for (int32_t f = 0; f < filled; ++f) out[where[f]] = value[f] - ln_fact[where[f]];
        } else {
            ln_rising_batch(a, x, out, 2 * count);
            for (int32_t k = 0; k < 2 * count; ++k) out[k] -= ln_fact[k];
        }
        // A whole run is a multiple of 4 terms, so the four sums stay in step.
        add_terms(old_sums, old_terms, 2 * count);
        add_terms(new_sums, out, 2 * count);
    }
    trial.old_partial = total_of(old_sums);
    trial.new_partial = total_of(new_sums);
}

// The proposal of locus i and both its partials; the new terms go to
// `terms_new` (two per population).
template <typename Real>
void evaluate(const ModelState& s, const KeptTermsOf<Real>& t, int32_t i, FreqTrial<Real>& trial,
              Real* terms_new) {
    const double* p = s.allele_freq[i].allele.data();
    const double pb = p[trial.b];
    const double pq = p[trial.q];
    double lower;
    const double forward = window_width(pb, pq, s.var_prop_p, lower);
    trial.new_pb = trial.u_step * forward + lower;
    trial.new_pq = (pb - trial.new_pb) + pq;
    double reverse_lower;
    const double reverse = window_width(trial.new_pb, trial.new_pq, s.var_prop_p, reverse_lower);
    if constexpr (Arithmetic<Real>::batched) {
        // The seven ln of the decision in one vector ln.
        const double in[8] = {trial.u, forward, reverse, trial.new_pb, trial.new_pq, pb, pq, 1};
        double ln[8];
        ln_eight(in, ln);
        trial.ln_u = ln[0];
        trial.log_forward = ln[1];
        trial.log_reverse = ln[2];
        trial.prior = 1 * (ln[3] + ln[4] - ln[5] - ln[6]);
        fast_partials(s, t, i, trial, terms_new);
        return;
    }
    trial.ln_u = std::log(trial.u);
    trial.log_forward = std::log(forward);
    trial.log_reverse = std::log(reverse);
    trial.prior =
        1 * (std::log(trial.new_pb) + std::log(trial.new_pq) - std::log(pb) - std::log(pq));
    const int64_t slot_b = locus_allele_slot(s, t, i, trial.b);
    const int64_t slot_q = locus_allele_slot(s, t, i, trial.q);
    Real old_acc = 0, new_acc = 0;
    for (int32_t j = 0; j < s.nb_pop; ++j) {
        const int64_t b = slot_b + j * tile_alleles, q = slot_q + j * tile_alleles;
        old_acc = old_acc + t.allele_term[b];
        old_acc = old_acc + t.allele_term[q];
        const double theta = s.theta[j];
        const int32_t n_b = t.count[b], n_q = t.count[q];
        const Real term_b = allele_term_of(n_b, ln_fact_of(t, n_b), theta, trial.new_pb);
        const Real term_q = allele_term_of(n_q, ln_fact_of(t, n_q), theta, trial.new_pq);
        terms_new[2 * j] = term_b;
        terms_new[2 * j + 1] = term_q;
        new_acc = new_acc + term_b;
        new_acc = new_acc + term_q;
    }
    trial.old_partial = old_acc;
    trial.new_partial = new_acc;
}

// Sets the frequencies of locus i and their terms to those of the trial.
template <typename Real>
void keep(ModelState& s, KeptTermsOf<Real>& t, int32_t i, const FreqTrial<Real>& trial,
          const Real* terms_new) {
    std::vector<double>& p = s.allele_freq[i].allele;
    p[trial.b] = trial.new_pb;
    p[trial.q] = trial.new_pq;
    t.freq[s.count_offset[i] + trial.b] = trial.new_pb;
    t.freq[s.count_offset[i] + trial.q] = trial.new_pq;
    const int64_t slot_b = locus_allele_slot(s, t, i, trial.b);
    const int64_t slot_q = locus_allele_slot(s, t, i, trial.q);
    for (int32_t j = 0; j < s.nb_pop; ++j) {
        t.allele_term[slot_b + j * tile_alleles] = terms_new[2 * j];
        t.allele_term[slot_q + j * tile_alleles] = terms_new[2 * j + 1];
    }
}

// The fast arithmetic's decision on the trial of locus i, all but the change
// of log_lik and the count of acceptances. It depends only on the locus's own
// values (the change of the likelihood is the difference of the two
// partials), so the threads decide their loci and log_lik takes the changes
// afterwards, in locus order.
void settle(ModelState& s, KeptTermsOf<double>& t, int32_t i, FreqTrial<double>& trial,
            const double* terms_new) {
    const double change = trial.new_partial - trial.old_partial;
    const double r = (trial.log_forward + change - trial.log_reverse) + trial.prior;
    trial.accepted = trial.ln_u <= r;
    if (trial.accepted) keep(s, t, i, trial, terms_new);
}

FreqOutcome outcome_of(const FreqTrial<double>& trial) {
    return {trial.new_partial - trial.old_partial, trial.accepted};
}

// log_lik and the count of acceptances after a settled trial.
void add_change(ModelState& s, const FreqOutcome& outcome) {
    if (!outcome.accepted) return;
    s.acc_p += 1;
    s.log_lik = s.log_lik + outcome.change;
}

// Accepts or rejects the trial of locus i: the likelihood with the Hastings
// term of the asymmetric windows, then the prior, proportional to the
// product of the frequencies.
template <typename Real>
void decide(ModelState& s, KeptTermsOf<Real>& t, int32_t i, FreqTrial<Real>& trial,
            const Real* terms_new) {
    if constexpr (Arithmetic<Real>::settles_on_thread) {
        settle(s, t, i, trial, terms_new);
        add_change(s, outcome_of(trial));
    } else {
        const ext saved = s.log_lik;
        s.log_lik = (saved - trial.old_partial) + trial.new_partial;
        const double r = static_cast<double>(
            (trial.log_forward + (s.log_lik - saved) - trial.log_reverse) + trial.prior);
        if (trial.ln_u <= r) {
            s.acc_p += 1;
            keep(s, t, i, trial, terms_new);
        } else {
            s.log_lik = saved;
        }
    }
}

bool movable(const ModelState& s, int32_t i) {
    return s.allele_freq[i].nb_alleles >= 2;
}

// Block by block: the words of every locus of a block are drawn in order,
// their partials computed on the threads (each locus reads only its own
// frequencies and terms), then they are decided in locus order; in the fast
// arithmetic, whose decisions do not read log_lik, each locus is decided on
// its thread, which reports only the outcome, and log_lik takes the changes
// in locus order. No word depends on a decision and no locus on another's,
// so while the threads evaluate block k, the first thread also finishes
// block k - 1 and then draws block k + 1: the words and the decisions keep
// their order and only overlap with the evaluations. Two sets of words and
// trials or outcomes take turns. What passes between the threads is kept
// small, as each cache line of it moves from one core's cache to another's.
template <typename Real>
void update_threaded(ModelState& s, KeptTermsOf<Real>& t, MtGenerator& g) {
    const int32_t block = std::min(s.nb_locus, std::max(1, t.loci_per_block));
    // The first block is an eighth of the others: its words are drawn before
    // any evaluation.
    const int32_t lead = std::max(1, block / 8);
    const int32_t blocks = 1 + (std::max(0, s.nb_locus - lead) + block - 1) / block;
    const size_t per_locus = 2 * static_cast<size_t>(s.nb_pop);
    constexpr bool fast = Arithmetic<Real>::settles_on_thread;
    // Loci of one set; the fast arithmetic's threads each reuse the new terms
    // of one of them.
    const size_t side = static_cast<size_t>(std::max(block, t.threads));
    if (t.freq_words.size() < 2 * side) t.freq_words.resize(2 * side);
    if (fast && t.freq_outcomes.size() < 2 * side) t.freq_outcomes.resize(2 * side);
    if (!fast && t.freq_trials.size() < 2 * side) t.freq_trials.resize(2 * side);
    if (t.freq_terms_new.size() < 2 * side * per_locus)
        t.freq_terms_new.resize(2 * side * per_locus);
    FreqWords* words[2] = {t.freq_words.data(), t.freq_words.data() + side};
    FreqOutcome* outcomes[2] = {t.freq_outcomes.data(), t.freq_outcomes.data() + side};
    FreqTrial<Real>* trials[2] = {t.freq_trials.data(), t.freq_trials.data() + side};
    Real* terms_new[2] = {t.freq_terms_new.data(), t.freq_terms_new.data() + side * per_locus};
    const auto first_of = [&](int32_t k) { return k == 0 ? 0 : lead + (k - 1) * block; };
    const auto count_of = [&](int32_t k) {
        return std::min(k == 0 ? lead : block, s.nb_locus - first_of(k));
    };
    const auto draw_block = [&](int32_t k) {
        for (int32_t b = 0; b < count_of(k); ++b)
            if (movable(s, first_of(k) + b)) draw(s, g, first_of(k) + b, words[k % 2][b]);
    };
    const auto decide_block = [&](int32_t k) {
        for (int32_t b = 0; b < count_of(k); ++b) {
            if (!movable(s, first_of(k) + b)) continue;
            if constexpr (fast)
                add_change(s, outcomes[k % 2][b]);
            else
                decide(s, t, first_of(k) + b, trials[k % 2][b],
                       &terms_new[k % 2][static_cast<size_t>(b) * per_locus]);
        }
    };
    draw_block(0);
    for (int32_t k = 0; k < blocks; ++k) {
        const FreqWords* word = words[k % 2];
        FreqOutcome* outcome = outcomes[k % 2];
        FreqTrial<Real>* trial = trials[k % 2];
        Real* terms = terms_new[k % 2];
        const int32_t first = first_of(k), count = count_of(k);
        ThreadShares shares = make_shares(count, t.threads, 16);
#pragma omp parallel num_threads(t.threads)
        {
            const int thread = omp_get_thread_num();
#pragma omp master
            {
                if (k > 0) decide_block(k - 1);
                if (k + 1 < blocks) draw_block(k + 1);
            }
            take_shares(shares, thread, [&](int32_t b) {
                if (!movable(s, first + b)) return;
                // The fast arithmetic settles a locus on its thread at once,
                // so each thread reuses its own new terms.
                if constexpr (fast) {
                    Real* new_terms = &terms[static_cast<size_t>(thread) * per_locus];
                    FreqTrial<double> here = trial_of<double>(word[b]);
                    evaluate(s, t, first + b, here, new_terms);
                    settle(s, t, first + b, here, new_terms);
                    outcome[b] = outcome_of(here);
                } else {
                    trial[b] = trial_of<Real>(word[b]);
                    evaluate(s, t, first + b, trial[b], &terms[static_cast<size_t>(b) * per_locus]);
                }
            });
        }
    }
    decide_block(blocks - 1);
}

}  // namespace

template <typename Real>
void update_allele_freq(ModelState& s, KeptTermsOf<Real>& kept, MtGenerator& g) {
    assert(fits(kept, s));
    if (worth_threads(kept, s.nb_locus, s.nb_pop)) {
        update_threaded(s, kept, g);
        return;
    }
    FreqWords words;
    std::vector<Real> terms_new(2 * static_cast<size_t>(s.nb_pop));
    for (int32_t i = 0; i < s.nb_locus; ++i) {
        // A locus with a single allele has nothing to move and takes no words.
        if (!movable(s, i)) continue;
        draw(s, g, i, words);
        FreqTrial<Real> trial = trial_of<Real>(words);
        evaluate(s, kept, i, trial, terms_new.data());
        decide(s, kept, i, trial, terms_new.data());
    }
}

template void update_allele_freq(ModelState&, KeptTermsOf<ext>&, MtGenerator&);
template void update_allele_freq(ModelState&, KeptTermsOf<double>&, MtGenerator&);

}  // namespace tarvek
