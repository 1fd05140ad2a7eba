// Reading back the summaries a study writes (<prefix>_power.tsv and
// <prefix>_calibration.tsv), for the figure.
#pragma once

#include <string>
#include <vector>

#include "power/power_summary.h"

namespace tarvek {

enum class StudyTable { none, power, calibration };

// Which summary the file at `path` is, from its header line; none when it is
// neither (or cannot be read).
StudyTable study_table_kind(const std::string& path);

// Reads a power summary: the effects, each with its terms. False, with
// `problem` naming the file and the line, when a row does not read.
bool read_power_table(const std::string& path, std::vector<EffectPower>& power,
                      std::string& problem);

// Reads a calibration summary: a rank test per parameter.
bool read_calibration_table(const std::string& path, Calibration& calibration,
                            std::string& problem);

}  // namespace tarvek
