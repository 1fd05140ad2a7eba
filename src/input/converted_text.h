// The text of converted data: a genotype file, a factor file, and the maps
// from locus and population numbers back to what they were in the source.
#pragma once

#include <ostream>

#include "input/converted_data.h"

namespace tarvek {

// The genotype file: [loci], [populations], then one block per population.
void write_genotype_text(std::ostream& out, const ConvertedData& data);

// The factor file: one "[name]= v_1 ... v_P" line per factor of data.factors,
// its key made by factor_key_of_name so that it reads back as exactly that
// name (an empty name as factor<k>), the values in the fewest digits that read
// back the same.
void write_factor_text(std::ostream& out, const ConvertedData& data);

// The loci map: locus number, chromosome, position, ID, alleles (comma-separated).
void write_loci_map(std::ostream& out, const ConvertedData& data);

// The populations map: population number, label, samples used, mean fraction
// of samples called over the loci.
void write_populations_map(std::ostream& out, const ConvertedData& data);

}  // namespace tarvek
