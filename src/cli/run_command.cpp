#include <ctime>
#include <filesystem>
#include <iostream>

#include "cli_monitor.h"
#include "commands.h"
#include "input/could_not_open.h"
#include "input/model_state.h"
#include "run/run_chain.h"
#include "sampler/mt_generator.h"

namespace tarvek {

namespace {

void print_written_files(const RunSettings& s) {
    const std::pair<bool, std::string> candidates[] = {
        {s.check_input, report_path(s)},        {s.pilots, pilot_report_path(s)},
        {s.acct_rate, rates_path(s)},           {true, main_results_path(s)},
        {s.allele_freq, freq_path(s)}};
    bool any = false;
    for (const auto& [requested, path] : candidates) {
        std::error_code ec;
        if (!requested || !std::filesystem::exists(path, ec)) continue;
        if (!any) std::cout << "Files written:\n";
        any = true;
        std::cout << "  " << path << '\n';
    }
}

}  // namespace

int run_command(CliOptions& o) {
    finish_settings(o);
    RunSettings& s = o.settings;
    std::string problem = settings_problem(s);
    if (problem.empty()) problem = proposal_problem(s);
    if (!problem.empty()) {
        std::cerr << problem << '\n';
        return exit_usage;
    }

    MtGenerator generator;
    const uint32_t seed_value = o.has_seed ? o.seed : clock_seed();
    seed(generator, seed_value);
    if (!o.quiet) std::cout << "Seed: " << seed_value << std::endl;  // before any progress

    CliMonitor monitor(s, o.force, o.quiet);
    install_stop_signals();
    ModelState state;
    bool sampling_reached = false;
    try {
        sampling_reached = run_chain(state, s, generator, monitor);
    } catch (const CouldNotOpenFile& e) {
        monitor.finish_line();
        report_could_not_open(e.path, e.reason);
        return exit_failure;
    }
    monitor.finish_line();
    if (!monitor.run_finished()) return exit_failure;  // No to overwrite, or bad input
    const bool stopped = stop_signal_received();
    if (stopped) std::cerr << "Stopped: the files hold the rows written so far.\n";
    if (!o.quiet) {
        std::cout << "Total time: " << monitor.time_text() << '\n';
        print_written_files(s);
        if (sampling_reached && !stopped) {
            std::cout << '\n';
            print_text_summary(std::cout, main_results_path(s), s);
        }
    }
    return stopped ? exit_stopped : exit_ok;
}

}  // namespace tarvek
