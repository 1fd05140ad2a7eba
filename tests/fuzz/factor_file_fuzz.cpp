// The factor reader and the normalisation on any bytes. The first byte gives
// the shape: 1 + b % 8 populations and 1 + (b / 8) % 4 factors (a line feed,
// 10, is 3 populations and 2 factors, the shape of the test files); the rest
// is the factor file.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_messages.h"
#include "input/factor_file.h"

using namespace tarvek;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    ModelState state;
    state.nb_pop = 1 + data[0] % 8;
    state.nb_factors = 1 + (data[0] / 8) % 4;
    state.pop_data.resize(static_cast<size_t>(state.nb_pop));
    for (PopData& pop : state.pop_data) pop.factor.assign(static_cast<size_t>(state.nb_factors), 0);
    fuzz::CountedMessages messages;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    std::vector<int32_t> key_lines;
    MemoryBudget budget{uint64_t{1} << 30, messages};
    const bool ok = read_factor_file(state, in, "fuzz.txt", key_lines, messages) &&
                    create_regression_arrays(state, budget) &&
                    normalise_factors(state, "fuzz.txt", key_lines, budget);
    fuzz::require(ok ? messages.count == 0 : messages.count == 1,
                  "one message on failure, none on success");
    if (!ok) return 0;
    fuzz::require(key_lines.size() == static_cast<size_t>(state.nb_factors),
                  "a key line for every factor");
    for (const PopData& pop : state.pop_data) {
        for (const double value : pop.factor) {
            fuzz::require(std::isfinite(value), "normalised factors are finite");
        }
    }
    return 0;
}
