#include "sampler/allele_freq_update.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "sampler/kept_terms.h"

namespace tarvek {

namespace {

// Width of the window of half-width delta around p_b, cut at 0 and at p_b + p_q.
double window_width(double pb, double pq, double delta, double& lower) {
    lower = std::max(pb - delta, 0.0);
    return std::min(pb + delta, pb + pq) - lower;
}

// The allele-pair partial of locus i, alleles b and q, from the kept terms.
ext kept_pair_partial(const ModelState& s, const KeptTerms& t, int32_t i, int32_t b, int32_t q) {
    ext acc = 0;
    for (int32_t j = 0; j < s.nb_pop; ++j) {
        const int64_t slot = allele_slot(t, i, j);
        acc = acc + t.allele_term[slot + b];
        acc = acc + t.allele_term[slot + q];
    }
    return acc;
}

// The allele-pair partial with the proposed frequencies, its terms left in the
// proposal scratch (two per population).
ext new_pair_partial(const ModelState& s, KeptTerms& t, int32_t i, int32_t b, int32_t q, double pb,
                     double pq) {
    ext acc = 0;
    for (int32_t j = 0; j < s.nb_pop; ++j) {
        const int64_t slot = allele_slot(t, i, j);
        const double theta = s.theta[j];
        const ext term_b = allele_term_of(t.count[slot + b], t.ln_fact_count[slot + b], theta, pb);
        const ext term_q = allele_term_of(t.count[slot + q], t.ln_fact_count[slot + q], theta, pq);
        t.new_allele_term[2 * j] = term_b;
        t.new_allele_term[2 * j + 1] = term_q;
        acc = acc + term_b;
        acc = acc + term_q;
    }
    return acc;
}

void keep_new_terms(const ModelState& s, KeptTerms& t, int32_t i, int32_t b, int32_t q) {
    for (int32_t j = 0; j < s.nb_pop; ++j) {
        const int64_t slot = allele_slot(t, i, j);
        t.allele_term[slot + b] = t.new_allele_term[2 * j];
        t.allele_term[slot + q] = t.new_allele_term[2 * j + 1];
    }
}

void update_locus(ModelState& s, KeptTerms& kept, MtGenerator& g, int32_t i) {
    std::vector<double>& p = s.allele_freq[i].allele;
    const uint32_t last = static_cast<uint32_t>(s.allele_freq[i].nb_alleles - 1);
    const int32_t b = static_cast<int32_t>(rand_int(g, last));
    int32_t q;
    do {
        q = static_cast<int32_t>(rand_int(g, last));
    } while (q == b);

    const double pb = p[b];
    const double pq = p[q];
    const ext old_partial = kept_pair_partial(s, kept, i, b, q);
    const double delta = s.var_prop_p;
    double lower;
    const double forward = window_width(pb, pq, delta, lower);
    const double new_pb = uniform_open(g) * forward + lower;
    const double new_pq = (pb - new_pb) + pq;
    p[b] = new_pb;
    p[q] = new_pq;
    double reverse_lower;
    const double reverse = window_width(new_pb, new_pq, delta, reverse_lower);

    const ext saved = s.log_lik;
    s.log_lik = (saved - old_partial) + new_pair_partial(s, kept, i, b, q, new_pb, new_pq);
    // Likelihood with the Hastings term of the asymmetric windows, then the
    // prior, proportional to the product of the frequencies.
    const double r = static_cast<double>(
        (std::log(forward) + (s.log_lik - saved) - std::log(reverse)) +
        1 * (std::log(new_pb) + std::log(new_pq) - std::log(pb) - std::log(pq)));
    if (std::log(uniform_open(g)) <= r) {
        s.acc_p += 1;
        keep_new_terms(s, kept, i, b, q);
    } else {
        s.log_lik = saved;
        p[b] = pb;
        p[q] = pq;
    }
}

}  // namespace

void update_allele_freq(ModelState& s, KeptTerms& kept, MtGenerator& g, EventPump& pump) {
    assert(fits(kept, s));
    for (int32_t i = 0; i < s.nb_locus; ++i) {
        pump.process_events();
        // A locus with a single allele has nothing to move and takes no words.
        if (s.allele_freq[i].nb_alleles >= 2) update_locus(s, kept, g, i);
    }
}

}  // namespace tarvek
