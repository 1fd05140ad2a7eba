// Checkpoints: everything a stopped or killed run needs to go on exactly as
// if it had never stopped. The file <outdir><prefix>.ckpt holds the run's
// settings, a hash of its input files, where the chain is (phase and
// iteration), the chain's whole state, the generator and the length of every
// results file open at that moment. It is written whole or not at all.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "input/model_state.h"
#include "results/result_files.h"
#include "run/run_settings.h"
#include "sampler/mt_generator.h"

namespace tarvek {

// Where a chain is: the next iteration it runs.
struct ChainPosition {
    bool main_phase = false;  // false: the pilot phase
    // The pilot run under way; nb_pilot once every pilot run has been done and
    // the estimates that follow them have not.
    int32_t pilot_run = 0;
    int32_t iteration = 0;             // next iteration of the pilot run or the main phase
    std::vector<double> sum_sq_alpha;  // pilot phase: sums of the squared coefficients
    double sum_sq_inter = 0;           // pilot phase: sum of the squared interaction
    bool sampling_reached = false;     // main phase: an iteration above the burn-in has run
};

struct Checkpoint {
    std::string version;     // the version of the program that wrote it
    std::string folder;      // the working directory the run's relative paths start from
    std::string run_record;  // the run record's text: every setting of the run
    uint64_t input_hash = 0;
    ChainPosition position;
    std::string chain;  // the chain's state, as chain_bytes makes it
    MtGenerator generator;
    // Bytes of each results file that was open, -1 for the others; in the
    // order of every_result_file.
    std::array<int64_t, every_result_file.size()> length{};
};

// <outdir><prefix>.ckpt
std::string checkpoint_path(const RunSettings& s);

// Writes `c` to a temporary file beside `path`, puts it on the disk and
// renames it to `path`, so that `path` always holds a whole checkpoint.
// False with `problem` (the path and the system's reason) when it could not.
bool write_checkpoint(const std::string& path, const Checkpoint& c, std::string& problem);

// Reads a checkpoint. False with `problem` saying why (not a checkpoint,
// damaged, cannot be read) when it cannot be used.
bool read_checkpoint(const std::string& path, Checkpoint& c, std::string& problem);

// The settings of the run that checkpoint `c` (read from `path`) was taken
// of: its relative paths made absolute from the folder it was started in,
// and its results files found beside the checkpoint, even when the folder has
// been moved with them. False with `problem` when another version of the
// program wrote it or the settings do not read back.
bool resume_settings(const Checkpoint& c, const std::string& path, RunSettings& s,
                     std::string& problem);

// A hash of the contents of the run's input files (the genotype and factor
// files, or the VCF/GENEPOP file, population map and environment table).
// False with `problem` when one cannot be read.
bool input_hash(const RunSettings& s, uint64_t& hash, std::string& problem);

// The chain's state: every value of `s` the moves change, with the counts
// that say what data it belongs to.
std::string chain_bytes(const ModelState& s);
// Puts the chain's state back into `s`, which holds the data read from the
// input files. False when the bytes do not belong to that data.
bool restore_chain(ModelState& s, const std::string& bytes);

}  // namespace tarvek
