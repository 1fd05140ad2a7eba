// The --regions of a conversion: "chr", "chr:from" or "chr:from-to" (positions
// from 1, to not before from), comma-separated. They are checked here before
// htslib sees them, as a malformed list would end the process inside it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarvek {

struct VcfRegion {
    std::string contig;
    int64_t from = 0;  // 0: from the start of the contig
    int64_t to = 0;    // 0: to its end
};

// Reads `text` into `regions`. False with `problem` naming the region at
// fault and what was expected.
bool parse_regions(const std::string& text, std::vector<VcfRegion>& regions, std::string& problem);

}  // namespace tarvek
