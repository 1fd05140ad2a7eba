#pragma once

namespace tarvek {
// Parses the command line and runs the chosen command; returns the exit code.
int cli_main(int argc, char** argv);
}  // namespace tarvek
