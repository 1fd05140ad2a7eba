/*
 * Gives the progress display its default clock, the system time in milliseconds since the epoch.
 */
#include "run/run_monitor.h"

#include <chrono>

namespace tarvek {

int64_t RunMonitor::clock_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace tarvek
