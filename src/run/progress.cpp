/*
 * Turns iteration counts and millisecond clock readings into the gauge, the time left and the
 * total time. The values live in a Progress that start_progress must set before the other
 * functions use it.
 */
#include "run/progress.h"

namespace tarvek {

std::string format_hms(int64_t h, int64_t m, int64_t s) {
    return std::to_string(h) + "h" + std::to_string(m) + "m" + std::to_string(s) + "s";
}

void start_progress(Progress& p, RunMonitor& monitor, int64_t total) {
    p = Progress{};
    p.total = total;
    p.run_start_time = monitor.clock_ms();
    p.last_refresh_time = monitor.clock_ms();
}

void restart_refresh(Progress& p, RunMonitor& monitor) {
    p.last_refresh_time = monitor.clock_ms();
    p.iterations_since_refresh = 0;
}

void update_gauge(Progress& p, RunMonitor& monitor, int64_t d) {
    if (p.total <= 0) return;
    const int64_t percent = d * 100 / p.total;
    // The gauge only moves forward, even if total is raised during the run. With total 200, d = 5
    // gives 2 after integer division.
    if (percent > p.last_percent) {
        p.last_percent = static_cast<int32_t>(percent);
        monitor.set_gauge(p.last_percent);
    }
}

void refresh_time_left(Progress& p, RunMonitor& monitor, int64_t remaining) {
    const int64_t now = monitor.clock_ms();
    const int64_t s = (now - p.last_refresh_time) / 1000;
    // Returning without a reset lets time and iterations add up until a whole second has passed,
    // which also rules out a division by zero.
    if (s < 1 || p.iterations_since_refresh <= 0) return;
    // With 2 s for 40 iterations and 4000 remaining, this gives 200 s, shown as 0h3m20s.
    const int64_t left = s * remaining / p.iterations_since_refresh;
    const int64_t hours = left / 3600;
    const int64_t minutes = (left - 3600 * hours) / 60;
    const int64_t seconds = left - 3600 * hours - 60 * minutes;
    monitor.set_time_text(format_hms(hours, minutes, seconds));
    p.last_refresh_time = monitor.clock_ms();
    p.iterations_since_refresh = 0;
}

void show_total_time(const Progress& p, RunMonitor& monitor) {
    const int64_t span = monitor.clock_ms() - p.run_start_time;
    const int64_t hours = span / 3600000;
    const int64_t minutes = span / 60000 - 60 * hours;
    const int64_t seconds = span / 1000 - 3600 * hours - 60 * minutes;
    monitor.set_time_caption("Total time:");
    monitor.set_time_text(format_hms(hours, minutes, seconds));
}

}  // namespace tarvek
