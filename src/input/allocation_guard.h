// Creation of the model state's arrays with a guard against counts that cannot
// be allocated. Linux over-commits memory, so a huge request would succeed and
// then bring in the out-of-memory killer while the elements are filled; the
// guard refuses any request beyond what the process can still be given
// (available_memory_bytes, taken as the budget's limit when reading begins).
#pragma once

#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "input/message_sink.h"

namespace tarvek {

// Bytes that one reading of the input files may request in total.
struct MemoryBudget {
    uint64_t limit = 0;     // the most bytes that may be held at once
    MessageSink& messages;  // where a refused allocation is reported
    uint64_t used = 0;      // bytes of the arrays created so far
    // The file and line being read, named after a refusal (none when file is null).
    const std::string* file = nullptr;
    int32_t line = 0;
};

// Shows "Not enough memory for " + `what` + "bad allocation", then on a line
// of its own the place being read when there is one.
void show_allocation_failure(MemoryBudget& budget, const std::string& what);

// Whether `count` elements of `element_size` bytes may be requested now; on
// success the bytes are counted as used.
bool reserve_bytes(MemoryBudget& budget, int64_t count, uint64_t element_size);

// Releases `array` and gives its bytes back to the budget.
template <typename T>
void release_array(std::vector<T>& array, MemoryBudget& budget) {
    const uint64_t held = array.capacity() * sizeof(T);
    budget.used -= held < budget.used ? held : budget.used;
    std::vector<T>().swap(array);
}

// Releases `array` and creates it again with `count` value-initialised
// elements. A negative count, a request beyond the budget or a failing
// allocation shows the allocation message, whose text before "bad allocation"
// `what()` builds, and returns false.
template <typename T, typename What>
bool create_array(std::vector<T>& array, int64_t count, MemoryBudget& budget, What what) {
    release_array(array, budget);
    if (reserve_bytes(budget, count, sizeof(T))) {
        try {
            array.resize(static_cast<size_t>(count));
            return true;
        } catch (const std::bad_alloc&) {
        } catch (const std::length_error&) {
        }
    }
    show_allocation_failure(budget, what());
    return false;
}

}  // namespace tarvek
