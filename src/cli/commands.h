// The commands of the `tarvek` program. Each returns the process's exit code:
// 0 success, 1 input or file failure (or No to overwrite), 2 usage error,
// 130 a run stopped by Ctrl-C or SIGTERM.
#pragma once

#include <string>

#include "options.h"
#include "run/simulation.h"

namespace tarvek {

constexpr int exit_ok = 0;
constexpr int exit_failure = 1;
constexpr int exit_usage = 2;
constexpr int exit_stopped = 130;

struct SimulateOptions {
    SimulationSettings settings;
    std::string alleles = "2-10";
    bool snp = false;
    bool has_seed = false;
    uint32_t seed = 0;
    std::string outdir;
    std::string prefix = "simulated";
    bool force = false;
};

void add_simulate_options(CLI::App& app, SimulateOptions& options);
int simulate_command(SimulateOptions& options);

int check_command(CliOptions& options);
int run_command(CliOptions& options);

// Prints "Could not open file", then the path and the system's reason.
void report_could_not_open(const std::string& path, const std::string& reason);

}  // namespace tarvek
