// Options shared by the commands that read input files or run the chain.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "input/convert_input.h"
#include "run/run_settings.h"
#include "run/setting_rows.h"
#include "sampler/model_jump.h"

namespace tarvek {

// What the command line holds besides RunSettings.
struct CliOptions {
    RunSettings settings;  // every setting of run/setting_rows.h goes straight here
    bool force = false;
    bool quiet = false;
    bool has_seed = false;
    uint32_t seed = 0;
    int32_t threads = 0;           // 0: the processors available
    double checkpoint_every = 10;  // minutes between checkpoints; 0: none
};

// The options of `tarvek check`: input files, factors, output names and chain
// lengths, with the window's defaults.
void add_input_options(CLI::App& app, CliOptions& o);

// The sources that `convert` reads, and that `check` and `run` may read
// instead of a genotype file and a factor file: --vcf, --popmap, --genepop,
// --structure and its layout, --environment, --factors-columns and the filters.
void add_source_options(CLI::App& app, ConvertSettings& s);

// What is wrong with the sources given, or an empty string.
std::string source_problem(const ConvertSettings& s);

// As source_problem for `check` and `run`, which also need an environment
// table for their factors when they read a VCF, GENEPOP or STRUCTURE file.
std::string run_source_problem(const RunSettings& s);

// The rest of the window's settings and the options of a run.
void add_run_options(CLI::App& app, CliOptions& o);

// The option of one run setting, which sets it in `s` as the command line is
// read (for commands that take some of a run's settings).
void add_run_setting_option(CLI::App& app, const SettingRow<RunSettings>& row, RunSettings& s);

// --checkpoint-every MINUTES
void add_checkpoint_option(CLI::App& app, double& minutes);

// --seed N: sets `seed` and `has_seed`.
void add_seed_option(CLI::App& app, bool& has_seed, uint32_t& seed);

// Turns the parsed options into the settings of a run: the interaction only
// with exactly two factors, "/" added to an output directory without one,
// derived values computed.
void finish_settings(CliOptions& o);

// A whole number 0 or more. CLI::NonNegativeNumber says so by naming the
// largest double as the upper bound; this says it in words.
CLI::Validator non_negative();

}  // namespace tarvek
