// Checkpoints: everything a stopped or killed run needs to go on exactly as
// if it had never stopped. The file <outdir><prefix>.ckpt holds the run's
// settings, a hash of its input, where the chain is (phase and iteration),
// the chain's whole state, the generator and the length and a hash of the
// contents of every results file open at that moment. It is written whole or
// not at all.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "input/message_sink.h"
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

// The format checkpoints are written in. Format 1, written before the
// results files' contents were hashed, is still read: its input hash is of
// the input files read whole (legacy_input_hash), and only the lengths of its
// results files can be checked.
inline constexpr uint32_t checkpoint_format = 2;

struct Checkpoint {
    uint32_t format = checkpoint_format;  // the format it was written in
    std::string version;                  // the version of the program that wrote it
    std::string folder;      // the working directory the run's relative paths start from
    std::string run_record;  // the run record's text: every setting of the run
    // The input as read (read_run_input's digest); of format 1, the input
    // files' bytes (legacy_input_hash).
    uint64_t input_hash = 0;
    ChainPosition position;
    std::string chain;  // the chain's state, as chain_bytes makes it
    MtGenerator generator;
    // Bytes of each results file that was open, -1 for the others; in the
    // order of every_result_file.
    std::array<int64_t, every_result_file.size()> length{};
    // FNV-1a of the first `length` bytes of each file open (file_hash.h,
    // without the count); 0 for the others and in format 1.
    std::array<uint64_t, every_result_file.size()> content{};
};

// <outdir><prefix>.ckpt
std::string checkpoint_path(const RunSettings& s);

// The bytes of the checkpoint file of `c`, in the current format, with the
// check sum that ends them.
std::string checkpoint_bytes(const Checkpoint& c);

// Writes `c` to a temporary file beside `path`, puts it on the disk and
// renames it to `path`, so that `path` always holds a whole checkpoint.
// False with `problem` (the path and the system's reason) when it could not.
bool write_checkpoint(const std::string& path, const Checkpoint& c, std::string& problem);

// Reads a checkpoint. False with `problem` saying why (not a checkpoint,
// damaged, cannot be read) when it cannot be used. The header is checked
// before anything else is read, and no more is read than the file holds and
// the memory this process may take, so that any file, however large or
// endless, is refused quickly.
bool read_checkpoint(const std::string& path, Checkpoint& c, std::string& problem);

// The checkpoint in `bytes`, the whole of a checkpoint file named `name`:
// what read_checkpoint does once it has the bytes. Every field that places
// the chain (the generator's word, the phase, the files' lengths) is checked
// to lie in its range.
bool parse_checkpoint(const std::string& bytes, const std::string& name, Checkpoint& c,
                      std::string& problem);

// What places position `at` outside the run of settings `s` (a pilot run or
// an iteration beyond the run's), or an empty string.
std::string position_problem(const ChainPosition& at, const RunSettings& s);

// The settings of the run that checkpoint `c` (read from `path`) was taken
// of: its relative paths made absolute from the folder it was started in,
// and its results files found beside the checkpoint, even when the folder has
// been moved with them. False with `problem` when another version of the
// program wrote it or the settings do not read back.
bool resume_settings(const Checkpoint& c, const std::string& path, RunSettings& s,
                     std::string& problem);

// The input hash of a checkpoint of format 1: the bytes of the run's input
// files (input_files), each read whole before the run reads it. `stop` is
// asked as it reads. False with `problem` when one cannot be read.
bool legacy_input_hash(const RunSettings& s, MessageSink& stop, uint64_t& hash,
                       std::string& problem);

// The chain's state: every value of `s` the moves change, with the counts
// that say what data it belongs to.
std::string chain_bytes(const ModelState& s);
// Puts the chain's state back into `s`, which holds the data read from the
// input files. False when the bytes do not belong to that data, or hold a
// model that is not one of the run's (flags other than 0 and 1, an
// interaction the run does not have, a model number that does not match).
bool restore_chain(ModelState& s, const std::string& bytes);

}  // namespace tarvek
