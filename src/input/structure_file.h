// Reading a STRUCTURE-format file: one or two rows per diploid individual,
// each row its label, its population, some extra columns, then its allele
// codes (whole numbers), fields separated by spaces or tabs.
#pragma once

#include <cstdint>
#include <istream>
#include <string>

#include "input/converted_data.h"
#include "input/reading_hooks.h"
#include "input/vcf_counts.h"

namespace tarvek {

// How the file is laid out.
struct StructureLayout {
    int32_t rows = 2;           // 2: two rows per individual, one allele per locus in each;
                                // 1: one row, two columns per locus
    int32_t extra_columns = 0;  // columns between the population and the first locus
    int32_t missing = -9;       // the code of a missing allele
};

// Reads the file into `data`, its lines as next_table_line reads them. A
// first row of locus names is optional: it is one when its number of fields
// is not that of the genotype rows (it then has one name per locus), or when
// it holds something other than a whole number where alleles go (its fields
// from there on name the loci, the first of each two with one row per
// individual). Without it the loci are named locus1, locus2, ... One locus per
// locus (its alleles the codes met, ascending); one population per distinct
// value of the second column, in the order they first appear, labelled by
// it. An individual counts as called at a locus when neither of its alleles
// is missing. `report` counts individuals as samples and loci as sites; a
// locus with fewer than two alleles is dropped as monomorphic, then --min-maf
// and --min-mac of `filters` apply. On failure returns false with `problem`
// naming the file (`name`), the line and the problem.
bool read_structure(std::istream& in, const std::string& name, const StructureLayout& layout,
                    ConvertedData& data, VcfReport& report, std::string& problem,
                    const ReadingHooks& hooks = {}, const VcfFilters& filters = {});

// As above from the file at `path`.
bool read_structure_file(const std::string& path, const StructureLayout& layout,
                         ConvertedData& data, VcfReport& report, std::string& problem,
                         const ReadingHooks& hooks = {}, const VcfFilters& filters = {});

}  // namespace tarvek
