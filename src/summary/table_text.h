// Numbers and texts as the tables and JSON files of the summaries write them.
#pragma once

#include <string>

namespace tarvek {

// A number for R and pandas: 8 significant digits, NA or Inf.
std::string tsv_number(double v);

// A field of a table: tabs and line ends, which would break its rows, become spaces.
std::string tsv_text(std::string text);

// A JSON number of 8 significant digits, null when not finite.
std::string json_number(double v);

// A JSON string, quoted and escaped.
std::string json_string(const std::string& text);

}  // namespace tarvek
