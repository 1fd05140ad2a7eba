// Data read from a variant file or a GENEPOP file, before it becomes the text
// of a genotype file: the loci with what they are, the populations with their
// labels, the allele counts of every population at every locus, and the
// environmental factors of the populations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarvek {

// One locus of the genotype file and where it comes from.
struct ConvertedLocus {
    std::string chrom;                 // chromosome (empty for GENEPOP)
    int64_t pos = 0;                   // position, from 1 (0 for GENEPOP)
    std::string id;                    // variant ID or locus name ("." when none)
    std::vector<std::string> alleles;  // K allele texts (VCF) or allele codes (GENEPOP)
    std::vector<int32_t> counts;       // P x K counts: population j's allele a at j * K + a
};

// One population, numbered by its place in ConvertedData::populations.
struct ConvertedPopulation {
    std::string label;
    int32_t samples = 0;           // samples (individuals) used
    double called_fraction = 0.0;  // sum over kept loci of the fraction of samples called
};

// The environmental factors: names in column order, values[k][j] the value of
// factor k in population j.
struct FactorTable {
    std::vector<std::string> names;
    std::vector<std::vector<double>> values;
};

struct ConvertedData {
    std::vector<ConvertedLocus> loci;
    std::vector<ConvertedPopulation> populations;
    FactorTable factors;  // empty without an environment table
};

// n of population j at locus l: the gene copies counted.
int32_t copies_counted(const ConvertedLocus& locus, size_t j);

}  // namespace tarvek
