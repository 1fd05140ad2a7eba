// How every run goes: its chains (one or several, new or taken up again from
// their checkpoints) each on a thread of its own with a monitor of its own,
// while the calling thread alone talks to the caller's monitor (the window's
// is not safe to touch from other threads): it shows the chains' progress and
// messages, answers their questions, hands them the user's stop request and
// the live switches, and keeps the window alive meanwhile.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "results/file_outputs.h"
#include "results/run_outputs.h"
#include "run/checkpoint.h"
#include "run/run_chain.h"
#include "run/run_monitor.h"
#include "run/run_outcome.h"
#include "run/run_settings.h"
#include "run/sampling_target.h"

namespace tarvek {

// One chain's work: a whole run (a new one, or one taken up again) that talks
// to the user only through the monitor it is given.
using ChainJob = std::function<RunResult(RunMonitor&)>;

// The job of a new run of `settings`, writing to `outputs`; both must outlive
// the job.
ChainJob new_chain_job(RunSettings& settings, RunOutputs& outputs, TargetLink target = {});

// The job of the run that checkpoint `from` (read from `from_path`) was taken
// of, going on with `settings` (resume_settings) into `outputs`; all must
// outlive the job.
ChainJob resumed_chain_job(const Checkpoint& from, const std::string& from_path,
                           RunSettings& settings, RunOutputs& outputs, TargetLink target = {});

// A run's chains ready to go: the settings, the files and the job of each.
// The jobs refer to the settings and the files, which stay in place.
struct ChainsOfRun {
    std::vector<RunSettings> settings;                  // one per chain
    std::vector<std::unique_ptr<FileOutputs>> outputs;  // the files of each chain
    std::vector<ChainJob> jobs;                         // the run of each chain
    // The settings of the first chain whose main results file is there
    // already (for the overwrite question); none when no chain has one.
    std::optional<RunSettings> existing;
    // Where the chains meet to decide whether their sampling has reached the
    // run's target ESS; none without a target.
    std::unique_ptr<TargetBoard> target;
};

// The chains of a new run of `s`: `s` itself when it has one chain, else
// chain_settings(s, k) of each chain k (its own prefix and seed). With a
// target ESS (s.target_ess), `rule` decides when it is reached; without a
// rule the chains run their whole sample size.
ChainsOfRun new_run_chains(const RunSettings& s, const TargetRule& rule = {});

// The chains that go on from `from` (read from `paths`), with their settings
// (resume_settings); `from` and `paths` must outlive the jobs.
ChainsOfRun resumed_chains(const std::vector<Checkpoint>& from,
                           const std::vector<std::string>& paths,
                           const std::vector<RunSettings>& settings, const TargetRule& rule = {});

struct ChainsResult {
    std::vector<RunResult> chains;               // one per job, in the jobs' order
    RunOutcome outcome = RunOutcome::completed;  // worst_outcome of them
};

// The outcome that speaks for several chains: a failure over a stop over a
// completed run; of several failures, the one of the first chain that failed.
RunOutcome worst_outcome(const std::vector<RunResult>& results);

// The display a chain was last given, and whether it has ended.
struct ChainDisplay {
    int gauge = 0;
    std::string phase, caption, time;
    int phases = 0;  // phase texts given so far: a run's phases only go forward
    bool plot = false;
    bool ended = false;
    int ended_as = 0;  // 1 for the first chain to end, 2 for the next, ...
};

// The chain whose display stands for them all: the running chain least far
// along (the lowest gauge, then the earliest phase, then the first of
// equals), or once every chain has ended, the last to end. `chains` is not
// empty.
size_t slowest_chain(const std::vector<ChainDisplay>& chains);

// What the caller may do to the chains from its own thread while they run:
// hold them still (the window does while it asks whether to stop) and stop
// them all.
struct ChainsHold {
    std::atomic<bool> held = false;  // the chains wait at their next event point
    std::atomic<bool> stop = false;  // every chain stops at its next check
    // Each chain waits at each event point (once an iteration) until the
    // calling thread has done a round: what the user does in that round acts
    // at that very point of the chain, whatever the speed of the machine
    // (the window's tests; a run is then much slower).
    std::atomic<bool> lockstep = false;
};

// Holds every chain at its next event point (where a single chain would
// handle the window's events) until release_chains.
void hold_chains(ChainsHold& hold);
// Lets the held chains go on (or stop, when `stop` was set meanwhile).
void release_chains(ChainsHold& hold);

// Runs every job on a thread of its own and returns when all have ended.
// On the calling thread, in rounds about every 50 ms (and as soon as a chain
// has a message, a question or an ending): shows the gauge, phase and time of
// the slowest chain and the chains' messages and warnings (as "Chain k: " and
// the text, k from 1, when there are several), answers the chains' questions
// for their proposal settings with `monitor.read_proposal_settings`, handles
// `monitor`'s events, hands a stop request of `monitor` on to every chain,
// and reads `monitor`'s live switches for the chains to read at the points
// their driver reads them. The plot button follows chain 1, and only chain
// 1's input check report is handed to the user.
//
// When `results_exist` (a chain's main results file is there already), the
// overwrite question is asked once, before any chain starts: No ends every
// chain as not_overwritten without running it, and the chains' monitors give
// the answer to their runs. `monitor.enable_start` is called once, after the
// last chain. A job that throws stops the others, and the first exception is
// thrown again once every chain has ended. A chain's "Could not open file"
// reaches `monitor` as such, and `monitor.run_started` is called once, when
// the first chain starts. `caller_hold`, when given, holds and stops the
// chains as well (its flags are the caller's to clear).
ChainsResult run_chains(const std::vector<ChainJob>& jobs, RunMonitor& monitor, bool results_exist,
                        ChainsHold* caller_hold = nullptr);

}  // namespace tarvek
