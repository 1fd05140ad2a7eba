#include "run/run_chain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <new>
#include <optional>
#include <sstream>

#include "input/allocation_guard.h"
#include "input/available_memory.h"
#include "input/could_not_open.h"
#include "results/freq_row.h"
#include "results/rate_file.h"
#include "results/result_row.h"
#include "run/chain_checkpoints.h"
#include "run/iteration.h"
#include "run/pilot_phase.h"
#include "run/run_context.h"
#include "run/run_input.h"
#include "run/run_lock.h"
#include "run/run_record.h"
#include "run/starting_values.h"
#include "sampler/likelihood.h"
#include "sampler/model_jump.h"

namespace tarvek {

namespace {

// Writes the lines `write` makes to `file` when it is open, and hands them on.
template <typename Write>
void write_rows(RunOutputs& outputs, ResultFile file, Write write) {
    if (!outputs.is_open(file)) return;
    write(outputs.stream(file));
    outputs.end_rows(file);
}

// Keeps the watched values of a row just written, and marks a check row.
void note_target_row(RunContext& run, const std::string& row) {
    ChainTarget& target = run.target;
    append_watched(row, result_layout(run.state), target.rows);
    const int64_t rows = static_cast<int64_t>(target.rows.front().size());
    if (rows >= target.next_check) {
        target.due = true;
        target.next_check = next_check_row(rows);
    }
}

// At a check row: meets the other chains and takes the verdict; the gauge and
// the time left then follow the rows the target seems to need. True when the
// sampling may end.
bool target_reached(RunContext& run) {
    ChainTarget& target = run.target;
    target.due = false;
    std::vector<std::string> names;
    for (const ColumnAt& column : watched_columns(result_layout(run.state)))
        names.push_back(column_name(column));
    target.verdict =
        target.board->meet(target.chain, target.rows, names, [&run] { return must_stop(run); });
    const RunSettings& r = run.settings;
    if (!target.verdict.reached && target.verdict.rows_wanted > 0) {
        const int64_t wanted = std::min<int64_t>(target.verdict.rows_wanted, r.nr_out);
        run.progress.total = int64_t{r.pilot_total} + r.burnin + wanted * r.interval;
    }
    return target.verdict.reached;
}

// The iterations the main phase seems to need: all of them, or as many as
// the target seems to need.
int64_t main_phase_end(const RunContext& run) {
    return run.progress.total - run.settings.pilot_total;
}

void main_iteration(RunContext& run, bool& sampling_reached) {
    ModelState& s = run.state;
    const RunSettings& r = run.settings;
    RunMonitor& monitor = run.monitor;
    const int32_t t = s.iteration;
    run_iteration(
        run, int64_t{r.pilot_total} + t, std::max<int64_t>(0, main_phase_end(run) - t - 1), [&] {
            if (t > r.burnin && !sampling_reached) {
                monitor.set_phase_text("Calculation...");
                sampling_reached = true;
                monitor.enable_plot(true);
            }
            monitor.process_events();
            sweep_moves(run);
            if (s.nb_factors > 0 && monitor.rj_switch()) jump_model(s, run.generator);

            // The moves carry log_lik forward incrementally; a full sum now and
            // then removes the rounding drift.
            if (t % 10000 == 0) s.log_lik = full_log_likelihood(run);

            if (t % r.interval == 0 && t > r.burnin) {
                const std::string row = result_row_text(s);
                write_rows(run.outputs, ResultFile::main_results,
                           [&](std::ostream& out) { out << row; });
                if (run.target.board) note_target_row(run, row);
                if (monitor.freq_switch()) {
                    write_rows(run.outputs, ResultFile::allele_frequencies,
                               [&](std::ostream& out) { write_freq_row(out, s); });
                }
            }
            if (monitor.rates_switch() && r.rate_step > 0 && t > 0 && t % r.rate_step == 0) {
                write_rows(run.outputs, ResultFile::acceptance_rates,
                           [&](std::ostream& out) { write_rate_row(out, s, t); });
            }
        });
}

// What the message of exhausted memory names when the run's own arrays could
// not be made.
constexpr const char* run_arrays_text = "the likelihood terms ";

// Whether the arrays the chain keeps beside its state (made before the first
// iteration) fit in the memory this process may still take; shows the
// allocation message when they do not.
bool run_arrays_fit(const ModelState& s, const RunSettings& r, RunMonitor& monitor) {
    MemoryBudget budget{available_memory_bytes(), monitor};
    const size_t real = r.precision == Precision::fast ? sizeof(double) : sizeof(ext);
    const uint64_t bytes = kept_terms_bytes(s, r.threads, real);
    if (bytes <= uint64_t{INT64_MAX} && reserve_bytes(budget, static_cast<int64_t>(bytes), 1))
        return true;
    show_allocation_failure(budget, run_arrays_text);
    return false;
}

// The watched values of the rows the main results file held at checkpoint
// `c`, read back from the file, and the next check row after them.
bool restore_target_rows(RunContext& run, const Checkpoint& c, const std::string& name) {
    ChainTarget& target = run.target;
    const ResultLayout layout = result_layout(run.state);
    target.rows.assign(watched_columns(layout).size(), {});
    for (size_t f = 0; f < every_result_file.size(); ++f) {
        if (every_result_file[f] != ResultFile::main_results || c.length[f] <= 0) continue;
        const std::string path = run.outputs.path(ResultFile::main_results);
        std::ifstream in(path, std::ios::binary);
        std::string text(static_cast<size_t>(c.length[f]), '\0');
        if (!in.read(text.data(), c.length[f])) {
            run.monitor.show_message(name + ": " + path + " could not be read back.");
            return false;
        }
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (!append_watched(line, layout, target.rows)) {
                run.monitor.show_message(name + ": " + path + " holds a row that cannot be read.");
                return false;
            }
        }
    }
    const int64_t rows = static_cast<int64_t>(target.rows.front().size());
    while (target.next_check <= rows) target.next_check = next_check_row(target.next_check);
    return true;
}

// Puts the chain where checkpoint `c` left it: its state, the generator, the
// kept terms and the results files cut back to their length then.
bool restore_run(RunContext& run, const Checkpoint& c, const std::string& name) {
    ModelState& s = run.state;
    if (!restore_chain(s, c.chain)) {
        run.monitor.show_message(name +
                                 ": the chain it holds does not fit the data read from the input "
                                 "files, or is damaged; it cannot be used.");
        return false;
    }
    run.generator = c.generator;
    run.position = c.position;
    run.position.sum_sq_alpha.resize(static_cast<size_t>(s.nb_factors), 0.0);
    // The moves carried log_lik forward; the terms are built anew from the state.
    const ext log_lik = s.log_lik;
    full_log_likelihood(run);
    s.log_lik = log_lik;
    for (size_t f = 0; f < every_result_file.size(); ++f)
        if (c.length[f] >= 0) run.outputs.reopen(every_result_file[f], c.length[f]);
    if (run.target.board) return restore_target_rows(run, c, name);
    return true;
}

// The phase text of an uninterrupted run at `at`.
const char* phase_text_at(const ChainPosition& at, const RunSettings& r) {
    if (at.sampling_reached) return "Calculation...";
    if (at.main_phase && r.burnin > 0) return "Burn in...";
    return "Pilot runs...";
}

// Shows where the run starts: at 0 % in the pilot runs, or where a
// checkpoint left it.
void show_start(RunContext& run) {
    const ChainPosition& at = run.position;
    const RunSettings& r = run.settings;
    const int64_t done = at.main_phase ? int64_t{r.pilot_total} + at.iteration
                                       : int64_t{at.pilot_run} * r.pilot_length + at.iteration;
    Progress& p = run.progress;
    p.last_percent = p.total > 0 ? static_cast<int32_t>(done * 100 / p.total) : 0;
    run.monitor.set_gauge(p.last_percent);
    run.monitor.set_phase_text(phase_text_at(at, r));
}

// The message of a run whose input is not what its checkpoint was taken of.
std::string input_changed(const std::string& checkpoint) {
    return checkpoint +
           ": the input files have changed since the run began (their contents differ); going "
           "on would mix two data sets. Start the run again.";
}

// Before a run goes on from a checkpoint of format 1, whose input hash is of
// the input files read whole: whether they are the same (shown when not).
bool legacy_input_unchanged(RunContext& run, const Checkpoint& from, const std::string& name) {
    run.monitor.warning(name +
                        " was written by an earlier build: the lengths of the results files "
                        "are checked, not their contents.");
    uint64_t hash = 0;
    std::string problem;
    if (!legacy_input_hash(run.settings, run.monitor, hash, problem)) {
        run.monitor.show_message(problem);
        return false;
    }
    if (hash == from.input_hash) return true;
    run.monitor.show_message(input_changed(name));
    return false;
}

// Takes the lock on the run's files when they are on disk; false when
// another run holds it (the message shown).
bool lock_files(RunLock& lock, RunOutputs& outputs, RunMonitor& monitor) {
    const std::string path = outputs.lock_path();
    if (path.empty()) return true;
    std::string warning;
    const std::string held = lock.take(path, warning);
    if (!warning.empty()) monitor.warning(warning);
    if (held.empty()) return true;
    monitor.show_message(held);
    return false;
}

// Up to the input read: for a run that goes on, the checks of its results
// files and input; for a new one, the overwrite question and the removal of
// an old checkpoint. The input is hashed as it is read when checkpoints need
// it. The outcome when the run ends here.
std::optional<RunOutcome> read_checked_input(RunContext& run, bool on_disk, const Checkpoint* from,
                                             const std::string& from_path) {
    RunOutputs& outputs = run.outputs;
    RunMonitor& monitor = run.monitor;
    if (from) {
        if (!check_results_files(run, *from, from_path)) return RunOutcome::bad_input;
        if (from->format < 2 && !legacy_input_unchanged(run, *from, from_path))
            return RunOutcome::bad_input;
    } else {
        if (outputs.exists(ResultFile::main_results)) {
            if (!monitor.ask_overwrite()) return RunOutcome::not_overwritten;
            outputs.remove(ResultFile::main_results);
        }
        // A checkpoint of an earlier run with these names belongs to files
        // this run replaces: going on from it would splice two runs.
        if (on_disk) std::remove(run.checkpoints.path.c_str());
    }
    // The check report of a run that goes on was written when it began.
    RunSettings reading = run.settings;
    if (from) reading.check_input = false;
    // The input's hash goes into the checkpoints, and tells a run that goes
    // on whether its input is still the same.
    const bool hashed = from || run.checkpoints.interval_ms > 0;
    if (read_run_input(run.state, reading, outputs, monitor,
                       hashed ? &run.checkpoints.input_hash : nullptr) != 0)
        return RunOutcome::bad_input;
    if (from && from->format >= 2 && run.checkpoints.input_hash != from->input_hash) {
        monitor.show_message(input_changed(from_path));
        return RunOutcome::bad_input;
    }
    return std::nullopt;
}

// Shows where the run starts and the caption of the time left.
void start_display(RunContext& run) {
    const RunSettings& r = run.settings;
    start_progress(run.progress, run.monitor, int64_t{r.pilot_total} + r.nb_iterations);
    show_start(run);
    run.monitor.set_time_caption("Time left:");
    run.monitor.enable_plot(false);
}

// A new chain up to its first iteration: the acceptance-rate header, the
// starting values, the proposals of the window's fields (read now, as the
// window reads them after the starting values) and the run record. The
// outcome when the run ends here.
std::optional<RunOutcome> begin_chain(RunContext& run, RunSettings& r) {
    RunMonitor& monitor = run.monitor;
    RunOutputs& outputs = run.outputs;
    if (monitor.rates_switch()) {
        write_rate_header(outputs.open(ResultFile::acceptance_rates), run.state);
        outputs.end_rows(ResultFile::acceptance_rates);
    }
    start_chain(run);
    start_display(run);
    if (!monitor.read_proposal_settings(r)) return RunOutcome::bad_settings;
    if (const std::string problem = proposal_problem(r); !problem.empty()) {
        monitor.show_message(problem);
        return RunOutcome::bad_settings;
    }
    start_proposals(run.state, r);
    write_run_record(outputs.open(ResultFile::run_record), r);
    outputs.close(ResultFile::run_record);
    if (outputs.write_failure()) return RunOutcome::write_failed;
    return std::nullopt;
}

// The main phase from where the chain is, when the pilot phase let the run
// get there (`main_phase`); whether sampling was reached.
bool run_main_phase(RunContext& run, bool main_phase) {
    RunMonitor& monitor = run.monitor;
    RunOutputs& outputs = run.outputs;
    const RunSettings& r = run.settings;
    if (main_phase && !must_stop(run)) {
        if (!outputs.is_open(ResultFile::main_results)) outputs.open(ResultFile::main_results);
        if (monitor.freq_switch() && !outputs.is_open(ResultFile::allele_frequencies))
            outputs.open(ResultFile::allele_frequencies);
    }
    bool sampling_reached = run.position.sampling_reached;
    if (r.burnin > 0 && !sampling_reached) monitor.set_phase_text("Burn in...");
    if (sampling_reached) {
        monitor.set_phase_text("Calculation...");
        monitor.enable_plot(true);
    }
    for (int32_t t = main_phase ? run.position.iteration : 0; main_phase && t < r.nb_iterations;
         ++t) {
        run.position.iteration = t;
        run.position.sampling_reached = sampling_reached;
        if (stop_here(run)) break;
        run.state.iteration = t;
        main_iteration(run, sampling_reached);
        if (run.target.due && target_reached(run)) {
            // Ends after this iteration's rows: the files are those of the
            // full run up to here.
            run.position.iteration = t + 1;
            break;
        }
    }
    return sampling_reached;
}

// The words of a sampling ended at its target.
std::string target_end_text(const ChainTarget& target, const RunSettings& r) {
    const TargetVerdict& v = target.verdict;
    std::ostringstream text;
    text << "target ESS " << r.target_ess << " reached at row " << target.rows.front().size()
         << " of " << r.nr_out << " (lowest ESS " << std::llround(v.worst_ess) << ", " << v.worst;
    if (std::isfinite(v.worst_rhat))
        text << "; highest R-hat " << std::fixed << std::setprecision(3) << v.worst_rhat;
    text << ")";
    return text.str();
}

// Writes the run record again with why the sampling ended.
void record_target_end(RunContext& run) {
    RunSettings ended = run.settings;
    ended.sampling_ended = target_end_text(run.target, run.settings);
    write_run_record(run.outputs.open(ResultFile::run_record), ended);
    run.outputs.close(ResultFile::run_record);
}

// The end of a run that got to its phases: the files closed, the total time,
// a finished run's checkpoints removed (its own, and `from_path` it went on
// from), the window handed back.
RunResult finish_run(RunContext& run, bool on_disk, const std::string& from_path,
                     bool sampling_reached) {
    RunMonitor& monitor = run.monitor;
    monitor.set_phase_text("");
    monitor.set_time_caption("Total time:");
    close_all(run.outputs);
    // A stop request stays standing until the next run, so this answers for the whole run.
    const bool stopped = monitor.stop_requested();
    const bool at_target = run.target.verdict.reached && !stopped;
    if (at_target) record_target_end(run);
    const std::optional<WriteFailure>& failure = run.outputs.write_failure();
    const bool failed = failure.has_value();
    if (!stopped && !failed) monitor.set_gauge(100);
    show_total_time(run.progress, monitor);
    if (failed) monitor.show_message(write_failure_text(*failure));
    if (!stopped && !failed && (on_disk || run.checkpoints.interval_ms > 0)) {
        std::remove(run.checkpoints.path.c_str());
        if (!from_path.empty()) std::remove(from_path.c_str());
    }
    monitor.enable_start();
    const RunOutcome outcome = failed    ? RunOutcome::write_failed
                               : stopped ? RunOutcome::stopped
                                         : RunOutcome::completed;
    RunResult result{outcome, sampling_reached, stopped ? run.checkpoints.written : std::string()};
    if (at_target) result.sampling_ended = target_end_text(run.target, run.settings);
    return result;
}

// The run from its input to its end, or from checkpoint `from` (read from
// `from_path`) to its end; a file that cannot be opened throws. `handed_back`
// is set once the run has shown its ending and handed the window back.
RunResult run_phases(ModelState& s, RunSettings& r, MtGenerator& g, RunMonitor& monitor,
                     RunOutputs& outputs, RunLock& lock, bool& handed_back, const Checkpoint* from,
                     const std::string& from_path, TargetLink target) {
    outputs.check_folder();
    if (!lock_files(lock, outputs, monitor)) return {RunOutcome::busy};
    // Outputs in memory have no checkpoint on disk to retire.
    const bool on_disk = !outputs.lock_path().empty();
    RunContext run{s, kept_terms_for(r.precision, r.threads), r, g, monitor, outputs, {}, {}, {}};
    if (r.target_ess > 0) {
        run.target.board = target.board;
        run.target.chain = target.chain;
    }
    start_checkpoints(run);
    if (const std::optional<RunOutcome> ended = read_checked_input(run, on_disk, from, from_path))
        return {*ended};
    if (outputs.write_failure()) return {RunOutcome::write_failed};
    if (!run_arrays_fit(s, r, monitor)) return {RunOutcome::out_of_memory};

    if (from) {
        if (!restore_run(run, *from, from_path)) return {RunOutcome::bad_input};
        start_display(run);
    } else if (const std::optional<RunOutcome> ended = begin_chain(run, r)) {
        return {*ended};
    }
    monitor.run_started();

    const bool main_phase = run.position.main_phase || run_pilot_phase(run);
    restart_refresh(run.progress, monitor);
    const bool sampling_reached = run_main_phase(run, main_phase);
    handed_back = true;
    return finish_run(run, on_disk, from ? from_path : std::string(), sampling_reached);
}

}  // namespace

