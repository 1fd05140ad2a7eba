#include "sampler/kept_terms.h"

#include <algorithm>

namespace tarvek {

namespace {

// Sample sizes up to this get an entry in the ln Gamma(n + theta) memo.
constexpr int32_t memo_limit = 1 << 16;

void size_arrays(const ModelState& s, KeptTerms& t) {
    const int64_t pairs = int64_t{s.nb_locus} * s.nb_pop;
    t.allele_offset.assign(s.nb_locus + 1, 0);
    for (int32_t i = 0; i < s.nb_locus; ++i)
        t.allele_offset[i + 1] = t.allele_offset[i] + s.allele_freq[i].nb_alleles;
    t.alleles_per_pop = t.allele_offset[s.nb_locus];
    const int64_t slots = t.alleles_per_pop * s.nb_pop;
    t.total.resize(pairs);
    t.ln_fact_total.resize(pairs);
    t.pop_term.resize(pairs);
    t.count.resize(slots);
    t.ln_fact_count.resize(slots);
    t.allele_term.resize(slots);
    t.new_pop_term.resize(s.nb_locus);
    t.new_allele_term.resize(std::max(t.alleles_per_pop, int64_t{2} * s.nb_pop));
}

// Copies the counts next to their ln n! and returns the largest sample size
// that the memo covers.
int32_t copy_counts(const ModelState& s, KeptTerms& t) {
    int32_t max_total = 0;
    for (int32_t j = 0; j < s.nb_pop; ++j) {
        for (int32_t i = 0; i < s.nb_locus; ++i) {
            const PopLocus& data = s.pop_data[j].locus[i];
            const int64_t pair = pair_index(s, i, j);
            t.total[pair] = data.allele_total;
            t.ln_fact_total[pair] = ln_factorial(data.allele_total);
            if (data.allele_total <= memo_limit) max_total = std::max(max_total, data.allele_total);
            const int64_t slot = allele_slot(t, i, j);
            for (int32_t k = 0; k < s.allele_freq[i].nb_alleles; ++k) {
                t.count[slot + k] = data.data_allele_count[k];
                t.ln_fact_count[slot + k] = ln_factorial(data.data_allele_count[k]);
            }
        }
    }
    return max_total;
}

}  // namespace

ext add_pair_terms(const ModelState& s, const KeptTerms& t, int32_t i, int32_t j, double theta,
                   ext lg_theta, ext lg_total_theta, ext acc, ext& pop_out, ext* allele_out) {
    const ext pop = (lg_theta + t.ln_fact_total[pair_index(s, i, j)]) - lg_total_theta;
    pop_out = pop;
    acc = acc + pop;
    const int64_t slot = allele_slot(t, i, j);
    const double* p = s.allele_freq[i].allele.data();
    const int32_t K = s.allele_freq[i].nb_alleles;
    for (int32_t k = 0; k < K; ++k) {
        const ext term = allele_term_of(t.count[slot + k], t.ln_fact_count[slot + k], theta, p[k]);
        allele_out[k] = term;
        acc = acc + term;
    }
    return acc;
}

ext rebuild_kept_terms(const ModelState& s, KeptTerms& t, EventPump* pump) {
    size_arrays(s, t);
    const int32_t max_total = copy_counts(s, t);
    t.memo_value.assign(max_total + 1, 0);
    t.memo_stamp.assign(max_total + 1, 0);
    t.stamp = 0;

    std::vector<ext> lg_theta(s.nb_locus > 0 ? s.nb_pop : 0);
    for (size_t j = 0; j < lg_theta.size(); ++j) lg_theta[j] = ln_gamma(s.theta[j]);
    ext acc = 0;
    for (int32_t i = 0; i < s.nb_locus; ++i) {
        for (int32_t j = 0; j < s.nb_pop; ++j) {
            if (pump) pump->process_events();
            const int64_t pair = pair_index(s, i, j);
            const double theta = s.theta[j];
            const ext lg_total = ln_gamma(t.total[pair] + static_cast<ext>(theta));
            acc = add_pair_terms(s, t, i, j, theta, lg_theta[j], lg_total, acc, t.pop_term[pair],
                                 &t.allele_term[allele_slot(t, i, j)]);
        }
    }
    return acc;
}

bool fits(const KeptTerms& t, const ModelState& s) {
    return t.allele_offset.size() == size_t(s.nb_locus) + 1 &&
           t.pop_term.size() == size_t(int64_t{s.nb_locus} * s.nb_pop);
}

}  // namespace tarvek
