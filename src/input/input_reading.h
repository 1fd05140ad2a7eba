// Reading both input files of a run into the model state.
#pragma once

#include <cstdint>
#include <istream>
#include <string>

#include "input/check_report.h"
#include "input/message_sink.h"
#include "input/model_state.h"

namespace tarvek {

// Reads the genotype file and (when state.nb_factors >= 1) the factor file into
// `state`, normalises the factors, creates every array and, when `report` is
// not null, writes the input check report into it (as far as reading got).
// `state` holds the model's nb_factors and inter_requested on entry.
// Returns 0 on success; 1 after a failure whose message has been shown through
// `messages` (the arrays made so far are then released).
// `genotype_name` and `factors_name` name the files in messages. `factors` may
// be null when nb_factors is 0.
int32_t read_input(ModelState& state, std::istream& genotype, const std::string& genotype_name,
                   std::istream* factors, const std::string& factors_name, CheckReport* report,
                   MessageSink& messages);

}  // namespace tarvek
