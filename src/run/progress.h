// The gauge, the time left and the total time of a run.
#pragma once

#include <cstdint>
#include <string>

#include "run/run_monitor.h"

namespace tarvek {

// Run-local progress values, reset at the start of every run.
struct Progress {
    int32_t last_percent = 0;              // last percentage shown on the gauge
    int64_t run_start_time = 0;            // clock reading (ms) before the pilot phase
    int64_t last_refresh_time = 0;         // clock reading (ms) of the last time-left refresh
    int64_t iterations_since_refresh = 0;  // iterations completed since that refresh
    int64_t total = 0;                     // pilot_total + nb_iterations: the gauge's 100 %
};

// "<h>h<m>m<s>s", no blanks and no leading zeros.
std::string format_hms(int64_t h, int64_t m, int64_t s);

// Starts the clock of a run: run_start_time and last_refresh_time are now.
void start_progress(Progress& p, RunMonitor& monitor, int64_t total);

// Restarts the time-left estimate (end of a pilot run, start of the main phase).
void restart_refresh(Progress& p, RunMonitor& monitor);

// Shows a new percentage when the iteration about to run, d (counted over the
// whole run), makes it grow.
void update_gauge(Progress& p, RunMonitor& monitor, int64_t d);

// After an iteration (iterations_since_refresh already increased): shows the
// estimate of the time left for `remaining` iterations at most once per second.
void refresh_time_left(Progress& p, RunMonitor& monitor, int64_t remaining);

// Shows "Total time:" and the time since run_start_time.
void show_total_time(const Progress& p, RunMonitor& monitor);

}  // namespace tarvek
