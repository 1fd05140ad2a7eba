// The commands of the `tarvek` program. Each returns the process's exit code:
// 0 success, 1 input or file failure (or No to overwrite), 2 usage error,
// 130 a run stopped by Ctrl-C or SIGTERM.
#pragma once

#include <string>

#include "options.h"

namespace tarvek {

constexpr int exit_ok = 0;
constexpr int exit_failure = 1;
constexpr int exit_usage = 2;
constexpr int exit_stopped = 130;

int check_command(CliOptions& options);
int run_command(CliOptions& options);

// Prints "Could not open file", then the path and the system's reason.
void report_could_not_open(const std::string& path, const std::string& reason);

}  // namespace tarvek
