/*
 * Frees the arrays of a model state and derives where each locus's counts begin from the numbers
 * of alleles.
 */
#include "input/model_state.h"

#include <cstddef>

namespace tarvek {

namespace {
template <typename T>
void release(std::vector<T>& v) {
    // clear() would keep the capacity; swapping with an empty temporary gives the memory back.
    std::vector<T>().swap(v);
}
}  // namespace

void set_count_offsets(ModelState& s) {
    // Loci of 2, 3 and 2 alleles give 0, 2, 5, 7: the last entry is the total over all loci.
    s.count_offset.assign(static_cast<std::size_t>(s.nb_locus) + 1, 0);
    for (int32_t i = 0; i < s.nb_locus; ++i)
        s.count_offset[i + 1] = s.count_offset[i] + s.allele_freq[i].nb_alleles;
}

void release_all(ModelState& state) {
    release(state.pop_data);
    release(state.allele_freq);
    release(state.count_offset);
    release(state.theta);
    release(state.mu);
    release(state.acc_theta);
    release(state.alpha);
    release(state.alpha_included);
    release(state.mean_alpha);
    release(state.var_alpha);
    release(state.acc_alpha);
    state.nb_locus = 0;
    state.nb_pop = 0;
}

}  // namespace tarvek
