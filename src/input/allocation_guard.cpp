/*
 * Keeps the byte account behind array creation: reserve_bytes admits or refuses a request, and
 * show_allocation_failure reports a refusal.
 */
#include "input/allocation_guard.h"

#include "input/text_scan.h"

namespace tarvek {

void show_allocation_failure(MemoryBudget& budget, const std::string& what) {
    std::string text = "Not enough memory for " + what + "bad allocation";
    if (budget.file != nullptr) {
        text += '\n';
        text += place_of(*budget.file, budget.line);
    }
    budget.messages.show_message(text);
}

bool reserve_bytes(MemoryBudget& budget, int64_t count, uint64_t element_size) {
    if (count < 0) return false;
    const uint64_t free_bytes = budget.limit > budget.used ? budget.limit - budget.used : 0;
    // Dividing avoids the overflow that count * element_size could have: with 100 bytes free and
    // 8-byte elements, 12 pass and 13 are refused.
    if (element_size != 0 && static_cast<uint64_t>(count) > free_bytes / element_size) {
        return false;
    }
    budget.used += static_cast<uint64_t>(count) * element_size;
    return true;
}

}  // namespace tarvek
