/*
 * Gathers counts of whole-number allele codes for each population, then turns them into the loci
 * of the converted data. add_population widens the loci already held and count_code adds one copy
 * at a time. finish_coded_loci comes last, because it needs the final populations and their sample
 * numbers.
 */
#include "input/allele_codes.h"

#include "input/minor_allele.h"

namespace tarvek {

void add_population(std::vector<CodedLocus>& loci) {
    for (CodedLocus& locus : loci) {
        locus.called.push_back(0);
        for (auto& [code, counts] : locus.counts) counts.push_back(0);
    }
}

void count_code(CodedLocus& locus, int32_t code, size_t p, size_t nb_pop) {
    // A code not seen before gets an empty row here, which resize fills with zeros for the earlier
    // populations too: with nb_pop 3 and p 2 a new code becomes 0, 0, 1. p must be below nb_pop.
    auto& counts = locus.counts[code];
    counts.resize(nb_pop, 0);
    ++counts[p];
}

void finish_coded_loci(const std::vector<std::string>& names, const std::vector<CodedLocus>& loci,
                       const VcfFilters& filters, ConvertedData& data, VcfReport& report) {
    const size_t nb_pop = data.populations.size();
    report.sites_read = static_cast<int64_t>(loci.size());
    for (size_t l = 0; l < loci.size(); ++l) {
        const CodedLocus& codes = loci[l];
        if (codes.counts.size() < 2) {
            ++report.dropped_monomorphic;
            continue;
        }
        ConvertedLocus locus;
        locus.id = names[l];
        const size_t k = codes.counts.size();
        // One row of k alleles for each population: with k = 3, allele 2 of population 1 is at 1 *
        // 3 + 2 = 5.
        locus.counts.assign(nb_pop * k, 0);
        size_t a = 0;
        for (const auto& [code, counts] : codes.counts) {
            std::string text = std::to_string(code);
            // With width 3, code 7 becomes "007"; a longer code is left whole.
            if (text.size() < codes.width) text.insert(0, codes.width - text.size(), '0');
            locus.alleles.push_back(text);
            for (size_t p = 0; p < counts.size(); ++p) locus.counts[p * k + a] = counts[p];
            ++a;
        }
        if (!passes_frequency_filters(locus.counts, k, filters, report)) continue;
        // Reached by kept loci only. The fractions are summed, not averaged, and a population
        // without samples is skipped to avoid dividing by zero.
        for (size_t p = 0; p < nb_pop; ++p) {
            if (data.populations[p].samples > 0) {
                data.populations[p].called_fraction +=
                    static_cast<double>(codes.called[p]) /
                    static_cast<double>(data.populations[p].samples);
            }
        }
        data.loci.push_back(std::move(locus));
        ++report.sites_kept;
    }
}

}  // namespace tarvek
