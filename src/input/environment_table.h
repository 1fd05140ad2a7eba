// The environment table: a CSV or TSV file with a header row, the population
// label in the first column and one environmental factor per further column.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "input/converted_data.h"
#include "input/reading_hooks.h"

namespace tarvek {

// Reads the table into `table`, its values in the order of `labels` (the
// populations of the genotype data), its lines as next_table_line reads them.
// The separator is a tab when the header line holds one, else a comma; a cell
// may be quoted ("a, b" with "" for a quote). `columns`, when not empty,
// picks and orders the factor columns by their header names. Every population
// needs exactly one row, every row a known population, every cell a number in
// C notation. On failure returns false with `problem` naming the file
// (`name`), the line and the column.
bool read_environment_table(std::istream& in, const std::string& name,
                            const std::vector<std::string>& labels,
                            const std::vector<std::string>& columns, FactorTable& table,
                            std::string& problem, const ReadingHooks& hooks = {});

// The factor names of the table at `path`: `columns` when given, else the
// header's columns after the first. Empty when the file cannot be read.
std::vector<std::string> environment_factor_names(const std::string& path,
                                                  const std::vector<std::string>& columns);

// The population labels of the table at `path`, from the first cell of each
// row in file order, each once. False with `problem` naming the file and the
// line when it cannot be read.
bool environment_row_labels(const std::string& path, std::vector<std::string>& labels,
                            std::string& problem);

// As above from the file at `path`.
bool read_environment_file(const std::string& path, const std::vector<std::string>& labels,
                           const std::vector<std::string>& columns, FactorTable& table,
                           std::string& problem, const ReadingHooks& hooks = {});

}  // namespace tarvek
