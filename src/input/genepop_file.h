// Reading a GENEPOP file: a title line, the locus names, then "Pop" blocks of
// individuals "name , genotype genotype ..." with 2- or 3-digit allele codes.
#pragma once

#include <istream>
#include <string>

#include "input/converted_data.h"
#include "input/popmap.h"
#include "input/vcf_counts.h"

namespace tarvek {

// Reads the file into `data`, its lines as next_table_line reads them: one
// locus per locus name (its alleles the codes met, ascending), one population
// per Pop block labelled with its first individual's name (made unique with
// "_2", "_3", ... when blocks share it) or, with a popmap (not null), one per
// popmap population. Every allele code of the file has the same number of
// digits. `report` counts individuals as samples and loci as sites; a locus
// with fewer than two alleles is dropped as monomorphic, then --min-maf and
// --min-mac of `filters` apply (minor_allele.h). On failure returns
// false with `problem` naming the file (`name`), the line and the problem.
bool read_genepop(std::istream& in, const std::string& name, const Popmap* popmap,
                  ConvertedData& data, VcfReport& report, std::string& problem,
                  const ReadingHooks& hooks = {}, const VcfFilters& filters = {});

// As above from the file at `path`.
bool read_genepop_file(const std::string& path, const Popmap* popmap, ConvertedData& data,
                       VcfReport& report, std::string& problem, const ReadingHooks& hooks = {},
                       const VcfFilters& filters = {});

}  // namespace tarvek
