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
#include "sampler/mt_generator.h"

namespace tarvek {

namespace {

// The files this run created, in the order a run writes them, under `title`.
void print_written_files(const FileOutputs& outputs, const std::string& title = "Files written:") {
    const ResultFile order[] = {ResultFile::check_report, ResultFile::run_record,
                                ResultFile::pilot_report, ResultFile::acceptance_rates,
                                ResultFile::main_results, ResultFile::allele_frequencies};
    bool any = false;
    for (const ResultFile file : order) {
        if (!outputs.created(file)) continue;
        if (!any) std::cout << title << '\n';
        any = true;
        std::cout << "  " << outputs.path(file) << '\n';
    }
}

// A run of s.chains chains side by side, each with files and a seed of its
// own (run/chain_seed.h); `s.seed` is the run's seed.
int run_several_chains(const CliOptions& o, const RunSettings& s) {
    const int32_t m = s.chains;
    std::vector<RunSettings> settings;
    std::vector<std::unique_ptr<FileOutputs>> outputs;
    for (int32_t k = 1; k <= m; ++k) {
        settings.push_back(chain_settings(s, k));
        outputs.push_back(std::make_unique<FileOutputs>(s.outdir, settings.back().out_file));
    }
    if (!o.quiet) {  // before any progress
        std::cout << "Seed: " << s.seed << "\nChains: " << m << " (seeds";
        for (const RunSettings& c : settings)
            std::cout << (&c == &settings[0] ? " " : ", ") << c.seed;
        std::cout << ")\nThreads: " << s.threads << " (" << settings[0].threads << " per chain)"
                  << (s.precision == Precision::fast ? "\nPrecision: double" : "") << std::endl;
    }

    // The overwrite question names the first main results file already there.
    RunSettings asked = s;
    bool results_exist = false;
    for (size_t k = 0; k < outputs.size() && !results_exist; ++k) {
        results_exist = outputs[k]->exists(ResultFile::main_results);
        if (results_exist) asked.out_file = settings[k].out_file;
    }
    CliMonitor monitor(asked, o.force, o.quiet);
    std::vector<ChainJob> jobs;
    for (size_t k = 0; k < settings.size(); ++k)
        jobs.push_back(new_chain_job(settings[k], *outputs[k]));
    install_stop_signals();
    const ChainsResult result = run_chains(jobs, monitor, results_exist);
    return end_of_chains(result, monitor, outputs, s, o.quiet);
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
        case RunOutcome::busy:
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

    if (s.chains > 1) {
        s.seed = o.has_seed ? o.seed : clock_seed();
        return run_several_chains(o, s);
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

int end_of_chains(const ChainsResult& result, CliMonitor& monitor,
                  const std::vector<std::unique_ptr<FileOutputs>>& outputs, const RunSettings& s,
                  bool quiet) {
    monitor.finish_line();
    const bool ran =
        result.outcome == RunOutcome::completed || result.outcome == RunOutcome::stopped;
    if (result.outcome == RunOutcome::stopped) {
        std::cerr << "Stopped: the files hold the rows written so far.\n";
        std::string checkpoints;
        for (const RunResult& chain : result.chains)
            if (!chain.checkpoint.empty()) checkpoints += " " + shell_word(chain.checkpoint);
        if (!checkpoints.empty())
            std::cerr << "Checkpoints written:" << checkpoints << "\nGo on with: tarvek resume"
                      << checkpoints << '\n';
    }
    if (ran && !quiet) {
        std::cout << "Total time: " << monitor.time_text() << '\n';
        bool sampled = true;
        std::vector<std::string> results;
        for (size_t k = 0; k < outputs.size(); ++k) {
            print_written_files(*outputs[k],
                                "Files written by chain " + std::to_string(k + 1) + ":");
            sampled = sampled && result.chains[k].sampling_reached;
            results.push_back(outputs[k]->path(ResultFile::main_results));
        }
        if (result.outcome == RunOutcome::completed && sampled) {
            std::cout << '\n';
            print_text_summary(std::cout, results, s);
        }
    }
    // A reading of the input ended by Ctrl-C exits as a stopped run does.
    if (result.outcome == RunOutcome::bad_input && stop_signal_received()) return exit_stopped;
    return exit_code(result.outcome);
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
