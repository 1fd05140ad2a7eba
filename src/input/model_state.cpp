#include "input/model_state.h"

namespace tarvek {

namespace {
template <typename T>
void release(std::vector<T>& v) {
    std::vector<T>().swap(v);
}
}  // namespace

void release_all(ModelState& state) {
    release(state.pop_data);
    release(state.allele_freq);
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
