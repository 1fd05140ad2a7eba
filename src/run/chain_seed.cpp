/*
 * Derives one chain's settings from the whole run's: its own prefix, seed and thread share.
 */
#include "run/chain_seed.h"

#include <algorithm>

namespace tarvek {

std::string chain_prefix(const std::string& prefix, int32_t k) {
    return prefix + "_chain" + std::to_string(k);
}

int32_t threads_per_chain(int32_t threads, int32_t chains) {
    // 8 threads over 3 chains give 2 each; 2 over 4 give 1.
    return std::max(1, threads / std::max(1, chains));
}

RunSettings chain_settings(const RunSettings& s, int32_t k) {
    RunSettings c = s;
    c.out_file = chain_prefix(s.out_file, k);
    c.seed = chain_seed(s.seed, k);
    c.threads = threads_per_chain(s.threads, s.chains);
    c.chains = 1;
    return c;
}

}  // namespace tarvek
