// Loci whose alleles are written as whole-number codes (GENEPOP, STRUCTURE):
// each locus's distinct codes become its alleles, in ascending order.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "input/converted_data.h"
#include "input/vcf_counts.h"

namespace tarvek {

// The counts of one locus as read: code -> count in each population, and the
// individuals called in each population.
struct CodedLocus {
    std::map<int32_t, std::vector<int32_t>> counts;
    std::vector<int32_t> called;
    size_t width = 0;  // digits the codes are written with (leading zeros kept); 0: as they are
};

// Gives every locus one more population, counted from zero.
void add_population(std::vector<CodedLocus>& loci);

// Counts one copy of allele `code` in population `p` of `nb_pop`.
void count_code(CodedLocus& locus, int32_t code, size_t p, size_t nb_pop);

// The loci as ConvertedLocus entries of `data` (whose populations are set,
// with their samples), named by `names`: a locus with fewer than two alleles
// is dropped as monomorphic, then the allele frequency filters of `filters`
// apply; each dropped locus is counted in `report`, and its sites read and
// kept are set.
void finish_coded_loci(const std::vector<std::string>& names, const std::vector<CodedLocus>& loci,
                       const VcfFilters& filters, ConvertedData& data, VcfReport& report);

}  // namespace tarvek
