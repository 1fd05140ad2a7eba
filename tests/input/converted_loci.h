// Converted loci as one line each, for comparing with the expected counts:
// "label alleles | counts of population 1 | counts of population 2 ...".
#pragma once

#include <string>
#include <vector>

#include "input/converted_data.h"

namespace tarvek::testing {

// `label` names a locus: its id, or its position.
inline std::vector<std::string> described(const ConvertedData& data,
                                          std::string (*label)(const ConvertedLocus&)) {
    std::vector<std::string> loci;
    for (const ConvertedLocus& locus : data.loci) {
        std::string text = label(locus) + ' ';
        for (size_t a = 0; a < locus.alleles.size(); ++a) {
            text += (a ? "," : "") + locus.alleles[a];
        }
        const size_t k = locus.alleles.size();
        for (size_t j = 0; j < data.populations.size(); ++j) {
            text += " |";
            for (size_t a = 0; a < k; ++a) text += ' ' + std::to_string(locus.counts[j * k + a]);
        }
        loci.push_back(text);
    }
    return loci;
}

}  // namespace tarvek::testing
