#include <iostream>

#include "cli/cli_monitor.h"
#include "cli/commands.h"
#include "input/model_state.h"
#include "results/file_outputs.h"
#include "run/run_chain.h"
#include "run/run_record.h"
#include "sampler/mt_generator.h"

namespace tarvek {

namespace {

// The files this run created, in the order a run writes them.
void print_written_files(const FileOutputs& outputs) {
    const ResultFile order[] = {ResultFile::check_report, ResultFile::run_record,
                                ResultFile::pilot_report, ResultFile::acceptance_rates,
                                ResultFile::main_results, ResultFile::allele_frequencies};
    bool any = false;
    for (const ResultFile file : order) {
        if (!outputs.created(file)) continue;
        if (!any) std::cout << "Files written:\n";
        any = true;
        std::cout << "  " << outputs.path(file) << '\n';
    }
}

}  // namespace

int exit_code(RunOutcome outcome) {
    switch (outcome) {
        case RunOutcome::completed:
            return exit_ok;
        case RunOutcome::stopped:
            return exit_stopped;
        case RunOutcome::bad_settings:
            return exit_usage;
        case RunOutcome::not_overwritten:
        case RunOutcome::bad_input:
        case RunOutcome::could_not_open:
        case RunOutcome::write_failed:
        case RunOutcome::out_of_memory:
            return exit_failure;
    }
    return exit_failure;
}

int run_command(CliOptions& o) {
    finish_settings(o);
    RunSettings& s = o.settings;
    std::string problem = run_source_problem(s);
    if (problem.empty()) problem = settings_problem(s);
    if (problem.empty()) problem = proposal_problem(s);
    if (!problem.empty()) {
        std::cerr << problem << '\n';
        return exit_usage;
    }

    MtGenerator generator;
    s.seed = o.has_seed ? o.seed : clock_seed();
    seed(generator, s.seed);
    if (!o.quiet) {  // before any progress
        std::cout << "Seed: " << s.seed << "\nThreads: " << s.threads
                  << (s.precision == Precision::fast ? "\nPrecision: double" : "") << std::endl;
    }

    CliMonitor monitor(s, o.force, o.quiet);
    FileOutputs outputs(s.outdir, s.out_file);
    install_stop_signals();
    ModelState state;
    const RunResult result = run_chain(state, s, generator, monitor, outputs);
    return end_of_run(result, monitor, outputs, s, o.quiet);
}

int end_of_run(const RunResult& result, CliMonitor& monitor, const FileOutputs& outputs,
               const RunSettings& s, bool quiet) {
    monitor.finish_line();
    const bool ran =
        result.outcome == RunOutcome::completed || result.outcome == RunOutcome::stopped;
    if (result.outcome == RunOutcome::stopped) {
        std::cerr << "Stopped: the files hold the rows written so far.\n";
        if (!result.checkpoint.empty()) {
            std::cerr << "Checkpoint written: " << result.checkpoint
                      << "\nGo on with: tarvek resume " << shell_word(result.checkpoint) << '\n';
        }
    }
    if (ran && !quiet) {
        std::cout << "Total time: " << monitor.time_text() << '\n';
        print_written_files(outputs);
        if (result.outcome == RunOutcome::completed && result.sampling_reached) {
            std::cout << '\n';
            print_text_summary(std::cout, outputs.path(ResultFile::main_results), s);
        }
    }
    // A reading of the input ended by Ctrl-C exits as a stopped run does.
    if (result.outcome == RunOutcome::bad_input && stop_signal_received()) return exit_stopped;
    return exit_code(result.outcome);
}

}  // namespace tarvek
