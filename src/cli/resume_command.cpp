#include <algorithm>
#include <iostream>
#include <memory>
#include <sstream>

#include "cli/cli_monitor.h"
#include "cli/commands.h"
#include "input/model_state.h"
#include "results/file_outputs.h"
#include "run/checkpoint.h"
#include "run/run_chain.h"
#include "run/run_chains.h"
#include "run/run_record.h"
#include "run/threads.h"

namespace tarvek {

void add_resume_options(CLI::App& app, ResumeOptions& o) {
    app.add_option("checkpoints", o.checkpoints,
                   "The run's checkpoint <outdir>/<prefix>.ckpt; or the checkpoints of its "
                   "chains, which go on side by side")
        ->required();
    app.add_option("--threads", o.threads,
                   "Threads of the moves (default: the processors available); any count gives "
                   "the files the run would have written")
        ->check(CLI::Range(1, 1024));
    add_checkpoint_option(app, o.checkpoint_every);
    app.add_flag("--quiet", o.quiet, "Print no progress and no summary");
}

namespace {

std::string where(const ChainPosition& at, const RunSettings& s) {
    if (at.main_phase) {
        return "main phase, iteration " + std::to_string(at.iteration) + " of " +
               std::to_string(s.nb_iterations);
    }
    if (at.pilot_run >= s.nb_pilot) return "end of the pilot runs";
    return "pilot run " + std::to_string(at.pilot_run + 1) + " of " + std::to_string(s.nb_pilot) +
           ", iteration " + std::to_string(at.iteration) + " of " + std::to_string(s.pilot_length);
}

}  // namespace

int resume_command(ResumeOptions& o) {
    const size_t m = o.checkpoints.size();
    std::vector<Checkpoint> from(m);
    std::vector<RunSettings> settings(m);
    std::string problem;
    for (size_t k = 0; k < m; ++k) {
        const std::string& path = o.checkpoints[k];
        if (!read_checkpoint(path, from[k], problem) ||
            !resume_settings(from[k], path, settings[k], problem)) {
            std::cerr << problem << '\n';
            return exit_failure;
        }
        RunSettings& s = settings[k];
        const int32_t threads = o.threads > 0 ? o.threads : available_threads();
        s.threads = std::max<int32_t>(1, threads / static_cast<int32_t>(m));
        s.checkpoint_minutes = o.checkpoint_every;
        derive_settings(s);
        if (!o.quiet) {
            std::cout << "Resuming " << path << " at the " << where(from[k].position, s)
                      << " (seed " << s.seed << ")\n";
        }
    }
    if (!o.quiet) {
        std::cout << "Threads: " << settings[0].threads * static_cast<int32_t>(m)
                  << (m > 1 ? " (" + std::to_string(settings[0].threads) + " per chain)" : "")
                  << (settings[0].precision == Precision::fast ? "\nPrecision: double" : "")
                  << std::endl;
    }
    install_stop_signals();
    if (m == 1) {
        CliMonitor monitor(settings[0], true, o.quiet);
        FileOutputs outputs(settings[0].outdir, settings[0].out_file);
        ModelState state;
        MtGenerator generator;
        const RunResult result =
            resume_chain(state, from[0], settings[0], generator, monitor, outputs);
        return end_of_run(result, monitor, outputs, settings[0], o.quiet);
    }
    std::vector<std::unique_ptr<FileOutputs>> outputs;
    std::vector<ChainJob> jobs;
    for (size_t k = 0; k < m; ++k) {
        outputs.push_back(std::make_unique<FileOutputs>(settings[k].outdir, settings[k].out_file));
        jobs.push_back([&settings, &outputs, &from, k](RunMonitor& chain) {
            MtGenerator generator;
            ModelState state;
            return resume_chain(state, from[k], settings[k], generator, chain, *outputs[k]);
        });
    }
    CliMonitor monitor(settings[0], true, o.quiet);
    const ChainsResult result = run_chains(jobs, monitor, false);
    return end_of_chains(result, monitor, outputs, settings[0], o.quiet);
}

}  // namespace tarvek
