/*
 * Continues one or more chains from their checkpoints. resume_command reads every checkpoint and
 * rebuilds its settings, has repeated_chain refuse two checkpoints of one chain, and only then
 * lets the chains run side by side. The closing report and the exit code come from end_of_chains,
 * shared with the run command. Nothing is run until all checkpoints have been read and compared.
 */
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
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
#include "run/setting_rows.h"
#include "run/threads.h"
#include "summary/target_rule.h"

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

// Pilot runs are counted from 0 in the position and shown from 1, so pilot_run 2 of 20 reads
// "pilot run 3 of 20". A position past the last pilot run but not yet in the main phase gets words
// of its own, as it would otherwise read "21 of 20".
std::string where(const ChainPosition& at, const RunSettings& s) {
    if (at.main_phase) {
        return "main phase, iteration " + std::to_string(at.iteration) + " of " +
               std::to_string(s.nb_iterations);
    }
    if (at.pilot_run >= s.nb_pilot) return "end of the pilot runs";
    return "pilot run " + std::to_string(at.pilot_run + 1) + " of " + std::to_string(s.nb_pilot) +
           ", iteration " + std::to_string(at.iteration) + " of " + std::to_string(s.pilot_length);
}

// The main results file a resumed chain writes, as one path whatever the
// spelling of its folder.
std::string results_identity(const RunSettings& s) {
    // weakly_canonical also works when the end of the path does not exist yet, so "out" and
    // "./out" compare equal before any file is there. If it fails, the path is compared as it was
    // spelled.
    const std::string path = result_path(s.outdir, s.out_file, ResultFile::main_results);
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : canonical.string();
}

// Why two of the checkpoints are of one chain (the same file under two names,
// two checkpoints going on into the same files, or chains of one seed), or
// "": a chain that went on twice would write its files twice over and count
// twice in the summary.
std::string repeated_chain(const std::vector<std::string>& paths,
                           const std::vector<RunSettings>& settings) {
    // Compares every pair and returns at the first match. A single checkpoint has no pair and
    // gives "".
    const size_t m = paths.size();
    std::vector<struct stat> files(m);
    std::vector<std::string> results(m);
    for (size_t k = 0; k < m; ++k) {
        // A file that can't be examined is zeroed, and the test on st_ino below then leaves it
        // out; otherwise two such files would look like the same one.
        if (::stat(paths[k].c_str(), &files[k]) != 0) files[k] = {};
        results[k] = results_identity(settings[k]);
    }
    const std::string give_once = ": each chain goes on once; give each chain's checkpoint once.";
    for (size_t k = 1; k < m; ++k) {
        for (size_t j = 0; j < k; ++j) {
            const std::string both = paths[j] + " and " + paths[k];
            // Inode numbers are unique only within one file system, so the device has to match
            // too. stat follows symbolic links, so a link and its target count as one file.
            if (files[k].st_ino != 0 && files[k].st_dev == files[j].st_dev &&
                files[k].st_ino == files[j].st_ino) {
                return paths[j] == paths[k] ? paths[k] + " is given twice" + give_once
                                            : both + " are the same file" + give_once;
            }
            if (results[k] == results[j])
                return both + " both go on into " + results[k] + give_once;
            // Catches a copy of a checkpoint whose results go elsewhere: its file and paths differ
            // but the seed gives it away.
            if (settings[k].seed == settings[j].seed) {
                return both + " are of the same chain (seed " + std::to_string(settings[k].seed) +
                       ")" + give_once;
            }
        }
    }
    return {};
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
        // The threads are shared out evenly and rounded down: 8 threads for 3 chains give 2 each.
        // With more chains than threads the division gives 0, so each chain gets at least 1. The
        // option is required, so m is not 0.
        s.threads = std::max<int32_t>(1, threads / static_cast<int32_t>(m));
        // How often checkpoints are written is taken from this command's option and not from the
        // checkpoint.
        s.checkpoint_minutes = o.checkpoint_every;
        derive_settings(s);
    }
    if (const std::string repeated = repeated_chain(o.checkpoints, settings); !repeated.empty()) {
        std::cerr << repeated << '\n';
        return exit_usage;
    }
    if (!o.quiet) {
        for (size_t k = 0; k < m; ++k) {
            std::cout << "Resuming " << o.checkpoints[k] << " at the "
                      << where(from[k].position, settings[k]) << " (seed " << settings[k].seed
                      << ")\n";
        }
        // Shows the threads really used, not those asked for: 8 over 3 chains reads "6 (2 per
        // chain)".
        std::cout << "Threads: " << settings[0].threads * static_cast<int32_t>(m)
                  << (m > 1 ? " (" + std::to_string(settings[0].threads) + " per chain)" : "")
                  << (settings[0].precision == Precision::fast
                          ? std::string("\nPrecision: ") + precision_name(settings[0].precision)
                          : "")
                  << std::endl;
    }
    install_stop_signals();
    ChainsOfRun run = resumed_chains(from, o.checkpoints, settings, ess_target_verdict);
    // The `true` stands where the run command passes --force: a resumed chain goes on into files
    // that are expected to exist.
    CliMonitor monitor(settings[0], true, o.quiet);
    const ChainsResult result = run_chains(run.jobs, monitor, false);
    return end_of_chains(result, monitor, run, settings[0], o.quiet);
}

}  // namespace tarvek
