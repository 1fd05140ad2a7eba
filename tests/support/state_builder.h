// Small model states for the sampler tests, and helpers that drive the
// generator and compare states.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "input/model_state.h"
#include "sampler/mt_generator.h"

namespace tarvek::testing {

// counts[j][i][k]: count of allele k at locus i in population j.
using Counts = std::vector<std::vector<std::vector<int32_t>>>;

// A state read from the given counts and factor values (factors[j][k]), with
// uniform allele frequencies, theta 1, every factor included and the window's
// default proposals. allele_total is the sum of the counts.
inline ModelState make_state(const Counts& counts, const std::vector<std::vector<double>>& factors,
                             bool inter_requested = false) {
    ModelState s;
    s.nb_pop = static_cast<int32_t>(counts.size());
    s.nb_locus = s.nb_pop > 0 ? static_cast<int32_t>(counts[0].size()) : 0;
    s.nb_factors = factors.empty() ? 0 : static_cast<int32_t>(factors[0].size());
    s.inter_requested = inter_requested;
    s.pop_data.resize(s.nb_pop);
    for (int32_t j = 0; j < s.nb_pop; ++j) {
        if (s.nb_factors > 0) s.pop_data[j].factor = factors[j];
        for (const auto& locus : counts[j]) {
            int32_t total = 0;
            for (int32_t x : locus) total += x;
            s.pop_data[j].allele_total.push_back(total);
            s.pop_data[j].allele_count.insert(s.pop_data[j].allele_count.end(), locus.begin(),
                                              locus.end());
        }
    }
    for (int32_t i = 0; i < s.nb_locus; ++i) {
        FreqLocus f;
        f.nb_alleles = static_cast<int32_t>(counts[0][i].size());
        f.allele.assign(f.nb_alleles, 1.0 / f.nb_alleles);
        s.allele_freq.push_back(f);
    }
    set_count_offsets(s);
    const int32_t F = s.nb_factors;
    s.theta.assign(s.nb_pop, 1.0);
    s.mu.assign(s.nb_pop, 0.0);
    s.acc_theta.assign(s.nb_pop, 0.0);
    s.alpha.assign(F + 1, 0.0);
    s.alpha_included.assign(F + 1, 0);
    for (int32_t k = 0; k < F; ++k) s.alpha_included[k] = 1;
    s.inter_included = inter_requested ? 1 : 0;
    s.acc_alpha.assign(F, 0.0);
    s.mean_alpha.assign(F + 1, 0.0);
    s.var_alpha.assign(F + 1, 0.1);
    s.var_alpha_inter = 0.1;
    s.sigma2 = 0.2;
    s.var_prop_alpha = 0.5;
    s.var_prop_theta = 0.6;
    s.var_prop_sigma = 1.5;
    s.var_prop_p = 0.2;
    return s;
}

// The word whose tempered output is y (MT19937 tempering is invertible).
inline uint32_t untemper(uint32_t y) {
    y ^= y >> 18;
    y ^= (y << 15) & 0xefc60000u;
    uint32_t x = y;
    for (int i = 0; i < 5; ++i) x = y ^ ((x << 7) & 0x9d2c5680u);
    y = x;
    x = y;
    for (int i = 0; i < 3; ++i) x = y ^ (x >> 11);
    return x;
}

// Makes the next outputs of g equal `outputs` (they must fit before a reload).
inline void force_outputs(MtGenerator& g, const std::vector<uint32_t>& outputs) {
    int32_t at = g.next_word;
    for (uint32_t y : outputs) g.words[at++] = untemper(y);
}

// Words taken from `before` to reach `after` (same seed, no more than a few
// million words apart).
inline int64_t words_used(MtGenerator before, const MtGenerator& after) {
    for (int64_t n = 0; n < 10'000'000; ++n) {
        if (before.next_word == after.next_word && before.left == after.left &&
            std::memcmp(before.words, after.words, sizeof before.words) == 0)
            return n;
        next_u32(before);
    }
    return -1;
}

template <typename T>
bool same_bits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Extended values compared on their value bits (the padding is unspecified).
inline bool same_ext(ext a, ext b) {
    return std::memcmp(&a, &b, 10) == 0;
}

inline bool same_doubles(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * 8) == 0);
}

// Every chain parameter, counter and log_lik of a and b, bit for bit.
inline bool same_chain(const ModelState& a, const ModelState& b) {
    bool same = same_doubles(a.theta, b.theta) && same_doubles(a.mu, b.mu) &&
                same_doubles(a.acc_theta, b.acc_theta) && same_doubles(a.alpha, b.alpha) &&
                same_doubles(a.acc_alpha, b.acc_alpha) && a.alpha_included == b.alpha_included &&
                same_bits(a.a0, b.a0) && same_bits(a.a_inter, b.a_inter) &&
                a.inter_included == b.inter_included && a.model_index == b.model_index &&
                same_bits(a.sigma2, b.sigma2) && same_ext(a.log_lik, b.log_lik) &&
                same_bits(a.acc_a0, b.acc_a0) && same_bits(a.acc_inter, b.acc_inter) &&
                same_bits(a.acc_p, b.acc_p) && same_bits(a.acc_rj, b.acc_rj) &&
                same_bits(a.acc_sigma, b.acc_sigma);
    for (size_t i = 0; same && i < a.allele_freq.size(); ++i)
        same = same_doubles(a.allele_freq[i].allele, b.allele_freq[i].allele);
    return same;
}

}  // namespace tarvek::testing
