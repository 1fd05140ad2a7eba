// What every iteration of the pilot and the main phase shares: the four moves
// in their fixed order, and the progress display around the iteration's work.
#pragma once

#include <cstdint>

#include "run/run_context.h"

namespace tarvek {

// Sets every acceptance counter to 0.
void reset_counters(ModelState& s);

// update_sigma2, update_coefficients, update_theta and update_allele_freq, in
// the arithmetic of the run.
void sweep_moves(RunContext& run);

// Draws the starting values and builds the kept terms of the run's arithmetic
// with settings.threads threads.
void start_chain(RunContext& run);

// The full log-likelihood in the run's arithmetic, with the kept terms built
// anew.
ext full_log_likelihood(RunContext& run);

// One iteration: the gauge with d, the iteration's number counted over the
// whole run; then `work`; then the time left for `remaining` iterations.
template <typename Work>
void run_iteration(RunContext& run, int64_t d, int64_t remaining, Work&& work) {
    update_gauge(run.progress, run.monitor, d);
    work();
    ++run.progress.iterations_since_refresh;
    refresh_time_left(run.progress, run.monitor, remaining);
}

}  // namespace tarvek
