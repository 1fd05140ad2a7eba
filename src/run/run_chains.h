// Several chains side by side: each runs on a thread of its own with a
// monitor of its own, while the calling thread alone talks to the caller's
// monitor (the window's is not safe to touch from other threads).
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "results/run_outputs.h"
#include "run/run_monitor.h"
#include "run/run_outcome.h"
#include "run/run_settings.h"

namespace tarvek {

// One chain's work: a whole run (a new one, or one taken up again) that talks
// to the user only through the monitor it is given.
using ChainJob = std::function<RunResult(RunMonitor&)>;

// The job of a new run of `settings`, its generator seeded with settings.seed,
// writing to `outputs`; both must outlive the job.
ChainJob new_chain_job(RunSettings& settings, RunOutputs& outputs);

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
    bool plot = false;
    bool ended = false;
    int ended_as = 0;  // 1 for the first chain to end, 2 for the next, ...
};

// The chain whose display stands for them all: the running chain with the
// lowest gauge (the first of equals), or once every chain has ended, the last
// to end. `chains` is not empty.
size_t slowest_chain(const std::vector<ChainDisplay>& chains);

// What the caller may do to the chains from its own thread while they run:
// hold them still (the window does while it asks whether to stop, as a single
// chain waits for the question) and stop them all.
struct ChainsHold {
    std::atomic<bool> held = false;  // the chains wait at their next event point
    std::atomic<bool> stop = false;  // every chain stops at its next check
};

// Holds every chain at its next event point (where a single chain would
// handle the window's events) until release_chains.
void hold_chains(ChainsHold& hold);
// Lets the held chains go on (or stop, when `stop` was set meanwhile).
void release_chains(ChainsHold& hold);

// Runs every job on a thread of its own and returns when all have ended.
// On the calling thread, about every 50 ms: handles `monitor`'s events, hands
// a stop request of `monitor` on to every chain, shows the gauge, phase and
// time of the slowest chain, and shows the chains' messages and warnings as
// "Chain k: " and the text (k from 1). The plot button follows chain 1, and
// only chain 1's input check report is handed to the user.
//
// When `results_exist` (a chain's main results file is there already), the
// overwrite question is asked once, before any chain starts: No ends every
// chain as not_overwritten without running it, and the chains' monitors give
// the answer to their runs. The chains' switches are those of `monitor` when
// the call begins; they read their proposal settings from the settings they
// were given (read_proposal_settings answers true). `monitor.enable_start` is
// called once, after the last chain. A job that throws stops the others, and
// the first exception is thrown again once every chain has ended. A chain's
// "Could not open file" reaches `monitor` as such, and `monitor.run_started`
// is called once, when the first chain starts. `caller_hold`, when given,
// holds and stops the chains as well (its flags are the caller's to clear).
ChainsResult run_chains(const std::vector<ChainJob>& jobs, RunMonitor& monitor, bool results_exist,
                        ChainsHold* caller_hold = nullptr);

}  // namespace tarvek