namespace {

RunResult drive(ModelState& s, RunSettings& r, RunMonitor& monitor, RunOutputs& outputs,
                const Checkpoint* from, const std::string& from_path, TargetLink target) {
    release_all(s);
    // The run's one generator: seeded with the run's seed, or where the
    // checkpoint left it (restore_run).
    MtGenerator g;
    seed(g, r.seed);
    RunResult result{RunOutcome::bad_settings};
    bool handed_back = false;
    // Let go after the files are closed, whichever way the run ends.
    RunLock lock;
    if (const std::string problem = settings_problem(r); !problem.empty()) {
        monitor.show_message(problem);
    } else {
        derive_settings(r);
        try {
            result =
                run_phases(s, r, g, monitor, outputs, lock, handed_back, from, from_path, target);
        } catch (const CouldNotOpenFile& e) {
            monitor.show_could_not_open(could_not_open_message(e.path, e.reason));
            result = {RunOutcome::could_not_open};
        } catch (const std::bad_alloc&) {
            // Unwinding has released the memory; the files keep their whole rows.
            release_all(s);
            MemoryBudget budget{0, monitor};
            show_allocation_failure(budget, "the run ");
            result = {RunOutcome::out_of_memory};
        }
    }
    // The other chains no longer wait for this one.
    if (target.board) target.board->leave(target.chain);
    close_all(outputs);
    if (const std::optional<WriteFailure>& failure = outputs.write_failure();
        failure && !handed_back && result.outcome != RunOutcome::could_not_open) {
        // A failure that ended the run before its main phase, or one found
        // only when the files were closed.
        monitor.show_message(write_failure_text(*failure));
        result.outcome = RunOutcome::write_failed;
    }
    // A run that got to its end has handed the window back itself; after
    // "Could not open file" the program ends.
    if (!handed_back && result.outcome != RunOutcome::could_not_open) monitor.enable_start();
    release_all(s);
    return result;
}

}  // namespace

RunResult run_chain(ModelState& s, RunSettings& r, RunMonitor& monitor, RunOutputs& outputs,
                    TargetLink target) {
    return drive(s, r, monitor, outputs, nullptr, {}, target);
}

RunResult resume_chain(ModelState& s, const Checkpoint& from, const std::string& from_path,
                       RunSettings& r, RunMonitor& monitor, RunOutputs& outputs,
                       TargetLink target) {
    return drive(s, r, monitor, outputs, &from, from_path, target);
}

}  // namespace tarvek
