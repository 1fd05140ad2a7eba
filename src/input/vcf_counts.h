// Reading a VCF or BCF file (plain, bgzipped or BCF, through htslib) into the
// allele counts of the populations of a popmap, one locus per site kept.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "input/converted_data.h"
#include "input/popmap.h"

namespace tarvek {

// The filters of a conversion.
struct VcfFilters {
    bool pass_only = false;   // only sites whose FILTER is PASS or "."
    double min_called = 0.0;  // every population has at least this fraction of samples called
    int32_t max_alleles = 0;  // at most this many alleles after unused ones are dropped; 0: any
    std::string regions;      // chr, chr:from-to, comma-separated; needs an index
    int64_t thin = 0;         // at most one site per this many bp per chromosome; 0: all
};

// What reading met: samples, sites and why sites were left out.
struct VcfReport {
    int64_t samples_read = 0;  // samples in the file
    int64_t samples_used = 0;  // of them in the popmap
    int64_t sites_read = 0;
    int64_t sites_kept = 0;
    int64_t dropped_filter = 0;       // FILTER not PASS (--pass-only)
    int64_t dropped_min_called = 0;   // a population with too few samples called
    int64_t dropped_monomorphic = 0;  // fewer than two alleles carried by the samples used
    int64_t dropped_max_alleles = 0;  // more alleles than --max-alleles
    int64_t dropped_thin = 0;         // too close to the site kept before it
};

// Called every few thousand sites with the number of sites read so far.
using ProgressCall = std::function<void(int64_t)>;

// Reads the file at `path` into `data`: its loci (chromosome, position, ID,
// alleles, counts) and its populations (the popmap's, in its order, with the
// samples used and their calls). A sample of a population counts as called at
// a site when none of its allele copies is missing. On failure returns false
// with `problem` saying what went wrong and where.
bool read_vcf_counts(const std::string& path, const Popmap& popmap, const VcfFilters& filters,
                     ConvertedData& data, VcfReport& report, std::string& problem,
                     const ProgressCall& progress = nullptr);

}  // namespace tarvek
