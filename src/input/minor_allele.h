// The minor allele of a locus and the filters on it (--min-maf, --min-mac).
// A locus's minor allele count is the number of its gene copies counted that
// do not carry its most common allele, and its minor allele frequency that
// count over the copies counted: for two alleles, the count and frequency of
// the less common one; for more, 1 − the frequency of the most common one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "input/converted_data.h"
#include "input/vcf_counts.h"

namespace tarvek {

// Below this minor allele frequency a site is rare; a conversion that keeps
// more than half of its sites rare warns.
inline constexpr double rare_frequency = 0.05;

struct MinorAllele {
    int64_t count = 0;   // copies not of the most common allele
    int64_t copies = 0;  // copies counted
    double frequency() const {
        return copies > 0 ? static_cast<double>(count) / static_cast<double>(copies) : 0.0;
    }
};

// Of the P x K counts of a locus (population j's allele a at j * K + a).
MinorAllele minor_allele(const std::vector<int32_t>& counts, size_t k);

// Whether a locus of these counts passes --min-maf and --min-mac (a minor
// allele frequency or count exactly at the bound passes); a locus that does
// not is counted in `report`.
bool passes_frequency_filters(const std::vector<int32_t>& counts, size_t k,
                              const VcfFilters& filters, VcfReport& report);

// The loci of `data` whose minor allele frequency is below rare_frequency.
int64_t rare_sites(const ConvertedData& data);

// The warning of a conversion that keeps more than half of its sites rare
// (empty otherwise), without the word Warning: it names the filter that
// leaves them out.
std::string rare_sites_warning(const VcfReport& report);

}  // namespace tarvek
