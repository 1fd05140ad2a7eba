// The popmap: which population each sample belongs to, one "sample TAB
// population" line each. Populations are numbered in order of first appearance.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <unordered_map>
#include <vector>

#include "input/reading_hooks.h"

namespace tarvek {

struct Popmap {
    std::vector<std::string> labels;   // population labels, numbered from 0
    std::vector<std::string> samples;  // samples in file order
    std::unordered_map<std::string, int32_t> sample_population;  // sample -> population index
};

// Reads a popmap, its lines as next_table_line reads them. Blank lines and
// lines starting with "#" are skipped; the sample and the population are
// separated by a tab or blanks. On a malformed line, a sample given twice or
// a file that is no text returns false with `problem` naming the file
// (`name`) and the line.
bool read_popmap(std::istream& in, const std::string& name, Popmap& popmap, std::string& problem,
                 const ReadingHooks& hooks = {});

// As above from the file at `path`.
bool read_popmap_file(const std::string& path, Popmap& popmap, std::string& problem,
                      const ReadingHooks& hooks = {});

}  // namespace tarvek
