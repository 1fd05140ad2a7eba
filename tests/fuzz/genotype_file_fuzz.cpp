// The genotype reader on any bytes: it reads them or refuses them with one
// message, never holds far more memory than 64 MiB and what the bytes justify,
// and what it reads is consistent.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz_messages.h"
#include "input/genotype_file.h"

using namespace tarvek;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::CountedMessages messages;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    ModelState state;
    state.nb_factors = 2;
    MemoryBudget budget{uint64_t{1} << 30, messages};
    const bool ok = read_genotype_file(state, in, "fuzz.txt", nullptr, budget);
    fuzz::require(ok ? messages.count == 0 : messages.count == 1,
                  "one message on failure, none on success");
    // Counts whose arrays take more than 64 MiB must fit in the file; beyond
    // that, every array made stands for bytes of the file.
    fuzz::require(budget.used <= (uint64_t{64} << 20) + 64 * uint64_t{size} + 1024,
                  "the arrays held stay within 64 MiB and a small multiple of the file");
    if (!ok) return 0;
    fuzz::require(
        state.nb_locus >= 0 && state.nb_pop >= 0 && (state.nb_pop >= 1 || state.nb_locus == 0),
        "counts are not negative, and loci come with populations");
    fuzz::require(state.pop_data.size() == static_cast<size_t>(state.nb_pop) &&
                      state.allele_freq.size() == static_cast<size_t>(state.nb_locus),
                  "one record per population and per locus");
    fuzz::require(state.count_offset.size() == static_cast<size_t>(state.nb_locus) + 1 &&
                      state.count_offset[0] == 0,
                  "each locus has the place of its counts");
    for (int32_t l = 0; l < state.nb_locus; ++l) {
        fuzz::require(state.allele_freq[l].nb_alleles >= 1 &&
                          state.count_offset[l + 1] - state.count_offset[l] ==
                              state.allele_freq[l].nb_alleles,
                      "K agrees with the place of the counts");
    }
    for (const PopData& pop : state.pop_data) {
        fuzz::require(
            pop.allele_total.size() == static_cast<size_t>(state.nb_locus) &&
                pop.allele_count.size() == static_cast<size_t>(state.count_offset[state.nb_locus]),
            "every population has the counts of every locus");
    }
    return 0;
}
