/*
 * Adds up a locus's counts over the populations, takes away the total of the commonest allele, and
 * uses what remains to filter loci and to count the rare ones among those converted.
 */
#include "input/minor_allele.h"

#include <algorithm>

namespace tarvek {

MinorAllele minor_allele(const std::vector<int32_t>& counts, size_t k) {
    MinorAllele m;
    if (k == 0) return m;
    std::vector<int64_t> totals(k, 0);
    // The index modulo k is the allele, so the populations are summed together: counts 6, 2, 5, 1
    // with k = 2 give totals 11 and 3, hence copies 14 and count 3.
    for (size_t i = 0; i < counts.size(); ++i) totals[i % k] += counts[i];
    int64_t most = 0;
    for (const int64_t t : totals) {
        m.copies += t;
        most = std::max(most, t);
    }
    m.count = m.copies - most;
    return m;
}

bool passes_frequency_filters(const std::vector<int32_t>& counts, size_t k,
                              const VcfFilters& filters, VcfReport& report) {
    // With both bounds off, the sums are not needed.
    if (filters.min_maf <= 0 && filters.min_mac <= 0) return true;
    const MinorAllele m = minor_allele(counts, k);
    if (filters.min_maf > 0 && m.frequency() < filters.min_maf) {
        ++report.dropped_min_maf;
        return false;
    }
    if (filters.min_mac > 0 && m.count < filters.min_mac) {
        ++report.dropped_min_mac;
        return false;
    }
    return true;
}

int64_t rare_sites(const ConvertedData& data) {
    int64_t rare = 0;
    for (const ConvertedLocus& locus : data.loci) {
        if (minor_allele(locus.counts, locus.alleles.size()).frequency() < rare_frequency) ++rare;
    }
    return rare;
}

std::string rare_sites_warning(const VcfReport& report) {
    // Doubling keeps the test in whole numbers: 5 rare sites of 10 give no warning, 6 of 10 do.
    if (report.sites_rare * 2 <= report.sites_kept) return "";
    return std::to_string(report.sites_rare) + " of the " + std::to_string(report.sites_kept) +
           " sites kept have a minor allele frequency below 0.05; rare variants inflate F. "
           "Leave them out with --min-maf 0.05 (or --min-mac).";
}

}  // namespace tarvek
