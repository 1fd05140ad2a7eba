// Converting a variant file (with its popmap), a GENEPOP or a STRUCTURE file,
// and an
// environment table, into ConvertedData: what `tarvek convert` writes and what
// `check` and `run` read directly.
#pragma once

#include <string>
#include <vector>

#include "input/converted_data.h"
#include "input/structure_file.h"
#include "input/vcf_counts.h"

namespace tarvek {

struct ConvertSettings {
    std::string vcf;                          // VCF or BCF file
    std::string genepop;                      // GENEPOP file
    std::string structure;                    // STRUCTURE-format file
    StructureLayout structure_layout;         // how that file is laid out
    std::string popmap;                       // sample TAB population
    std::string environment;                  // CSV or TSV table of the factors
    std::vector<std::string> factor_columns;  // columns of the table to use, in order; empty: all
    VcfFilters filters;
};

// True when the settings name a source to convert (a VCF, GENEPOP or
// STRUCTURE file).
bool converts(const ConvertSettings& s);

// The source file the settings name (the VCF, GENEPOP or STRUCTURE file).
const std::string& source_file(const ConvertSettings& s);

// Reads the source and the environment table into `data`; `report` gets
// what was read and left out, and how many of the sites kept are rare. A
// source that keeps no locus fails, saying which filters took them. On failure (also a stop request
// of `hooks`) returns false with `problem`.
bool convert_input(const ConvertSettings& s, ConvertedData& data, VcfReport& report,
                   std::string& problem, const ReadingHooks& hooks = {});

}  // namespace tarvek
