#include "run/threads.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

namespace tarvek {

namespace {

// A positive whole number from the environment variable, or 0.
int32_t positive_setting(const char* name) {
    const char* text = std::getenv(name);
    if (text == nullptr) return 0;
    try {
        size_t used = 0;
        const long value = std::stol(text, &used);
        if (used == std::string(text).size() && value > 0 && value < 1 << 20)
            return static_cast<int32_t>(value);
    } catch (const std::exception&) {
    }
    return 0;
}

}  // namespace

int32_t available_threads() {
    cpu_set_t set;
    CPU_ZERO(&set);
    int32_t count = 1;
    if (sched_getaffinity(0, sizeof set, &set) == 0) count = std::max(1, CPU_COUNT(&set));
    for (const char* name : {"SLURM_CPUS_PER_TASK", "OMP_NUM_THREADS"}) {
        const int32_t asked = positive_setting(name);
        if (asked > 0) count = std::min(count, asked);
    }
    return count;
}

void limit_spinning_threads(char** argv) {
    if (std::getenv("OMP_WAIT_POLICY") != nullptr || std::getenv("GOMP_SPINCOUNT") != nullptr)
        return;
    if (setenv("OMP_WAIT_POLICY", "passive", 1) != 0) return;
    if (setenv("GOMP_SPINCOUNT", "1500", 1) != 0) return;
    // Started by its own path, so that `ps` and `pgrep` show the program's
    // name rather than "exe".
    std::string self(PATH_MAX, '\0');
    const ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (n > 0) {
        self.resize(static_cast<size_t>(n));
        execv(self.c_str(), argv);
    }
    execv("/proc/self/exe", argv);
    // Not started again: the run goes on with spinning threads.
}

}  // namespace tarvek
