// The seeds and file names of the chains of a run with several chains.
#pragma once

#include <cstdint>
#include <string>

#include "run/run_settings.h"

namespace tarvek {

// The most chains one run may have.
constexpr int32_t max_chains = 64;

// The seed of chain `k` (1-based) of a run seeded with `seed`:
// (seed + 1000003 * (k - 1)) mod 2^32, computed in 32-bit unsigned arithmetic.
// Chain 1 keeps the run's seed, so a run with one chain and the first chain of
// a run with several draw the same numbers; the step is a prime, so chains
// 1..max_chains of one run have different seeds, and the seed of a chain can
// be handed back to `--seed` to repeat that chain alone.
constexpr uint32_t chain_seed(uint32_t seed, int32_t k) {
    return seed + uint32_t{1000003} * static_cast<uint32_t>(k - 1);
}

// The file name prefix of chain `k`: "<prefix>_chain<k>".
std::string chain_prefix(const std::string& prefix, int32_t k);

// The threads each of `chains` chains gets from a run's `threads`: the
// chains first, then threads within a chain, at least 1.
int32_t threads_per_chain(int32_t threads, int32_t chains);

// The settings of chain `k` of a run with `s.chains` chains: its prefix and
// seed, its share of the threads, and one chain, so that its run record
// repeats that chain alone.
RunSettings chain_settings(const RunSettings& s, int32_t k);

}  // namespace tarvek
