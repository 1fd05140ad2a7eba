/*
 * Checks the input without running an analysis: it completes the options, tests the settings,
 * reads the input and prints where the report is and what was found. Problems with the settings
 * end it before the reading starts, with the usage exit code. The summary goes to standard output
 * and the errors reported here go to standard error.
 */
#include <iostream>

#include "cli/cli_monitor.h"
#include "cli/commands.h"
#include "input/could_not_open.h"
#include "input/model_state.h"
#include "results/file_outputs.h"
#include "run/run_input.h"

namespace tarvek {

void report_could_not_open(const std::string& path, const std::string& reason) {
    std::cerr << could_not_open_text << '\n' << path << ": " << reason << '\n';
}

int check_command(CliOptions& o) {
    finish_settings(o);
    o.settings.check_input = true;
    std::string problem = run_source_problem(o.settings);
    // Looked at only when the first check found nothing, so one problem is printed.
    if (problem.empty()) problem = settings_problem(o.settings);
    if (!problem.empty()) {
        std::cerr << problem << '\n';
        return exit_usage;
    }
    ModelState state;
    FileOutputs outputs(o.settings.outdir, o.settings.out_file);
    CliMonitor monitor(o.settings, false, true);
    install_stop_signals();  // Ctrl-C ends a long reading with its message
    try {
        if (read_run_input(state, o.settings, outputs, monitor) != 0) {
            // A nonzero result can mean a stop or a failed reading; the signal flag tells them
            // apart.
            return stop_signal_received() ? exit_stopped : exit_failure;
        }
    } catch (const CouldNotOpenFile& e) {
        report_could_not_open(e.path, e.reason);
        return exit_failure;
    }
    std::cout << "Input check report: " << outputs.path(ResultFile::check_report) << '\n'
              << "Read " << state.nb_locus << " loci, " << state.nb_pop << " populations and "
              << state.nb_factors << " factor" << (state.nb_factors == 1 ? "" : "s")
              << (state.inter_requested ? " with their interaction" : "") << ".\n";
    return exit_ok;
}

}  // namespace tarvek
