#include <iostream>
#include <sstream>

#include "cli/cli_monitor.h"
#include "cli/commands.h"
#include "input/model_state.h"
#include "results/file_outputs.h"
#include "run/checkpoint.h"
#include "run/run_chain.h"
#include "run/run_record.h"
#include "run/threads.h"

namespace tarvek {

void add_resume_options(CLI::App& app, ResumeOptions& o) {
    app.add_option("checkpoint", o.checkpoint, "The run's checkpoint, <outdir>/<prefix>.ckpt")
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
    Checkpoint c;
    std::string problem;
    if (!read_checkpoint(o.checkpoint, c, problem)) {
        std::cerr << problem << '\n';
        return exit_failure;
    }
    RunSettings s;
    if (!resume_settings(c, o.checkpoint, s, problem)) {
        std::cerr << problem << '\n';
        return exit_failure;
    }
    s.threads = o.threads > 0 ? o.threads : available_threads();
    s.checkpoint_minutes = o.checkpoint_every;
    derive_settings(s);

    if (!o.quiet) {
        std::cout << "Resuming " << o.checkpoint << " at the " << where(c.position, s)
                  << "\nSeed: " << s.seed << "\nThreads: " << s.threads
                  << (s.precision == Precision::fast ? "\nPrecision: double" : "") << std::endl;
    }
    CliMonitor monitor(s, true, o.quiet);
    FileOutputs outputs(s.outdir, s.out_file);
    install_stop_signals();
    ModelState state;
    MtGenerator generator;
    const RunResult result = resume_chain(state, c, s, generator, monitor, outputs);
    return end_of_run(result, monitor, outputs, s, o.quiet);
}

}  // namespace tarvek
