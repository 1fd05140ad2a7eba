// Reading a VCF or BCF file (plain, bgzipped or BCF, through htslib) into the
// allele counts of the populations of a popmap, one locus per site kept.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "input/converted_data.h"
#include "input/popmap.h"
#include "input/reading_hooks.h"

namespace tarvek {

// The filters of a conversion.
struct VcfFilters {
    bool pass_only = false;   // only sites whose FILTER is PASS or "."
    double min_called = 0.0;  // every population has at least this fraction of samples called
    int32_t max_alleles = 0;  // at most this many alleles after unused ones are dropped; 0: any
    std::string regions;      // chr, chr:from-to, comma-separated; needs an index
    int64_t thin = 0;         // at most one site per this many bp per chromosome; 0: all
    // Over the gene copies counted in the samples used (minor_allele.h); 0: any.
    double min_maf = 0.0;  // minor allele frequency at least this
    int64_t min_mac = 0;   // minor allele count at least this
};

// What reading met: samples, sites and why sites were left out.
struct VcfReport {
    int64_t samples_read = 0;  // samples in the file
    int64_t samples_used = 0;  // of them in the popmap
    int64_t sites_read = 0;
    int64_t sites_kept = 0;
    int64_t dropped_filter = 0;        // FILTER not PASS (--pass-only)
    int64_t dropped_no_genotypes = 0;  // no GT field
    int64_t dropped_no_calls = 0;      // no sample used called
    int64_t dropped_min_called = 0;    // a population with too few samples called
    int64_t dropped_monomorphic = 0;   // fewer than two alleles carried by the samples used
    int64_t dropped_max_alleles = 0;   // more alleles than --max-alleles
    int64_t dropped_min_maf = 0;       // minor allele frequency below --min-maf
    int64_t dropped_min_mac = 0;       // minor allele count below --min-mac
    int64_t dropped_thin = 0;          // too close to the site kept before it
    int64_t sites_rare = 0;            // sites kept whose minor allele frequency is below 0.05
    // Sites naming a contig, FILTER, INFO or FORMAT tag that the header does
    // not define (read as other VCF tools read them), and those names.
    int64_t sites_undefined = 0;
    std::vector<std::string> undefined_contigs;
    std::vector<std::string> undefined_tags;
};

// Why sites were left out, in the order the filters apply: each reason with
// the number of sites it took (zero counts included).
std::vector<std::pair<int64_t, std::string>> dropped_sites(const VcfReport& report);

// Why a conversion kept no site: the filters that took them, from `report`.
std::string nothing_kept_problem(const VcfReport& report);

// Reads the file at `path` into `data`: its loci (chromosome, position, ID,
// alleles, counts) and its populations (the popmap's, in its order, with the
// samples used and their calls). A sample of a population counts as called at
// a site when none of its allele copies is missing. A file cut short (a
// bgzipped file or BCF without its end-of-file block, a plain VCF whose last
// line has no line end), a record htslib cannot parse and a stop request
// (hooks) end the reading. On failure returns false with `problem` saying
// what went wrong and where.
bool read_vcf_counts(const std::string& path, const Popmap& popmap, const VcfFilters& filters,
                     ConvertedData& data, VcfReport& report, std::string& problem,
                     const ReadingHooks& hooks = {});

}  // namespace tarvek
