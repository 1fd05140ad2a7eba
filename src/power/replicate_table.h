// The table of a study's finished replicates, one row each, appended as each
// replicate ends: a study that is stopped or killed keeps every row written,
// and the same command takes it up again with the replicates not done. Its
// head states the design, which a study taken up again must share.
//
//   # tarvek power: one row per finished replicate
//   # design: --populations 16 --factors 2 ...
//   effect<TAB>replicate<TAB>data_seed<TAB>...<TAB>rerun
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "power/power_design.h"
#include "power/replicate.h"

namespace tarvek {

// The head of the table: both comment lines and the column names.
std::string replicate_table_head(const PowerDesign& d);

// The row of `r`, ending with the command that draws and analyses that
// replicate again alone (its files kept), and a line end.
std::string replicate_row(const PowerDesign& d, const ReplicateResult& r);

// The command that reruns replicate `r` of effect `e` alone, keeping its
// files in the folder `keep`.
std::string rerun_command(const PowerDesign& d, int32_t e, int32_t r, const std::string& keep);

// Reads the rows of a table written for `d` from `text` (the file `name`).
// A last line without its line end (a row cut by a kill) is left out, and
// `whole` is the length of the text up to it (0 when even the head is not
// whole). False, with `problem` naming the
// file and the line, when the head states another design or a row does not
// read back.
bool parse_replicate_table(std::string_view text, const std::string& name, const PowerDesign& d,
                           std::vector<ReplicateResult>& rows, size_t& whole, std::string& problem);

}  // namespace tarvek
