// A simulated data set as the files of a sequencing study: a bgzipped VCF of
// individuals drawn from the simulated allele counts, a popmap and an
// environment table.
#pragma once

#include <string>

#include "sampler/mt_generator.h"
#include "simulate/simulation.h"

namespace tarvek {

// Writes `path` (a bgzipped VCF, through htslib): one site per locus on chr1
// at 1000, 2000, ..., one sample per two gene copies of each population
// (pop1_1, pop1_2, ...; an odd count makes the last sample haploid). Each
// population's gene copies at a locus are shuffled with `g` and paired into
// genotypes, so the VCF's allele counts are the simulated counts. With
// missing genotypes the VCF holds the simulation's own calls (d.calls) and
// draws nothing. On failure returns false with `problem`.
bool write_simulated_vcf(const std::string& path, const SimulatedData& d, MtGenerator& g,
                         std::string& problem);

// A GENEPOP file of the same data set: 3-digit allele codes 100, 102, ...,
// one Pop block per population, individuals drawn as for the VCF.
void write_simulated_genepop(std::ostream& out, const SimulatedData& d, MtGenerator& g);

// A STRUCTURE-format file of the same data set: a first row of locus names
// (locus1, locus2, ...), then each individual (named as in the VCF) with its
// population (pop1, pop2, ...) and its alleles coded 100, 102, ..., -9 when
// missing; two rows per individual (`rows` 2) or one with two columns per
// locus (`rows` 1). Individuals are drawn as for the VCF; an odd count makes
// the last one's second allele missing.
void write_simulated_structure(std::ostream& out, const SimulatedData& d, MtGenerator& g,
                               int32_t rows);

// The popmap of that VCF: sample TAB population label.
void write_simulated_popmap(std::ostream& out, const SimulatedData& d);

// The environment table: population label, then factor1, factor2, ... with
// the values of the factor file.
void write_simulated_environment(std::ostream& out, const SimulatedData& d);

}  // namespace tarvek
