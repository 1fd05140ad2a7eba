/*
 * Runs the chains of a new analysis and reports how any set of chains ended. run_command checks
 * the settings, fixes the seed, builds the chains and hands them to run_chains, with a monitor for
 * progress and questions. The result then goes to end_of_chains, which the resume command calls as
 * well, so changes there affect both commands. exit_code turns the outcome into the status of the
 * process.
 */
#include <iostream>
#include <memory>

#include "cli/cli_monitor.h"
#include "cli/commands.h"
#include "input/model_state.h"
#include "results/file_outputs.h"
#include "run/chain_seed.h"
#include "run/run_chain.h"
#include "run/run_chains.h"
#include "run/run_record.h"
#include "run/setting_rows.h"
#include "sampler/mt_generator.h"
#include "summary/target_rule.h"

namespace tarvek {

namespace {

// The files this run created, in the order a run writes them, under `title`.
void print_written_files(const FileOutputs& outputs, const std::string& title = "Files written:") {
    // The list fixes the order of the report; a kind of file missing from it would never be shown,
    // even if created.
    const ResultFile order[] = {ResultFile::check_report,    ResultFile::run_record,
                                ResultFile::pilot_report,    ResultFile::acceptance_rates,
                                ResultFile::main_results,    ResultFile::allele_frequencies,
                                ResultFile::populations_map, ResultFile::loci_map};
    // The title waits for the first file found, so a chain that created nothing prints no empty
    // heading.
    bool any = false;
    for (const ResultFile file : order) {
        if (!outputs.created(file)) continue;
        if (!any) std::cout << title << '\n';
        any = true;
        std::cout << "  " << outputs.path(file) << '\n';
    }
}

// What a run prints before any progress: its seed, its chains and their
// seeds, its threads and its precision.
void print_start(const RunSettings& s, const ChainsOfRun& run) {
    std::cout << "Seed: " << s.seed << '\n';
    if (s.chains > 1) {
        std::cout << "Chains: " << s.chains << " (seeds";
        // Comparing addresses finds the first chain, which gets a space where the others get a
        // comma: "(seeds 5, 6, 7)".
        for (const RunSettings& c : run.settings)
            std::cout << (&c == &run.settings[0] ? " " : ", ") << c.seed;
        std::cout << ")\n";
    }
    // `s` holds the total number of threads, while the settings of each chain hold that chain's
    // share.
    std::cout << "Threads: " << s.threads;
    if (s.chains > 1) std::cout << " (" << run.settings[0].threads << " per chain)";
    std::cout << (s.precision == Precision::fast
                      ? std::string("\nPrecision: ") + precision_name(s.precision)
                      : "")
              << std::endl;
}

}  // namespace

// The switch has no default, so a compiler can warn when a new outcome is left out. The return
// after it covers a value outside the enumeration.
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
        case RunOutcome::busy:
            return exit_failure;
    }
    return exit_failure;
}

// Settings are completed before they are checked, and a problem ends the command before any chain
// is built.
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

    // The seed has to be in the settings before the chains are built from them. A seed taken from
    // the clock is stored in the same field, so print_start can show it and the run can be
    // repeated.
    s.seed = o.has_seed ? o.seed : clock_seed();
    ChainsOfRun run = new_run_chains(s, ess_target_verdict);
    if (!o.quiet) print_start(s, run);
    // The overwrite question names the first main results file already there.
    CliMonitor monitor(run.existing ? *run.existing : s, o.force, o.quiet);
    install_stop_signals();
    // The last argument says whether main results were already there; the monitor above was given
    // the settings of that chain.
    const ChainsResult result = run_chains(run.jobs, monitor, run.existing.has_value());
    return end_of_chains(result, monitor, run, s, o.quiet);
}

// Messages about a stop go to standard error even when quiet; the times, files and summary do not
// appear then.
int end_of_chains(const ChainsResult& result, CliMonitor& monitor, const ChainsOfRun& run,
                  const RunSettings& s, bool quiet) {
    // Ends the progress line first, so that the text below does not run on from it.
    monitor.finish_line();
    const bool one = run.outputs.size() == 1;
    const bool ran =
        result.outcome == RunOutcome::completed || result.outcome == RunOutcome::stopped;
    if (result.outcome == RunOutcome::stopped) {
        std::cerr << "Stopped: the files hold the rows written so far.\n";
        std::vector<std::string> checkpoints;
        // A chain without a checkpoint has an empty path and is left out of the command suggested.
        for (const RunResult& chain : result.chains)
            if (!chain.checkpoint.empty()) checkpoints.push_back(chain.checkpoint);
        if (one && !checkpoints.empty()) {
            std::cerr << "Checkpoint written: " << checkpoints[0] << "\nGo on with: tarvek resume "
                      << shell_word(checkpoints[0]) << '\n';
        } else if (!checkpoints.empty()) {
            std::string words;
            // Each path passes through shell_word because the line is meant to be pasted into a
            // shell.
            for (const std::string& c : checkpoints) words += " " + shell_word(c);
            std::cerr << "Checkpoints written:" << words << "\nGo on with: tarvek resume" << words
                      << '\n';
        }
    }
    if (ran && !quiet) {
        std::cout << "Total time: " << monitor.time_text() << '\n';
        // With several chains only the first one's reason is printed.
        if (!result.chains.empty() && !result.chains[0].sampling_ended.empty())
            std::cout << "Sampling ended: " << result.chains[0].sampling_ended << ".\n";
        bool sampled = true;
        std::vector<std::string> results;
        for (size_t k = 0; k < run.outputs.size(); ++k) {
            print_written_files(
                *run.outputs[k],
                one ? "Files written:" : "Files written by chain " + std::to_string(k + 1) + ":");
            // Outputs and results are matched by index, so result.chains must hold an entry for
            // every output in the same order. One chain that did not reach sampling is enough to
            // suppress the summary.
            sampled = sampled && result.chains[k].sampling_reached;
            results.push_back(run.outputs[k]->path(ResultFile::main_results));
        }
        // A stopped run gets its list of files but no summary.
        if (result.outcome == RunOutcome::completed && sampled) {
            std::cout << '\n';
            print_text_summary(std::cout, results, s);
        }
    }
    // A reading of the input ended by Ctrl-C exits as a stopped run does.
    if (result.outcome == RunOutcome::bad_input && stop_signal_received()) return exit_stopped;
    return exit_code(result.outcome);
}

}  // namespace tarvek
